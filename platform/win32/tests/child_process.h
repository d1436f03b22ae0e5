// Starting a program for a test and waiting for it, through the layer's
// CreateProcessA and GetExitCodeProcess.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/win32/windows.h"

namespace testchild {

// Starts the program with the command line; false with the error kept.
inline bool Start(const char* application, std::string commandLine, PROCESS_INFORMATION* info,
                  DWORD flags = 0) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  return CreateProcessA(application, &commandLine[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, info) != FALSE;
}

// Polls until the child ends (at most 20 s); its exit code.
inline DWORD Wait(HANDLE process) {
  DWORD code = STILL_ACTIVE;
  for (int i = 0; i < 20000 && code == STILL_ACTIVE; ++i) {
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    if (code == STILL_ACTIVE) usleep(1000);
  }
  return code;
}

inline void Close(const PROCESS_INFORMATION& info) {
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_TRUE(CloseHandle(info.hThread));
}

// Starts, waits, closes: the exit code, or -1 when it did not start.
inline long RunToEnd(const char* application, const std::string& commandLine) {
  PROCESS_INFORMATION info = {};
  if (!Start(application, commandLine, &info)) return -1;
  const DWORD code = Wait(info.hProcess);
  Close(info);
  return static_cast<long>(code);
}

}  // namespace testchild
