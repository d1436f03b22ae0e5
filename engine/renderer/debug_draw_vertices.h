// Debug lines as vertices of the common line layout: position at 0, colour
// at 12, 16 bytes a vertex. The line-list flush writes them into its lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/renderer/debug_draw.h"

// Writes `count` lines from `vertex` on, 32 bytes a line: `from` and the
// colour, then `to` and the colour. Any alignment.
void WritePackedLineVertices(uint8_t* vertex, const SLine* lines, size_t count);
