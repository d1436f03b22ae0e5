/*
 * Builds the billboard generator's command line, quoting the mesh argument so the C run-time
 * splits it back into the same text.
 */
#include "plugins/rerovide/generator/command_line.h"

#include <cstdio>

namespace Rerovide {

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; others stand as they are.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string GeneratorCommandLine(const std::string& program, int size, float distance, const std::string& mesh) {
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, " %d %f 0 0 0 ", size, static_cast<double>(distance));
  return "\"" + program + "\"" + numbers + QuoteArgument(mesh);
}

}  // namespace Rerovide
