/*
 * Counts every unsupported occurrence in one process-wide log, printing a stderr line only the
 * first time each exact message is seen, until ClearUnsupported empties it.
 */
#include "platform/d3d9soft/unsupported.h"

#include <cstdio>
#include <set>

#include "platform/d3d9soft/soft.h"

namespace d3d9soft {

namespace {

struct UnsupportedLog {
  std::set<std::string> reported;
  unsigned count = 0;
};

UnsupportedLog& Log() {
  static UnsupportedLog log;
  return log;
}

}  // namespace

void Unsupported(const std::string& what) {
  UnsupportedLog& log = Log();
  ++log.count;
  // The set keeps messages exact, so differing numbers in a message count as different kinds.
  if (log.reported.insert(what).second) std::fprintf(stderr, "soft device: unsupported %s\n", what.c_str());
}

unsigned UnsupportedCount() { return Log().count; }

void ClearUnsupported() {
  Log().count = 0;
  Log().reported.clear();
}

}  // namespace d3d9soft
