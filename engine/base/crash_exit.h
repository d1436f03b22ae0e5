// The engine's fatal exit: one last log line, a system-modal box, exit -1.
#pragma once

[[noreturn]] void Log_CrashExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
