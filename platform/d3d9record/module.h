// The platform's own "d3d9.dll", chosen by the program switch PLATFORM_D3D9.
#pragma once

#include <string>

namespace d3d9record {

// Reads PLATFORM_D3D9 ("soft", the default, "record" or "none") and
// registers the software or the recording device as "d3d9.dll" in the module
// table, or leaves no such module. Both take PLATFORM_D3D9_TRACE and
// PLATFORM_D3D9_FAULTS, the software device also PLATFORM_PRESENT_PNG and
// DISPLAY. False with a message for a bad switch.
bool InstallPlatformD3D9(std::string* error);

}  // namespace d3d9record
