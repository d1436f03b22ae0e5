// Brush bitmap bytes and brush settings through the sampling table, the
// point draws, a brush copy and the removal weights.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"

#include "platform/crt/crt.h"
#include "plugins/rerovide/tools/rerovide_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Hardness, extents, centre x and centre z as four floats, then the file.
  if (size < 16) return 0;
  float values[4];
  std::memcpy(values, data, sizeof values);
  static const std::string name = FuzzScratchFolder("rerovide_brush_fuzz") + "/brush.img";
  FILE* out = std::fopen(name.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data + 16, 1, size - 16, out);
  std::fclose(out);
  srand(1);
  Rerovide::CRerovideToolRemove tool;
  Rerovide::CRerovideBrush& brush = *tool.GetBrush();
  brush.LoadBitmap(name.c_str());
  brush.SetHardness(values[0]);
  brush.SetExtents(values[1]);
  if (brush.GetBitmap() && brush.DrawTotal() <= 0 && !brush.Samples().empty()) __builtin_trap();
  MinMaxBox box;
  box.min = Vector3{0, 0, 0};
  box.max = Vector3{1000, 100, 1000};
  std::vector<Rerovide::RemovalCandidate> candidates;
  for (int i = 0; i < 4; ++i) {
    Vector3 point;
    brush.GetRandomPoint(&point, values[2], values[3], &box, 0);
    if (point.x >= 0 && (point.x > box.max.x || point.z > box.max.z)) __builtin_trap();
    candidates.push_back({point, 0, nullptr, 0});
  }
  const Vector3 centre{values[2], 0, values[3]};
  tool.ComputeRemovalWeights(&centre, candidates);
  Rerovide::CRerovideBrush copy(brush);
  MinMaxBox area;
  copy.GetArea(values[2], values[3], &box.max, &area);
  return 0;
}
