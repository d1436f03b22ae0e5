// A plug-in-shaped shared object with its own copy of the log, so tests can
// run a second deliverable in one process.
#include "shared/log/log.h"

extern "C" __attribute__((visibility("default"))) int LogProbe_Printf(const char* text) {
  return Log_Printf("%s", text);
}
