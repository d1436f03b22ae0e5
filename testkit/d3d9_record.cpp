/*
 * Turns the recording Direct3D 9 device's bookkeeping into gtest results and installs a device as
 * the headless "d3d9.dll". D3D9NoFaults joins faults and unexpected calls under titles, and
 * D3D9Clean adds a check for live objects. The two Use functions reset a device and register
 * d3d9record::Direct3DCreate9 as the module's export.
 */
#include "testkit/d3d9_record.h"

#include "platform/d3d9record/record.h"
#include "platform/win32/module.h"

namespace testkit {

namespace {

// An empty list gives empty text, so with no entries at all the joined text is empty and the check
// passes.
std::string Lines(const char* title, const std::vector<std::string>& lines) {
  std::string text;
  if (lines.empty()) return text;
  text = std::string(title) + ":\n";
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

}  // namespace

::testing::AssertionResult D3D9NoFaults() {
  const std::string text =
      Lines("faults", d3d9record::Faults()) + Lines("unexpected calls", d3d9record::Unexpected());
  if (text.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text;
}

::testing::AssertionResult D3D9Clean() {
  ::testing::AssertionResult faults = D3D9NoFaults();
  if (!faults) return faults;
  // Live objects are checked only once the faults pass, so a failure reports one kind of problem.
  if (d3d9record::LiveObjects() == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "live objects:\n" << d3d9record::LiveReport();
}

void UseRecordingD3D9(const d3d9record::Config& config) {
  d3d9record::Reset(config);
  headless::RegisterModule("d3d9.dll",
                           {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&d3d9record::Direct3DCreate9)}});
}

void UseSoftD3D9(const d3d9record::Config& config, const d3d9soft::OutputOptions& output) {
  d3d9soft::Reset(config, output);
  headless::RegisterModule("d3d9.dll",
                           {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&d3d9record::Direct3DCreate9)}});
}

}  // namespace testkit
