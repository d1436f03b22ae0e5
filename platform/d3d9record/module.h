// The platform's own "d3d9.dll", chosen by the program switch PLATFORM_D3D9.
#pragma once

#include <string>

namespace d3d9record {

// Reads PLATFORM_D3D9 ("record", the default, or "none") and registers the
// recording device as "d3d9.dll" in the module table, or leaves no such
// module. The recording device takes PLATFORM_D3D9_TRACE and
// PLATFORM_D3D9_FAULTS. False with a message for a bad switch.
bool InstallPlatformD3D9(std::string* error);

}  // namespace d3d9record
