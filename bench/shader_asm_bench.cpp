// Assembling a 40-instruction vs_1_1 program, and the same body repeated to
// 400 instructions: the time per instruction should not grow with length.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/d3dx9/d3dx9shader.h"

namespace {

// 40 instructions with comments, a macro and relative addressing.
const char kBody[] =
    "m4x4 oPos, v0, c0        // position\n"
    "m3x3 r0.xyz, v3, c4\n"
    "dp3 r1.x, r0, r0\n"
    "rsq r1.y, r1.x\n"
    "mul r0.xyz, r0, r1.y\n"
    "dp3 r2.x, r0, c8\n"
    "max r2.x, r2.x, c9.x\n"
    "mov a0.x, v5.x\n"
    "mad r3, c[a0.x + 20], v6.x, c10\n"
    "add r4, LIGHT, -v0\n"
    "dp3 r4.w, r4, r4\n"
    "rsq r5.w, r4.w\n"
    "mul r4.xyz, r4, r5.w\n"
    "dst r6, r4.w, r5.w\n"
    "dp3 r7.x, r6, c12\n"
    "rcp r7.y, r7.x\n"
    "dp3 r8.x, r0, r4\n"
    "max r8.x, r8.x, c9.x\n"
    "mul r8, r8.x, c13\n"
    "mad r8, r8, r7.y, r3\n"
    "lit r9, r8\n"
    "slt r10, r9, c14\n"
    "sge r11, r9, c14\n"
    "min r10, r10, r11\n"
    "frc r11.xy, v7\n"
    "expp r9, r8.x\n"
    "logp r9, r8.y\n"
    "m4x3 r1.xyz, v0, c15\n"
    "m3x4 r2, v3, c18\n"
    "m3x2 r3.xy, v3, c21\n"
    "sub r5, r1, r2\n"
    "mov oD0, r8\n"
    "mov oD1.xyz, r9\n"
    "mov oT0.xy, v7\n"
    "mad oT1, r3.xyxy, c23, c24\n"
    "mov oT2, r0\n"
    "dp4 oFog, v0, c25\n"
    "mov oPts, c26.x\n"
    "exp r9, r8.z\n"
    "log r9, r8.w\n";

// The header is written once: the version, a LIGHT macro that the body uses as c11, and two
// declarations. The 40-line body is repeated after it.
std::string Program(int repeats) {
  std::string text = "vs_1_1\n#define LIGHT c11\ndcl_position v0\ndcl_normal v3\n";
  for (int i = 0; i < repeats; ++i) text += kBody;
  return text;
}

void BM_AssembleVs11(benchmark::State& state) {
  const int repeats = static_cast<int>(state.range(0));
  const std::string text = Program(repeats);
  for (auto _ : state) {
    ID3DXBuffer* code = nullptr;
    // The text length is passed explicitly.
    if (FAILED(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code,
                                  nullptr))) {
      state.SkipWithError("assembly failed");
      // Leaves the loop on the first failure, since code would not hold a buffer.
      break;
    }
    // Each iteration releases the buffer it got, so buffers don't pile up across iterations.
    code->Release();
  }
  // Counts only body instructions: 40 for one repeat and 400 for ten. The header lines are not
  // counted.
  state.SetItemsProcessed(state.iterations() * 40 * repeats);  // instructions
}
// One copy of the body and ten copies, to compare time per instruction between the two lengths.
BENCHMARK(BM_AssembleVs11)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
