// The software device's window on an X server: the device window (a
// headless window) gets a real X11 window of the frame's size with its
// title; each Present puts the frame into it; keys, pointer and the close
// button come back as the headless window's input.
#pragma once

#include "platform/d3d9record/record.h"

namespace d3d9soft {

// Connects to the server DISPLAY names; false, with one line on standard
// error, when none answers or its visual is not 24- or 32-bit TrueColor.
bool OpenDisplayOutput();
void CloseDisplayOutput();
bool DisplayOutputOpen();

// Puts the frame into the X window of `window` (made on first use, or when
// the device window changes); false when no display is open.
bool ShowOnDisplay(const d3d9record::Image& frame, HWND window);

// Reads the server's pending events without blocking (the message loop's
// idle step does this).
void PumpDisplayEvents();

}  // namespace d3d9soft
