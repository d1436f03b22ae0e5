// The deliverable's crash log, debugger output and console sink.
// Each deliverable links its own copy of this state. Single-threaded: no
// routine may be called while another one runs.
#pragma once

// Opens the crash log ("crash.log", or the dated name when "debug.fnt" is in
// the virtual file system); takes standard output as console sink when asked.
void Log_Open(bool console);

// Formats into the shared buffer (cut to 2047 characters), converts line
// feeds lacking a carriage return into CR LF, writes to the log file and the
// debugger output (and the console when on). Returns the console write's
// result, 0 without console. Opens the log on first use.
int Log_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Console sink (when on) and debugger output; no file, no line-end change.
void Debug_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Console sink only; with the sink off the text goes nowhere.
void Console_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into the shared buffer and returns it. The text stays valid only
// until the next call of any routine of this header.
const char* Log_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes the folder "logs" and returns "logs/crash_yyyy-MM-dd_HHmm.log" for the
// local time, in a static buffer.
const char* Log_GetCrashLogName();

// The name of the file the log writes, relative to the current folder at
// its opening ("crash.log" before then).
const char* Log_FileName();
