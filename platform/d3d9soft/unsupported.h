// Loud failures of the software device: one stderr line per kind of thing it
// cannot do, every occurrence counted.
#pragma once

#include <string>

namespace d3d9soft {

// "soft device: unsupported <what>" the first time `what` is met.
void Unsupported(const std::string& what);

}  // namespace d3d9soft
