// The software drawing Direct3D 9 device: the recording device of
// platform/d3d9record with a rasteriser behind every draw and a presenter
// behind every Present (an X11 window when a display answers, else a PNG
// file). Fixed function only; what it does not draw is reported on stderr
// once per kind and counted.
#pragma once

#include <string>

#include "platform/d3d9record/record.h"

namespace d3d9soft {

// The recording device's default configuration with this device's
// capabilities: no shaders, 16 streams, 8 lights, 4 texture stages, point
// size up to 64, no power-of-two limits, the stage operations it draws and
// the TEMP register; CheckDeviceFormat accepts only the formats this device
// draws with or samples.
d3d9record::Config SoftConfig();

// Where Present puts the frame.
struct OutputOptions {
  // PNG file per Present: empty for none; a name with one "%d" numbers the
  // frames from 1.
  std::string pngPath;
  // Whether the PNG is written while a window shows the frames.
  bool pngWithWindow = true;
  // A name without "%d" while no window shows the frames: only the newest
  // frame is kept, in memory, and written when the run ends (FinishOutput).
  bool pngAtEnd = false;
  // Show the frames in a window on the X server named by DISPLAY.
  bool useDisplay = false;
};

// Resets the recorder to `config` and hooks this device's rasteriser and
// presenter into it.
void Reset(const d3d9record::Config& config, const OutputOptions& output = OutputOptions());

// Reads PLATFORM_PRESENT_PNG and DISPLAY into options for a program: PNG
// output to "frame.png" in the current directory (made absolute now) unless
// the switch names another file or "none"; while a window shows the frames,
// PNG only when the switch is set; a name without "%d" written at the end.
// False with a message for a bad switch (a second "%" field, over 4096
// characters).
bool ProgramOutput(OutputOptions* options, std::string* error);

// Writes the frame that the PNG output holds back, if any. A program's
// device does so itself when the program returns from main, calls
// ExitProcess or is stopped by SIGINT, SIGTERM or SIGHUP.
void FinishOutput();

// Registers this device as the program's "d3d9.dll" with the program's
// output switches and the recorder's environment switches.
bool InstallForProgram(std::string* error);

// Operations and state values met that this device does not implement,
// counted since the last ClearUnsupported.
unsigned UnsupportedCount();
void ClearUnsupported();

}  // namespace d3d9soft
