#include "engine/renderer/material_device.h"

namespace {

bool g_testFactsSet = false;
SMaterialDeviceFacts g_testFacts;

}  // namespace

// The renderer object comes with the renderer's start-up; until then every
// read is the no-renderer answer.
SMaterialDeviceFacts Material_DeviceFacts() {
  if (g_testFactsSet) return g_testFacts;
  return SMaterialDeviceFacts();
}

void Material_SetDeviceFactsForTest(const SMaterialDeviceFacts* facts) {
  g_testFactsSet = facts != nullptr;
  g_testFacts = facts ? *facts : SMaterialDeviceFacts();
}
