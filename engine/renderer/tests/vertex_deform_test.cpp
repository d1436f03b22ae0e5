// Software deformation on the recording device: blending into a surface's
// device buffers (SSE and scalar paths), the software expansion through the
// dynamic buffer, and morphing toward a target.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "engine/base/cpu.h"
#include "engine/renderer/blend_kernels.h"
#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "platform/win32/msgbox.h"

namespace renderer_test {
namespace {

// A processor without SSE; other features as plain as can be.
void NoSseCpuid(uint32_t leaf, uint32_t r[4]) {
  r[0] = r[1] = r[2] = r[3] = 0;
  if (leaf == 0) {
    r[0] = 1;
    // Leaf 0 puts the vendor string into the second, fourth and third words, the usual EBX, EDX,
    // ECX order, and reports leaf 1 as the highest leaf.
    std::memcpy(&r[1], "Genu", 4);
    std::memcpy(&r[3], "ineI", 4);
    std::memcpy(&r[2], "ntel", 4);
  } else if (leaf == 1) {
    // Bit 25 of EDX, the SSE flag, stays clear, which is what makes GetCPUInfo().sse false.
    r[3] = 1u | (1u << 23);  // FPU, MMX
  }
}
// Grows with the headless clock, so the deform tick counter still advances while this probe is
// installed.
uint64_t NoSseTimeStamp() { return static_cast<uint64_t>(headless::ClockNanoseconds()) * 3; }
const CPUProbe kNoSse{NoSseCpuid, NoSseTimeStamp};

// Each test runs inside a frame with a two-matrix bone palette and owns the surfaces it creates
// until TearDown destroys them.
class VertexDeformTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    Write("skin.mat", "Shader() { Stream(\"normal\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
    Write("coloured.mat",
          "Shader() { Stream(\"normal\", 0) Stream(\"texcoord\", 0) Stream(\"color\", 0) Pass() { } }\r\n");
    ASSERT_TRUE(StartDevice());
    // BlendVertices and the other calls below go through the global device that StartDevice set
    // up.
    r_ = g_pD3DRenderer;
    r_->BeginFrame();
    // Bone 0 only translates, so it moves positions and leaves normals alone. Bone 1 turns (1,0,0)
    // into (0,0,-1), which the expected values below rely on.
    palette_[0].SetTranslation(1, 2, 3);
    palette_[1] = IdentityMatrix;
    palette_[1].RotateY(90.0f);
    r_->m_pBonePalette = palette_;
    r_->m_iBoneCount = 8;  // registers: two matrices
  }
  // Restores real CPU detection first, so a test that switched to the scalar path does not leave
  // it in place. Surfaces are destroyed before EndFrame and the device checks so that leaks or
  // faults are counted.
  void TearDown() override {
    SetCPUProbe(nullptr);
    ResetCPUDetection();
    DetectCPU();
    r_->m_pBonePalette = nullptr;
    for (SMBundle& b : bundles_) {
      r_->DestroySurface(b.surface);
      r_->ReleaseMaterial(b.material);
    }
    r_->EndFrame();
    EXPECT_TRUE(testkit::D3D9NoFaults());
    RendererTest::TearDown();
    EXPECT_TRUE(testkit::D3D9Clean());
  }

  // Keeps the bundle so TearDown can release it. A deque keeps earlier bundles at stable
  // addresses, and tests index it in creation order.
  CSurface* Make(const char* material, uint32_t vertices, uint32_t list, uint32_t flags) {
    SMBundle b;
    EXPECT_TRUE(r_->CreateSurface(material, vertices, list, 0, 0, flags, -1, 0, &b, nullptr));
    bundles_.push_back(b);
    return b.surface;
  }
  // Returns null when the surface has no stream with that semantic. SetBlend and Device do not
  // check for this.
  static SSurfaceStream* Stream(CSurface* s, int semantic) {
    for (uint32_t k = 0; k < s->num_streams; ++k)
      if (s->streams[k].semantic == semantic) return &s->streams[k];
    return nullptr;
  }
  // Copies into the system-memory copy only. The caller must not pass more floats than the stream
  // holds.
  static void SetFloats(CSurface* s, int semantic, const std::vector<float>& values) {
    SSurfaceStream* stream = Stream(s, semantic);
    ASSERT_NE(stream, nullptr);
    std::memcpy(stream->sm_data, values.data(), values.size() * sizeof(float));
  }
  // Record layout per vertex: byte 0 holds bone i, byte 1 holds bone j, and bytes 4 to 7 hold the
  // weights a and b as 16-bit values. 32768 acts as full weight, as the expected results show.
  // memcpy avoids unaligned 16-bit stores.
  static void SetBlend(CSurface* s, uint32_t v, uint8_t i, uint8_t j, uint16_t a, uint16_t b) {
    uint8_t* record = Stream(s, SS_VBLEND)->sm_data + size_t(v) * r_BLEND_RECORD_SIZE;
    record[0] = i;
    record[1] = j;
    std::memcpy(record + 4, &a, 2);
    std::memcpy(record + 6, &b, 2);
  }
  // The first `count` floats of the stream's device buffer.
  static std::vector<float> Device(CSurface* s, int semantic, size_t count) {
    // Reads what was written into the device buffer through the recording device, not the
    // surface's own copy.
    const std::vector<BYTE> bytes = d3d9record::Bytes(Stream(s, semantic)->dx_data);
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes.data(), count * sizeof(float));
    return out;
  }
  static void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    // The index is streamed so a failure names which float differs.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
  }

  CD3DRenderer* r_ = nullptr;
  Matrix4 palette_[2];
  std::deque<SMBundle> bundles_;
};

TEST_F(VertexDeformTest, BlendingFillsTheDeviceBuffersOnBothPaths) {
  // Three vertices all at (1,0,0), with weights of full bone 0, half of each bone, and half of
  // bone 0 only.
  CSurface* s = Make("skin.mat", 3, 3, r_CS_VERTEX_BLENDING);
  SetFloats(s, SS_POSITION, {1, 0, 0, 1, 0, 0, 1, 0, 0});
  SetFloats(s, SS_NORMAL, {1, 0, 0, 1, 0, 0, 1, 0, 0});
  SetBlend(s, 0, 0, 1, 32768, 0);
  SetBlend(s, 1, 0, 1, 16384, 16384);
  SetBlend(s, 2, 0, 1, 16384, 0);
  // Vertex 0 is (1,0,0)+(1,2,3)=(2,2,3). Vertex 1 is half of (2,2,3) plus half of (0,0,-1), giving
  // (1,1,1). Vertex 2 is half of (2,2,3)=(1,1,1.5), because weights are not renormalised.
  const std::vector<float> positions = {2, 2, 3, 1, 1, 1, 1, 1, 1.5f};
  // Normals ignore the translation: vertex 1 is half of (1,0,0) plus half of (0,0,-1).
  const std::vector<float> normals = {1, 0, 0, 0.5f, 0, -0.5f, 0.5f, 0, 0};
  for (bool sse : {true, false}) {
    SCOPED_TRACE(sse ? "SSE" : "scalar");
    if (!sse) {
      // The second pass swaps in the SSE-less probe and redetects, so the same data goes through
      // the scalar kernel.
      SetCPUProbe(&kNoSse);
      ResetCPUDetection();
      DetectCPU();
      ASSERT_FALSE(GetCPUInfo().sse);
    }
    // Deformation time is added to m_iDeformTicks on both paths.
    const int64_t ticks = r_->m_iDeformTicks;
    r_->BlendVertices(s);
    ExpectNear(Device(s, SS_POSITION, 9), positions);
    ExpectNear(Device(s, SS_NORMAL, 9), normals);
    EXPECT_GT(r_->m_iDeformTicks, ticks);
  }
  // The system copies stay the rest pose.
  EXPECT_EQ(reinterpret_cast<float*>(Stream(s, SS_POSITION)->sm_data)[0], 1.0f);
}

// The palette count is in registers, four per matrix: bone indices past the
// matrices (here 2 and 7 with 8 registers) contribute nothing.
TEST_F(VertexDeformTest, BonesPastThePaletteMatricesContributeNothing) {
  CSurface* s = Make("skin.mat", 2, 3, r_CS_VERTEX_BLENDING);
  SetFloats(s, SS_POSITION, {1, 0, 0, 1, 0, 0});
  SetFloats(s, SS_NORMAL, {1, 0, 0, 1, 0, 0});
  // Vertex 0 weights only bone 2, which lies beyond the two matrices, so it collapses to the
  // origin.
  SetBlend(s, 0, 2, 0, 32768, 0);
  // Vertex 1 weights bone 7 and bone 0 fully, and only bone 0 counts, giving (2,2,3).
  SetBlend(s, 1, 7, 0, 32768, 32768);
  for (bool sse : {true, false}) {
    SCOPED_TRACE(sse ? "SSE" : "scalar");
    if (!sse) {
      SetCPUProbe(&kNoSse);
      ResetCPUDetection();
      DetectCPU();
    }
    r_->BlendVertices(s);
    ExpectNear(Device(s, SS_POSITION, 6), {0, 0, 0, 2, 2, 3});
  }
}

TEST_F(VertexDeformTest, BlendingWithoutAPaletteOrWithWideStreamsDeformsNothing) {
  CSurface* s = Make("skin.mat", 4, 3, r_CS_VERTEX_BLENDING);
  SetFloats(s, SS_POSITION, {1, 0, 0});
  // With no palette, the warning is logged only once although BlendVertices runs twice.
  r_->m_pBonePalette = nullptr;
  r_->BlendVertices(s);
  r_->BlendVertices(s);
  EXPECT_EQ(Count(Log(), "no bone palette set"), 1);
  r_->m_pBonePalette = palette_;
  // A 16-byte position stride is refused. It is put back to 12 right after, so TearDown sees the
  // real layout.
  Stream(s, SS_POSITION)->stride = 16;
  r_->BlendVertices(s);
  Stream(s, SS_POSITION)->stride = 12;
  EXPECT_EQ(Count(Log(), "streams are not three floats"), 1);
  // Passes if the last Lock went to another object: the refused calls never locked the position
  // buffer.
  EXPECT_TRUE(d3d9record::CallsOf("Lock").empty() ||
              d3d9record::CallsOf("Lock").back().object != d3d9record::IdOf(Stream(s, SS_POSITION)->dx_data));
}

TEST_F(VertexDeformTest, ExpansionWritesOneVertexPerListIndex) {
  CSurface* s = Make("skin.mat", 4, 9, r_CS_SOFTWARE_EXPAND);
  // Software expansion makes the surface dynamic, so it draws through the shared dynamic vertex
  // buffer.
  ASSERT_TRUE(s->flags & r_CS_DYNAMIC);
  SetFloats(s, SS_POSITION, {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 2});
  SetFloats(s, SS_TEXCOORD, {0.5f, 0.25f, 1, 1, 2, 2, 3, 3});
  for (uint32_t v = 0; v < 4; ++v) SetBlend(s, v, 0, 1, 32768, 0);
  // Nine list indices make three triangles, which is why the draw asks for 3 primitives starting
  // at 0.
  const uint16_t indices[9] = {0, 1, 2, 2, 1, 3, 3, 0, 0};
  std::memcpy(s->indices.sm_data, indices, sizeof indices);
  s->indices.draw_list_count = 9;
  // The current material supplies the layout that ExpandSoftwareSurface writes into.
  r_->SetCurrentMaterial(bundles_.back().material);
  const size_t draws = d3d9record::CallsOf("DrawPrimitive").size();
  r_->ExpandSoftwareSurface(s);
  const std::vector<d3d9record::Call> calls = d3d9record::CallsOf("DrawPrimitive");
  ASSERT_EQ(calls.size(), draws + 1);
  EXPECT_EQ(calls.back().args, "D3DPT_TRIANGLELIST, 0, 3");
  // Vertex 4 of the batch is list index 4: vertex 1 moved by bone 0.
  const uint32_t stride = s->layout.stride;
  const std::vector<BYTE> bytes = d3d9record::Bytes(r_->m_pDynamicVB);
  float got[5];
  // Reads the position and first texcoord of batch vertex 4 at the offsets the surface layout
  // gives.
  std::memcpy(got, &bytes[4 * stride + size_t(s->layout.position[1])], 12);
  std::memcpy(got + 3, &bytes[4 * stride + size_t(s->layout.texcoord[0][0])], 8);
  // List index 4 is vertex 1: (0,1,0)+(1,2,3)=(1,3,3), with texcoord (1,1) copied unchanged.
  EXPECT_EQ(std::vector<float>(got, got + 5), (std::vector<float>{1, 3, 3, 1, 1}));

  // An index past the vertices: nothing drawn, said once.
  s->indices.sm_data[5] = 4;
  r_->ExpandSoftwareSurface(s);
  r_->ExpandSoftwareSurface(s);
  EXPECT_EQ(d3d9record::CallsOf("DrawPrimitive").size(), draws + 1);
  EXPECT_EQ(Count(Log(), "index 4 beyond 4 vertices"), 1);
}

TEST_F(VertexDeformTest, MorphingInterpolatesTowardTheTarget) {
  CSurface* s = Make("skin.mat", 3, 3, r_CS_VERTEX_MORPHING);
  CSurface* target = Make("skin.mat", 3, 3, r_CS_VERTEX_MORPHING);
  SetFloats(s, SS_POSITION, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  SetFloats(target, SS_POSITION, {2, 4, 6, 2, 4, 6, 2, 4, 6});
  SetFloats(s, SS_NORMAL, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  SetFloats(target, SS_NORMAL, {1, 0, 0, 1, 0, 0, 1, 0, 0});
  // Per-vertex morph weights 0, 1 and 0.5 give the source, the target and the midpoint.
  SetFloats(s, SS_VMORPH, {0, 1, 0.5f});
  s->morph_dirty = 1;
  r_->MorphVertices(s, target);
  EXPECT_EQ(s->morph_dirty, 0);
  // Vertex 2 is halfway: (2,4,6)/2=(1,2,3).
  ExpectNear(Device(s, SS_POSITION, 9), {0, 0, 0, 2, 4, 6, 1, 2, 3});
  // The midpoint normal (0.5,0,0.5) is not renormalised.
  ExpectNear(Device(s, SS_NORMAL, 9), {0, 0, 1, 1, 0, 0, 0.5f, 0, 0.5f});

  // Another stream count: untouched, still dirty.
  CSurface* other = Make("coloured.mat", 3, 3, r_CS_VERTEX_MORPHING);
  // The coloured material adds a stream, so the two surfaces' stream counts differ.
  ASSERT_NE(other->num_streams, s->num_streams);
  SetFloats(s, SS_VMORPH, {1, 1, 1});
  s->morph_dirty = 1;
  // A mismatched or null target leaves the device buffer and the dirty flag untouched, so a later
  // call can retry.
  r_->MorphVertices(s, other);
  EXPECT_EQ(s->morph_dirty, 1);
  ExpectNear(Device(s, SS_POSITION, 3), {0, 0, 0});
  r_->MorphVertices(s, nullptr);
  EXPECT_EQ(s->morph_dirty, 1);

  // A target with fewer vertices is never read past its copy.
  CSurface* small = Make("skin.mat", 1, 3, r_CS_VERTEX_MORPHING);
  // The target has one vertex against the source's three. The mismatch is logged instead of
  // reading the target's copy past its end.
  small->num_vertices = 1;
  r_->MorphVertices(s, small);
  EXPECT_EQ(Count(Log(), "streams do not match the target"), 1);
}

// The shader form hands the weights to the weight stream's device buffer;
// a surface without one raises "weight".
TEST_F(VertexDeformTest, ShaderMorphingHandsTheWeightsOver) {
  Write("weighted.mat", "Shader() { Stream(\"weight\", 0) Pass() { } }\r\n");
  CSurface* s = Make("weighted.mat", 3, 3, r_CS_VERTEX_MORPHING_HW);
  CSurface* target = Make("weighted.mat", 3, 3, r_CS_VERTEX_MORPHING_HW);
  // The weight stream holds one float per vertex.
  ASSERT_EQ(Stream(s, SS_BLENDWEIGHT)->stride, 4u);
  SetFloats(s, SS_VMORPH, {0.25f, 0.5f, 0.75f});
  s->morph_dirty = 1;
  r_->MorphVertices(s, target);
  EXPECT_EQ(s->morph_dirty, 0);
  // In the shader form, the per-vertex morph weights are copied as they are into the blend-weight
  // device buffer.
  ExpectNear(Device(s, SS_BLENDWEIGHT, 3), {0.25f, 0.5f, 0.75f});

  CSurface* plain = Make("skin.mat", 3, 3, r_CS_VERTEX_MORPHING);
  // Forcing the shader form onto a surface without a weight stream trips the check. The queued
  // answers reply to the message boxes it raises.
  plain->flags |= r_CS_VERTEX_MORPHING_HW;
  headless::QueueMessageBoxAnswer(IDIGNORE);
  headless::QueueMessageBoxAnswer(IDNO);
  r_->MorphVertices(plain, plain);
  ASSERT_FALSE(headless::MessageBoxes().empty());
  EXPECT_NE(headless::MessageBoxes()[0].text.find("Condition: weight"), std::string::npos);
  // The box text names the failed condition and where it was raised.
  EXPECT_NE(headless::MessageBoxes()[0].text.find("RD3DSurfaces(1081)"), std::string::npos);
}

// The flush blends a blended surface and morphs a dirty morphing one before
// drawing them.
TEST_F(VertexDeformTest, FlushDeformsBeforeDrawing) {
  CSurface* blended = Make("skin.mat", 3, 3, r_CS_VERTEX_BLENDING);
  SetFloats(blended, SS_POSITION, {1, 0, 0, 1, 0, 0, 1, 0, 0});
  for (uint32_t v = 0; v < 3; ++v) SetBlend(blended, v, 0, 1, 32768, 0);
  // Only surfaces with a non-zero draw count are expected to be drawn by the flush.
  blended->indices.draw_list_count = 3;
  CSurface* morphing = Make("skin.mat", 3, 3, r_CS_VERTEX_MORPHING);
  CSurface* target = Make("skin.mat", 3, 3, r_CS_VERTEX_MORPHING);
  SetFloats(target, SS_POSITION, {2, 4, 6, 2, 4, 6, 2, 4, 6});
  SetFloats(morphing, SS_VMORPH, {1, 1, 1});
  morphing->indices.draw_list_count = 3;
  // The flush morphs toward morph_target, since no target is passed to it.
  morphing->morph_target = target;
  morphing->morph_dirty = 1;
  r_->AddToRenderList(blended, bundles_[0].material, nullptr, nullptr, false);
  r_->AddToRenderList(morphing, bundles_[1].material, nullptr, nullptr, false);
  // Both added surfaces are counted as drawn.
  EXPECT_EQ(r_->FlushRenderList(true), 2);
  // Blended vertex 0 with full bone 0: (1,0,0)+(1,2,3).
  ExpectNear(Device(blended, SS_POSITION, 3), {2, 2, 3});
  // With weight 1 the morph lands exactly on the target.
  ExpectNear(Device(morphing, SS_POSITION, 3), {2, 4, 6});
  EXPECT_EQ(morphing->morph_dirty, 0);
}

}  // namespace
}  // namespace renderer_test
