// Local time and its formatting in the pictures of GetDateFormatA and
// GetTimeFormatA. Month and day names are the English ones whatever locale
// is asked for.
#pragma once

#include "platform/win32/types.h"

typedef DWORD LCID;
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define TIME_FORCE24HOURFORMAT 0x0008u

void GetLocalTime(SYSTEMTIME* time);

// Formats the date of `time` (the current local time when null) with the
// picture: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, text in single quotes
// ('' for a quote); other characters are copied. A null picture gives
// "M/d/yyyy". Returns the characters written including the terminator, the
// size needed when `size` is 0, or 0 when the buffer is too small.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR buffer, int size);

// Same for the time: h hh (12-hour, 24-hour with TIME_FORCE24HOURFORMAT),
// H HH (24-hour), m mm, s ss, t tt (A/P, AM/PM). A null picture gives
// "h:mm:ss tt".
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR buffer, int size);
