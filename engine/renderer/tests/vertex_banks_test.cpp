/*
 * Exercises the vertex and index buffer managers against the recording D3D9 device. The plain
 * tests cover declaration type sizes, which streams the fixed function accepts, and how stream
 * element lists become D3DVERTEXELEMENT9 arrays. The fixture starts the device, frees the start-up
 * surfaces, and records live objects, byte counters, log length and call count. Its TearDown then
 * requires every bank and declaration to be gone and every counter back to that baseline, so each
 * test must free whatever it allocates. The fixture tests cover shared declarations, vertex and
 * index banks, and the exceptions thrown when the device refuses a declaration or a buffer.
 */
#include "engine/renderer/vertex_banks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

SStreamElement E(int usage, int index, int type, int mode = 0x202, int semantic = -1) {
  // Builds one stream element with mode 0x202 and semantic -1 by default; the trailing field is
  // always 0.
  return {usage, index, type, mode, semantic, 0};
}

// position FLOAT3, normal FLOAT3, texcoord0 FLOAT2, tangent FLOAT3, colour,
// and a vblend stream that never reaches the device.
std::vector<SStreamElement> FiveElements() {
  // The list holds six elements before the end marker, and its declaration arrays carry at most
  // five of them, since the vblend element is never put in one.
  return {E(0, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_POSITION),
          E(3, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_NORMAL),
          E(5, 0, D3DDECLTYPE_FLOAT2, 0x202, SS_TEXCOORD),
          E(6, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_TANGENT),
          E(10, 0, D3DDECLTYPE_D3DCOLOR, 0x202, SS_DIFFUSE),
          E(14, 0, DECLTYPE_VBLEND, 0x100, SS_VBLEND),
          SStreamElement::End()};
}

std::vector<SStreamElement> PositionOnly(int mode = 0x202) {
  return {E(0, 0, D3DDECLTYPE_FLOAT3, mode, SS_POSITION), SStreamElement::End()};
}

struct Slot {
  int stream, offset, type, usage;
};

std::vector<Slot> Slots(const D3DVERTEXELEMENT9* array) {
  std::vector<Slot> slots;
  // Reads slots until the end marker's 0xFF stream or the slot limit, whichever comes first.
  for (int i = 0; i < r_DECL_SLOTS && array[i].Stream != 0xFF; ++i)
    slots.push_back({array[i].Stream, array[i].Offset, array[i].Type, array[i].Usage});
  return slots;
}

bool HasEndMarker(const D3DVERTEXELEMENT9* array, size_t count) {
  const D3DVERTEXELEMENT9 end = D3DDECL_END();
  // The end marker must sit exactly at index count, compared byte for byte with D3DDECL_END.
  return std::memcmp(&array[count], &end, sizeof end) == 0;
}

// Makes calls `from` .. `to` (counted from the next one, 0 = open end) of
// `method` fail.
void FailCalls(const std::string& method, unsigned from, unsigned to) {
  const unsigned before = unsigned(d3d9record::CallsOf(method).size());
  d3d9record::Fault fault;
  fault.method = method;
  // Calls are counted from those already recorded. For example, with 5 earlier calls, from 1 and
  // to 1 make call 6 fail once. A to of 0 gives count 0, which here means every call from the
  // first onward.
  fault.first = before + from;
  fault.count = to ? to - from + 1 : 0;
  // Assigning the list replaces any earlier fault, so only one fault rule is active at a time.
  d3d9record::CurrentConfig().faults = {fault};
}

class VertexBanksTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ASSERT_TRUE(StartDevice());
    // The start-up surfaces are freed before the baselines are taken, so TearDown compares only
    // what the test itself made.
    ReleaseStartUpSurfaces();
    buffersBefore_ = d3d9record::LiveObjects();
    logStart_ = Log().size();
    callsStart_ = d3d9record::Calls().size();
    bytesBefore_ = g_iVertexBufferBytes;
    copyBytesBefore_ = g_iSystemCopyBytes;
  }
  void TearDown() override {
    EXPECT_EQ(g_VBManager.NumBanks(), 0);
    EXPECT_EQ(g_VBManager.NumDeclarations(), 0);
    EXPECT_EQ(g_IBManager.NumBanks(), 0);
    EXPECT_EQ(g_iVertexBufferBytes, bytesBefore_);
    EXPECT_EQ(g_iSystemCopyBytes, copyBytesBefore_);
    EXPECT_EQ(d3d9record::LiveObjects(), buffersBefore_) << d3d9record::LiveReport();
    RendererTest::TearDown();
  }

  size_t buffersBefore_ = 0;
  // The log and the calls the test made, after the start-up's.
  size_t logStart_ = 0;
  size_t callsStart_ = 0;
  int64_t bytesBefore_ = 0;
  int64_t copyBytesBefore_ = 0;
};

TEST(VertexVocabulary, TypeSizesAndFixedFunctionStreams) {
  // Sizes are indexed by declaration type 0 to 18; type 19 and -1 are out of range and give 0.
  const uint32_t sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 12, 4};
  for (int type = 0; type < 19; ++type) EXPECT_EQ(GetDeclTypeSize(type), sizes[type]) << type;
  EXPECT_EQ(GetDeclTypeSize(19), 0u);
  EXPECT_EQ(GetDeclTypeSize(-1), 0u);

  struct Case {
    int usage, index;
    bool ffp;
  } cases[] = {{0, 0, true}, {0, 1, false}, {3, 0, true},  {3, 1, false}, {10, 0, true},  {10, 1, false},
               {5, 0, true}, {5, 7, true},  {1, 0, false}, {6, 0, false}, {14, 0, false}, {15, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsFixedFunctionStream(c.usage, c.index), c.ffp) << c.usage << "/" << c.index;
}

TEST(VertexDeclarationArrays, NonInterleavedAndInterleavedWithTheirFixedFunctionCopies) {
  const std::vector<SStreamElement> list = FiveElements();
  struct Case {
    bool interleaved, fixedOnly;
    std::vector<Slot> expected;
  } cases[] = {
      {false, false, {{0, 0, 2, 0}, {1, 0, 2, 3}, {2, 0, 1, 5}, {3, 0, 2, 6}, {4, 0, 4, 10}}},
      {true, false, {{0, 0, 2, 0}, {0, 12, 2, 3}, {0, 24, 1, 5}, {0, 32, 2, 6}, {0, 44, 4, 10}}},
      {false, true, {{0, 0, 2, 0}, {1, 0, 2, 3}, {2, 0, 1, 5}, {3, 0, 4, 10}}},
      {true, true, {{0, 0, 2, 0}, {0, 12, 2, 3}, {0, 24, 1, 5}, {0, 44, 4, 10}}},
  };
  for (const Case& c : cases) {
    D3DVERTEXELEMENT9 array[r_DECL_SLOTS];
    // The 0xCD fill makes any slot the call did not write stand out from the zeroed ones checked
    // below.
    std::memset(array, 0xCD, sizeof array);
    ASSERT_TRUE(
        CVBManager::FillVertexElementArray(array, r_DECL_SLOTS, list.data(), c.interleaved, c.fixedOnly));
    const std::vector<Slot> slots = Slots(array);
    ASSERT_EQ(slots.size(), c.expected.size()) << c.interleaved << c.fixedOnly;
    for (size_t i = 0; i < slots.size(); ++i) {
      EXPECT_EQ(slots[i].stream, c.expected[i].stream) << i;
      EXPECT_EQ(slots[i].offset, c.expected[i].offset) << i;
      EXPECT_EQ(slots[i].type, c.expected[i].type) << i;
      EXPECT_EQ(slots[i].usage, c.expected[i].usage) << i;
    }
    EXPECT_TRUE(HasEndMarker(array, slots.size()));
    // Slots after the end marker are zero.
    for (size_t i = slots.size() + 1; i < r_DECL_SLOTS; ++i) EXPECT_EQ(array[i].Type, 0) << i;
  }
}

TEST(VertexDeclarationArrays, TooManyElementsNeverWritePastTheSlots) {
  std::vector<SStreamElement> list;
  // Sixteen texcoord elements plus the end marker need more slots than the array offers.
  for (int i = 0; i < 16; ++i) list.push_back(E(5, i, D3DDECLTYPE_FLOAT2));
  list.push_back(SStreamElement::End());
  D3DVERTEXELEMENT9 array[r_DECL_SLOTS + 1];
  std::memset(array, 0xAB, sizeof array);
  EXPECT_FALSE(CVBManager::FillVertexElementArray(array, r_DECL_SLOTS, list.data(), false, false));
  // A refused list still leaves a valid empty declaration, with the end marker in slot 0.
  EXPECT_TRUE(HasEndMarker(array, 0));
  // The slot just past the limit keeps its 0xAB fill, so the refusal wrote nothing beyond
  // r_DECL_SLOTS.
  EXPECT_EQ(array[r_DECL_SLOTS].Stream, 0xABAB);

  // Fifteen elements fit with the end marker.
  list.erase(list.begin());
  EXPECT_TRUE(CVBManager::FillVertexElementArray(array, r_DECL_SLOTS, list.data(), false, false));
  EXPECT_TRUE(HasEndMarker(array, 15));
}

TEST_F(VertexBanksTest, DeclarationsAreSharedByTheirElementArrays) {
  const std::vector<SStreamElement> list = FiveElements();
  // The same list and interleave flag return the same declaration with its reference count raised.
  // The other flag gives a second declaration.
  SDeclaration* a = g_VBManager.CreateDeclaration(list.data(), false);
  SDeclaration* b = g_VBManager.CreateDeclaration(list.data(), false);
  SDeclaration* c = g_VBManager.CreateDeclaration(list.data(), true);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a->refs, 2);
  EXPECT_EQ(g_VBManager.NumDeclarations(), 2);

  // The device keeps what it was given: five elements and the end marker,
  // four in the fixed-function one.
  D3DVERTEXELEMENT9 kept[64];
  UINT count = 0;
  ASSERT_EQ(a->full->GetDeclaration(kept, &count), S_OK);
  // The full declaration holds five elements and the end marker, six in all; the fixed-function
  // one drops the tangent, leaving five.
  EXPECT_EQ(count, 6u);
  ASSERT_EQ(a->fixed->GetDeclaration(kept, &count), S_OK);
  EXPECT_EQ(count, 5u);

  g_VBManager.ReleaseDeclaration(c);
  g_VBManager.ReleaseDeclaration(a);
  EXPECT_EQ(g_VBManager.NumDeclarations(), 1);
  g_VBManager.ReleaseDeclaration(b);
  // Releasing null is allowed and changes neither the count nor the log.
  g_VBManager.ReleaseDeclaration(nullptr);
  const std::string log = Log().substr(logStart_);
  EXPECT_EQ(Count(log, "[CVBManager::CreateDeclaration] num declarations 1"), 1);
  EXPECT_EQ(Count(log, "[CVBManager::CreateDeclaration] num declarations 2"), 1);
  EXPECT_EQ(Count(log, "[CVBManager::ReleaseDeclaration] num declarations 1"), 1);
  EXPECT_EQ(Count(log, "[CVBManager::ReleaseDeclaration] num declarations 0"), 1);
  EXPECT_EQ(Count(log, "Stream not compatible with FFP"), 1);
}

TEST_F(VertexBanksTest, RefusedOrOversizedDeclarationsThrowAndKeepNothing) {
  const std::vector<SStreamElement> list = FiveElements();
  // Failing either the first or the second CreateVertexDeclaration call throws, and no declaration
  // is kept in either case.
  for (unsigned fault : {1u, 2u}) {
    FailCalls("CreateVertexDeclaration", fault, fault);
    try {
      g_VBManager.CreateDeclaration(list.data(), false);
      ADD_FAILURE() << fault;
    } catch (const CEngineException& e) {
      EXPECT_NE(std::string(e.text).find("cannot create vertex declaration"), std::string::npos) << e.text;
    }
    EXPECT_EQ(g_VBManager.NumDeclarations(), 0);
  }
  d3d9record::CurrentConfig().faults.clear();

  std::vector<SStreamElement> tooMany;
  for (int i = 0; i < 16; ++i) tooMany.push_back(E(5, i, D3DDECLTYPE_FLOAT2));
  tooMany.push_back(SStreamElement::End());
  // The oversized list is refused both when making a declaration and when allocating vertices, and
  // the surface gets no streams.
  EXPECT_THROW(g_VBManager.CreateDeclaration(tooMany.data(), false), CEngineException);
  CSurface surface;
  EXPECT_THROW(g_VBManager.AllocVertices(&surface, tooMany.data(), 4, r_CS_BANKED), CEngineException);
  EXPECT_EQ(surface.streams, nullptr);
}

TEST_F(VertexBanksTest, SurfacesShareBanksByLayoutAndMode) {
  const std::vector<SStreamElement> list = FiveElements();
  const std::vector<SStreamElement> withCopy = {E(0, 0, D3DDECLTYPE_FLOAT3, 0x302, SS_POSITION),
                                                SStreamElement::End()};
  CSurface a, b, big, small, copied;
  // Both surfaces share one bank, one after the other: a takes vertices 0 to 999 and b starts at
  // 1000.
  g_VBManager.AllocVertices(&a, list.data(), 1000, r_CS_BANKED);
  g_VBManager.AllocVertices(&b, list.data(), 2000, r_CS_BANKED);
  EXPECT_EQ(a.bank, b.bank);
  EXPECT_EQ(a.base_vertex, 0u);
  EXPECT_EQ(b.base_vertex, 1000u);
  EXPECT_EQ(a.bank->capacity, 16384u);
  EXPECT_EQ(a.decl, a.bank->decl);
  // Surfaces do not add references to the declaration; only the bank holds one.
  EXPECT_EQ(a.decl->refs, 1);  // the bank's reference only
  ASSERT_EQ(a.num_streams, 6u);
  EXPECT_EQ(a.streams[0].dx_data, b.streams[0].dx_data);
  EXPECT_EQ(a.streams[3].stride, 12u);
  EXPECT_EQ(a.streams[3].semantic, SS_TANGENT);
  // The tangent stream is marked as not usable by the fixed function, while the colour stream is.
  EXPECT_EQ(a.streams[3].ffp_ok, 0);
  EXPECT_EQ(a.streams[4].ffp_ok, 1);
  EXPECT_EQ(a.streams[5].dx_data, nullptr);
  EXPECT_NE(a.streams[5].sm_data, nullptr);  // vblend: system memory only

  // 20000 vertices exceed the 16384 capacity, so the surface gets a bank of its own sized to fit
  // exactly.
  g_VBManager.AllocVertices(&big, list.data(), 20000, r_CS_BANKED);
  EXPECT_NE(big.bank, a.bank);
  EXPECT_EQ(big.bank->capacity, 20000u);
  EXPECT_EQ(big.base_vertex, 0u);

  g_VBManager.AllocVertices(&small, list.data(), 10, r_CS_BANKED);
  EXPECT_EQ(small.bank, a.bank);
  EXPECT_EQ(small.base_vertex, 3000u);
  // A 10-vertex request takes 12 vertices, so the shared bank's use rises from 3000 to 3012.
  EXPECT_EQ(small.num_vertices, 12u);
  EXPECT_EQ(a.bank->used, 3012u);

  // One mode bit more: a bank of its own; its copy is aligned and zeroed.
  const std::vector<SStreamElement> plain = PositionOnly();
  CSurface p;
  g_VBManager.AllocVertices(&p, plain.data(), 8, r_CS_BANKED);
  // The withCopy layout differs from plain only in mode, 0x302 against 0x202. It gets its own bank
  // but shares the same declaration, which the two banks reference twice.
  g_VBManager.AllocVertices(&copied, withCopy.data(), 8, r_CS_BANKED);
  EXPECT_NE(copied.bank, p.bank);
  EXPECT_EQ(copied.decl, p.decl);
  EXPECT_EQ(copied.decl->refs, 2);
  ASSERT_NE(copied.streams[0].sm_data, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copied.streams[0].sm_data) % 16, 0u);
  // The system-memory copy must start zeroed, across its whole sm_size.
  for (uint32_t i = 0; i < copied.streams[0].sm_size; ++i) ASSERT_EQ(copied.streams[0].sm_data[i], 0) << i;
  // The other way round the bank has every bit the plain layout asks for.
  CSurface q;
  g_VBManager.FreeBuffers(&p);
  // With p's bank gone, the plain layout fits in the copy bank, after its 8 vertices, because that
  // bank has every mode bit plain asks for.
  g_VBManager.AllocVertices(&q, plain.data(), 8, r_CS_BANKED);
  EXPECT_EQ(q.bank, copied.bank);
  EXPECT_EQ(q.base_vertex, 8u);
  // Three banks remain: the shared one, big's and the copy bank; p's bank went away when p was
  // freed.
  EXPECT_EQ(g_VBManager.NumBanks(), 3);

  // Managed write-only buffers of capacity × stride.
  std::vector<d3d9record::Call> creates;
  for (size_t i = callsStart_; i < d3d9record::Calls().size(); ++i)
    if (d3d9record::Calls()[i].method == "CreateVertexBuffer") creates.push_back(d3d9record::Calls()[i]);
  ASSERT_FALSE(creates.empty());
  // The first vertex buffer is the 16384-vertex bank's 12-byte position stream: 16384 x 12 =
  // 196608 bytes, in the managed pool.
  EXPECT_NE(creates.front().args.find("196608"), std::string::npos) << creates.front().args;
  EXPECT_NE(creates.front().args.find("MANAGED"), std::string::npos) << creates.front().args;

  const int banks = g_VBManager.NumBanks();
  g_VBManager.FreeBuffers(&a);
  // Freeing one surface keeps the bank while other surfaces still use it, but clears that
  // surface's streams.
  EXPECT_EQ(g_VBManager.NumBanks(), banks);  // b and small still live in it
  EXPECT_EQ(a.streams, nullptr);
  for (CSurface* s : {&b, &small, &big, &copied, &q}) g_VBManager.FreeBuffers(s);
  EXPECT_EQ(g_VBManager.NumBanks(), 0);

  CSurface stranger;
  // A surface that never got a bank is logged as an error instead of crashing.
  g_VBManager.FreeBuffers(&stranger);
  EXPECT_EQ(Count(Log(), "*** error: [FreeBuffers] releasing unknown bank"), 1);
}

TEST_F(VertexBanksTest, ARefusedBufferLeavesNoBankBehind) {
  // The third vertex buffer of the six-stream bank is refused partway through building the bank.
  FailCalls("CreateVertexBuffer", 3, 3);
  const std::vector<SStreamElement> list = FiveElements();
  CSurface s;
  try {
    g_VBManager.AllocVertices(&s, list.data(), 100, r_CS_BANKED);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    // The exception text starts with the renderer's CreateSurface prefix. TearDown then checks
    // that the buffers already made were released.
    EXPECT_EQ(std::string(e.text).rfind("CD3DRenderer::CreateSurface(..): ", 0), 0u) << e.text;
  }
  EXPECT_EQ(s.streams, nullptr);
  d3d9record::CurrentConfig().faults.clear();
}

TEST_F(VertexBanksTest, IndexBanks) {
  auto banked = [](uint32_t mode = SM_BANKED | SM_DEVICE_BUFFER | SM_DIRECT_LOCK) {
    SIndexData d;
    d.mode = mode;
    return d;
  };
  // Two surfaces of 30,000 share a bank that goes with the second.
  SIndexData a = banked(), b = banked();
  // 20000 list and 10000 strip indices take 30000. b's 30000 follows at base 30000, leaving 5536
  // free, so the bank holds 65536 indices.
  g_IBManager.AllocIndices(&a, 20000, 10000);
  g_IBManager.AllocIndices(&b, 30000, 0);
  EXPECT_EQ(g_IBManager.NumBanks(), 1);
  EXPECT_EQ(a.dx_data, b.dx_data);
  EXPECT_EQ(b.base_index, 30000u);
  // Without SM_SYSTEM_COPY in its mode, no system-memory copy is made.
  EXPECT_EQ(a.sm_data, nullptr);
  EXPECT_EQ(g_IBManager.Bank(0)->free, 5536u);

  // No room for 10,000: a second bank; both have room for 5,000 and the
  // later one takes it.
  SIndexData c = banked(), d = banked(SM_BANKED | SM_DEVICE_BUFFER | SM_SYSTEM_COPY);
  // 10000 will not fit in the 5536 left, so a second bank is made.
  g_IBManager.AllocIndices(&c, 10000, 0);
  ASSERT_EQ(g_IBManager.NumBanks(), 2);
  // Both banks could take d's 5000 indices, and the test expects the newer bank to get them,
  // directly after c at 10000.
  g_IBManager.AllocIndices(&d, 3000, 2000);
  EXPECT_EQ(d.dx_data, c.dx_data);
  EXPECT_EQ(d.base_index, 10000u);
  EXPECT_NE(d.sm_data, nullptr);
  EXPECT_EQ(d.num_list_indices, 3000u);
  EXPECT_EQ(d.num_strip_indices, 2000u);

  g_IBManager.FreeIndices(&a);
  EXPECT_EQ(g_IBManager.NumBanks(), 2);
  // The first bank is deleted only when its last user b is freed; freeing a alone leaves two
  // banks.
  g_IBManager.FreeIndices(&b);
  EXPECT_EQ(g_IBManager.NumBanks(), 1);
  EXPECT_EQ(b.dx_data, nullptr);
  g_IBManager.FreeIndices(&c);
  g_IBManager.FreeIndices(&d);
  EXPECT_EQ(g_IBManager.NumBanks(), 0);
  EXPECT_EQ(d.sm_data, nullptr);
  const std::string log = Log();
  EXPECT_EQ(Count(log, "[CIBManager] New index bank, num banks: 2"), 1);
  EXPECT_EQ(Count(log, "[CIBManager] Index bank deleted, num banks: 0"), 1);

  // Zero indices: nothing at all.
  const size_t calls = d3d9record::CallsOf("CreateIndexBuffer").size();
  SIndexData none = banked(SM_BANKED | SM_DEVICE_BUFFER | SM_SYSTEM_COPY);
  // Zero indices create no buffer, no copy and no bank, even with a system-copy mode.
  g_IBManager.AllocIndices(&none, 0, 0);
  EXPECT_EQ(none.dx_data, nullptr);
  EXPECT_EQ(none.sm_data, nullptr);
  EXPECT_EQ(g_IBManager.NumBanks(), 0);

  // Own buffers: usage and pool from the mode.
  struct Case {
    uint32_t mode;
    const char* usagePool;
  } cases[] = {{SM_DEVICE_BUFFER | SM_DIRECT_LOCK, "0x8, D3DFMT_INDEX16, D3DPOOL_MANAGED"},
               {SM_DEVICE_BUFFER | SM_DYNAMIC | SM_DEFAULT_POOL, "0x208, D3DFMT_INDEX16, D3DPOOL_DEFAULT"}};
  for (const Case& k : cases) {
    SIndexData own = banked(k.mode);
    g_IBManager.AllocIndices(&own, 6, 0);
    ASSERT_NE(own.dx_data, nullptr);
    EXPECT_NE(d3d9record::CallsOf("CreateIndexBuffer").back().args.find(k.usagePool), std::string::npos)
        << d3d9record::CallsOf("CreateIndexBuffer").back().args;
    g_IBManager.FreeIndices(&own);
  }
  // Exactly two index buffers were made here, one per case, which shows the zero-index allocation
  // made none.
  EXPECT_EQ(d3d9record::CallsOf("CreateIndexBuffer").size(), calls + 2);
}

TEST_F(VertexBanksTest, RefusedIndexBuffersThrowWithTheDeviceText) {
  // An open end makes every CreateIndexBuffer from the next call onward fail.
  FailCalls("CreateIndexBuffer", 1, 0);
  struct Case {
    uint32_t mode;
    const char* prefix;
  } cases[] = {{SM_BANKED | SM_DEVICE_BUFFER, "[CIBManager::AllocIndices] "},
               {SM_DEVICE_BUFFER | SM_SYSTEM_COPY, "[create_ib] "}};
  for (const Case& c : cases) {
    SIndexData d;
    d.mode = c.mode;
    try {
      g_IBManager.AllocIndices(&d, 6, 0);
      ADD_FAILURE() << c.prefix;
    } catch (const CEngineException& e) {
      EXPECT_EQ(std::string(e.text).rfind(c.prefix, 0), 0u) << e.text;
      EXPECT_GT(std::strlen(e.text), std::strlen(c.prefix));
    }
    EXPECT_EQ(d.dx_data, nullptr);
    // Neither the device buffer nor the system copy survives the failure, even in the system-copy
    // mode.
    EXPECT_EQ(d.sm_data, nullptr);
  }
  EXPECT_EQ(g_IBManager.NumBanks(), 0);
  d3d9record::CurrentConfig().faults.clear();
}

}  // namespace
}  // namespace renderer_test
