// Test helpers for the recording Direct3D 9 device.
#pragma once

#include <gtest/gtest.h>

namespace testkit {

// Success when the recording device saw no rule violation and no call of a
// method it does not implement.
::testing::AssertionResult D3D9NoFaults();

// D3D9NoFaults, and no object of the device is alive any more.
::testing::AssertionResult D3D9Clean();

}  // namespace testkit
