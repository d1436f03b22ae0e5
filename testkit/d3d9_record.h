// Test helpers for the recording Direct3D 9 device.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d9record/record.h"
#include "platform/d3d9soft/soft.h"

namespace testkit {

// Success when the recording device saw no rule violation and no call of a
// method it does not implement.
::testing::AssertionResult D3D9NoFaults();

// D3D9NoFaults, and no object of the device is alive any more.
::testing::AssertionResult D3D9Clean();

// Resets the recording device to `config` and registers it as "d3d9.dll", so
// that LoadLibraryA("d3d9.dll") and GetProcAddress(.., "Direct3DCreate9")
// reach it. headless::ResetWin32 removes the module again.
void UseRecordingD3D9(const d3d9record::Config& config = d3d9record::DefaultConfig());
// The same for the software drawing device (no output unless asked).
void UseSoftD3D9(const d3d9record::Config& config = d3d9soft::SoftConfig(),
                 const d3d9soft::OutputOptions& output = d3d9soft::OutputOptions());

}  // namespace testkit
