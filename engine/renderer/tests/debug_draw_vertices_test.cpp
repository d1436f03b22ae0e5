// Lines written as vertices of the common line layout, at every alignment
// of the destination, against a field-by-field expectation.
#include "engine/renderer/debug_draw_vertices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each line becomes two 16-byte vertices: position (12 bytes), then colour (4 bytes). Offsets 4
// and 20 put the destination off 16-byte alignment. The guard bytes before the offset and after
// count * 32 bytes must stay untouched, and a count of 0 must write nothing. Values such as 1e30f
// and -0.0f are compared byte for byte.
TEST(DebugDrawVertices, EveryLineAtAnyAlignmentAndNothingPastTheEnd) {
  std::vector<SLine> lines;
  for (uint32_t i = 0; i < 9; ++i)
    lines.push_back({{float(i), -0.5f, 1e30f}, {-float(i), 2.0f, -0.0f}, 0x80FF0000u + i});
  constexpr uint8_t kGuard = 0xCD;
  for (size_t offset : {0, 4, 16, 20, 32, 48})
    for (size_t count : {0, 1, 2, 3, 9}) {
      // Holds the largest offset (48), nine lines of 32 bytes, and 16 spare bytes to catch
      // overruns.
      alignas(64) uint8_t buffer[48 + 9 * 32 + 16];
      std::memset(buffer, kGuard, sizeof buffer);
      WritePackedLineVertices(buffer + offset, lines.data(), count);
      std::vector<uint8_t> expected(buffer, buffer + sizeof buffer);
      std::memset(expected.data(), kGuard, expected.size());
      for (size_t i = 0; i < count; ++i) {
        uint8_t* vertex = expected.data() + offset + 32 * i;
        std::memcpy(vertex, lines[i].from, 12);
        std::memcpy(vertex + 12, &lines[i].color, 4);
        std::memcpy(vertex + 16, lines[i].to, 12);
        std::memcpy(vertex + 28, &lines[i].color, 4);
      }
      EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + sizeof buffer), expected)
          << "offset " << offset << ", " << count << " lines";
    }
}

}  // namespace
