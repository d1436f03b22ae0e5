#include "platform/win32/local_time.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/win32/core_internal.h"

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Number(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  return text;
}

// Expands a picture: `field` turns a run of one letter into text and returns
// false when the letter is no field (it is then copied as it is).
template <class Field>
std::string Expand(const char* picture, Field field) {
  std::string out;
  for (const char* p = picture; *p;) {
    if (*p == '\'') {
      ++p;
      while (*p) {
        if (*p == '\'' && p[1] == '\'') {
          out += '\'';
          p += 2;
        } else if (*p == '\'') {
          ++p;
          break;
        } else {
          out += *p++;
        }
      }
      continue;
    }
    int run = 1;
    while (p[run] == *p) ++run;
    std::string text;
    if (field(*p, run, &text)) {
      out += text;
      p += run;
    } else {
      out += *p++;
    }
  }
  return out;
}

int Deliver(const std::string& text, LPSTR buffer, int size) {
  int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (!buffer || size < needed) return 0;
  std::memcpy(buffer, text.c_str(), needed);
  return needed;
}

SYSTEMTIME Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now;
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  // The wall clock, moved as far as the platform clock was moved (manual and
  // auto clocks stand still or jump; local time does the same).
  timeval tv;
  gettimeofday(&tv, nullptr);
  const int64_t microseconds = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec +
                               win32_core::ClockLeadNanoseconds() / 1000;
  tm local;
  time_t seconds = static_cast<time_t>(microseconds / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}

int GetDateFormatA(LCID, DWORD, const SYSTEMTIME* time, LPCSTR picture, LPSTR buffer, int size) {
  if (size < 0) return 0;
  const SYSTEMTIME t = time ? *time : Now();
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDayOfWeek > 6) return 0;
  std::string text = Expand(picture ? picture : "M/d/yyyy", [&](char c, int run, std::string* out) {
    if (c == 'd') {
      *out = run == 1   ? Number(t.wDay, 1)
             : run == 2 ? Number(t.wDay, 2)
             : run == 3 ? std::string(kDays[t.wDayOfWeek], 3)
                        : kDays[t.wDayOfWeek];
    } else if (c == 'M') {
      *out = run == 1   ? Number(t.wMonth, 1)
             : run == 2 ? Number(t.wMonth, 2)
             : run == 3 ? std::string(kMonths[t.wMonth - 1], 3)
                        : kMonths[t.wMonth - 1];
    } else if (c == 'y') {
      *out = run == 1 ? Number(t.wYear % 100, 1) : run == 2 ? Number(t.wYear % 100, 2) : Number(t.wYear, 4);
    } else {
      return false;
    }
    return true;
  });
  return Deliver(text, buffer, size);
}

int GetTimeFormatA(LCID, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR buffer, int size) {
  if (size < 0) return 0;
  const SYSTEMTIME t = time ? *time : Now();
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) return 0;
  const bool force24 = flags & TIME_FORCE24HOURFORMAT;
  std::string text = Expand(picture ? picture : "h:mm:ss tt", [&](char c, int run, std::string* out) {
    int digits = run >= 2 ? 2 : 1;
    if (c == 'h') {
      int hour = force24 ? t.wHour : (t.wHour % 12 == 0 ? 12 : t.wHour % 12);
      *out = Number(hour, digits);
    } else if (c == 'H') {
      *out = Number(t.wHour, digits);
    } else if (c == 'm') {
      *out = Number(t.wMinute, digits);
    } else if (c == 's') {
      *out = Number(t.wSecond, digits);
    } else if (c == 't') {
      const char* marker = t.wHour < 12 ? "AM" : "PM";
      *out = run == 1 ? std::string(marker, 1) : marker;
    } else {
      return false;
    }
    return true;
  });
  return Deliver(text, buffer, size);
}
