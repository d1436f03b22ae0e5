// PNG output of presented frames: 8-bit RGB, fast compression, written to a
// temporary file beside the target that then replaces it in one step.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d9record/record.h"

namespace d3d9soft {

// The frame as PNG bytes; empty when libpng fails.
std::vector<unsigned char> EncodePng(const d3d9record::Image& frame);

// Writes `frame` to `path`; false with a message. The old file stays whole
// until the new one is complete.
bool WritePngFile(const std::string& path, const d3d9record::Image& frame, std::string* error);

// Checks a PLATFORM_PRESENT_PNG value: at most 4096 characters and at most
// one "%" field, which must be "%d". False with a message.
bool CheckPngName(const std::string& name, std::string* error);

// The file name of frame `number` (from 1) for a name with "%d".
std::string NumberedName(const std::string& name, unsigned number);

}  // namespace d3d9soft
