// The recording device's failure script (PLATFORM_D3D9_FAULTS) from any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d9record/record.h"

// Checks the fault-script parser on any bytes: every parsed fault must name a method and have a
// nonzero first value, and a rejected script must come with an error; otherwise it traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<d3d9record::Fault> faults;
  std::string error;
  if (d3d9record::ParseFaults(script, &faults, &error)) {
    for (const d3d9record::Fault& fault : faults) {
      if (fault.method.empty() || fault.first == 0) __builtin_trap();
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
