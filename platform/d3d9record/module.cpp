/*
 * Chooses the program's "d3d9.dll" from PLATFORM_D3D9. An unset or empty switch means the software
 * device, and "none" removes the module. "record" applies the trace and fault environment and
 * stops keeping records in memory. Both the soft and record devices register the same export; any
 * other value fails with a message.
 */
#include "platform/d3d9record/module.h"

#include <cstdlib>

#include "platform/d3d9record/record.h"
#include "platform/d3d9soft/soft.h"
#include "platform/win32/module.h"

namespace d3d9record {

namespace {

// Unqualified lookup finds d3d9record::Direct3DCreate9, so either device hands out this
// namespace's Direct3D object.
IDirect3D9* PlatformDirect3DCreate9(UINT sdkVersion) { return Direct3DCreate9(sdkVersion); }

}  // namespace

bool InstallPlatformD3D9(std::string* error) {
  const char* value = std::getenv("PLATFORM_D3D9");
  const std::string device = value && *value ? value : "soft";
  if (device == "none") {
    headless::UnregisterModule("d3d9.dll");
    return true;
  }
  if (device == "soft") {
    if (!d3d9soft::InstallForProgram(error)) return false;
  } else if (device == "record") {
    if (!ApplyEnvironment(error)) return false;
    // A program runs for long: no calls or draws piled up in memory.
    CurrentConfig().keepRecords = false;
  } else {
    if (error) *error = "PLATFORM_D3D9: unknown device \"" + device + "\" (soft, record or none)";
    return false;
  }
  headless::RegisterModule("d3d9.dll",
                           {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&PlatformDirect3DCreate9)}});
  return true;
}

}  // namespace d3d9record
