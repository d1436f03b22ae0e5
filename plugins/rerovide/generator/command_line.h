// Command lines for a started program, in the form the Microsoft C run-time
// splits into arguments.
#pragma once

#include <string>

namespace Rerovide {

// `argument` as one argument of a command line: unchanged unless it is
// empty or holds a blank, a tab or a double quote; then quoted, with the
// backslashes before a quote (and before the closing quote) doubled and
// each quote escaped.
std::string QuoteArgument(const std::string& argument);

// The generator's command line: the quoted program, the billboard size,
// the distance with six decimals, three zeros and the mesh path.
std::string GeneratorCommandLine(const std::string& program, int size, float distance, const std::string& mesh);

}  // namespace Rerovide
