/*
 * Checks the 3DA model decoder. A Test3DAWriter builds the bytes, most often with the fixture's
 * FullModel, and a test may patch words at offsets taken from the writer's layout(). An Image3DA
 * wraps the bytes, and Relocate3DA decodes them into a header, materials, nodes, sub-mesh views
 * and track objects; when it refuses, it returns false and leaves nodes() empty. Refusals are
 * checked through Log(), which reads crash.log, so each check sees every run since the last
 * platform reset. Set3DAProgramVersion changes a setting that outlives each call, and the fixture
 * restores it. The last tests call Compute3DABox, Compute3DABoneMatrix and Read3DAImage directly.
 */
#include "engine/model/image3da.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <typeinfo>

#include "engine/model/tests/model3da_fixture.h"
#include "shared/file/file.h"
#include "shared/log/engine_exception.h"
#include "shared/math/quaternion.h"

namespace {

using model3da_test::FullModel;
using model3da_test::FullSubMesh;
using W = Test3DAWriter;

// Takes the fixture's SetUp, which sets the program version to k3DAViewerVersion and mounts the
// test folder, and its Log().
class Image3DATest : public model3da_test::Model3DATest {};

// Every field of a decoded sub-mesh against what the writer stored.
void ExpectSubMesh(const S3DASubMesh& got, const W::SubMesh& want) {
  // An ASSERT failing here ends only this helper, so the calling test goes on with its next check.
  EXPECT_EQ(got.material, want.material);
  ASSERT_EQ(got.vertexCount, want.vertexCount);
  ASSERT_EQ(got.listIndices.Count(), want.list.size());
  for (size_t i = 0; i < want.list.size(); ++i) EXPECT_EQ(got.listIndices.U16(i), want.list[i]);
  ASSERT_EQ(got.stripIndices.Count(), want.strip.size());
  for (size_t i = 0; i < want.strip.size(); ++i) EXPECT_EQ(got.stripIndices.U16(i), want.strip[i]);
  // Every vertex array, whatever its layout, must lie inside the image and hold exactly
  // vertexCount elements.
  for (const View3DA& a : got.arrays) {
    EXPECT_TRUE(a.InRange()) << a.Name();
    EXPECT_EQ(a.Count(), want.vertexCount);
  }
  for (uint32_t v = 0; v < want.vertexCount; ++v) {
    for (int c = 0; c < 3; ++c) {
      // Positions, tangents and normals are three floats per element, at byte offsets 0, 4 and 8;
      // the writer's flat vectors hold component c of vertex v at 3 * v + c.
      EXPECT_EQ(got.arrays[ARRAY3DA_POSITIONS].F32(v, 4 * c), want.positions[3 * v + c]);
      EXPECT_EQ(got.arrays[ARRAY3DA_TANGENTS].F32(v, 4 * c), want.tangents[3 * v + c]);
      EXPECT_EQ(got.arrays[ARRAY3DA_NORMALS].F32(v, 4 * c), want.normals[3 * v + c]);
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(got.arrays[ARRAY3DA_COLOURS].U8(v, c), want.colours[4 * v + c]);
    for (int u = 0; u < 4; ++u) {
      // Each of the four UV arrays holds two floats per vertex, at byte offsets 0 and 4.
      EXPECT_EQ(got.arrays[ARRAY3DA_UV0 + u].F32(v, 0), want.uv[u][2 * v]);
      EXPECT_EQ(got.arrays[ARRAY3DA_UV0 + u].F32(v, 4), want.uv[u][2 * v + 1]);
    }
    const View3DA& blend = got.arrays[ARRAY3DA_BLEND];
    // A blend record holds four bone bytes at offsets 0 to 3, then four 16-bit weights at offsets
    // 4, 6, 8 and 10, so a record is 12 bytes and weight k = 2 sits at offset 8.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(blend.U8(v, k), want.blend[v].bones[k]);
      EXPECT_EQ(blend.U16(v, 4 + 2 * k), want.blend[v].weights[k]);
    }
  }
}

// Compares only the first value.size() components of the current value, so 3D and 4D tracks share
// this helper; c is streamed to name the failing component.
void ExpectValue(const Track_c* track, std::vector<float> value) {
  ASSERT_NE(track, nullptr);
  for (size_t c = 0; c < value.size(); ++c) EXPECT_EQ(track->GetValue()[c], value[c]) << c;
}

TEST_F(Image3DATest, RoundTripOfEveryRecordArrayAndTrackClass) {
  W w = FullModel();
  const std::vector<uint8_t> file = w.Build();
  Image3DA image(file);
  // Accepted version 0 takes only the program's own version, as the version test's rows show.
  ASSERT_TRUE(Relocate3DA(image, 0)) << Log();

  const S3DAHeader& h = image.header();
  EXPECT_EQ(h.magic, k3DAMagic);
  // FullModel() writes k3DAViewerVersion by default, and this expects it to read back as 519.
  EXPECT_EQ(h.version, 519u);
  EXPECT_EQ(h.nodeCount, 4u);
  EXPECT_EQ(h.animationLength, 90u);
  EXPECT_EQ(h.materialOffset, w.layout().materialTable);
  EXPECT_EQ(h.firstNode, w.layout().nodes[0]);
  // The writer's output is exactly one image, so imageSize equals the file length.
  EXPECT_EQ(h.imageSize, file.size());
  ASSERT_EQ(image.materials().size(), 2u);
  EXPECT_EQ(image.materials()[0].name, "materials/body.mat");
  EXPECT_EQ(image.materials()[1].name, "materials/skin.mat");

  const std::vector<S3DANode>& nodes = image.nodes();
  ASSERT_EQ(nodes.size(), 4u);
  const W reference = FullModel();
  const char* names[4] = {"Body_0", "Skin_0", "Point", "Bone"};
  // 0xFFFF marks the root; the bone's parent 2 is the helper, which is written before it.
  const uint16_t parents[4] = {0xFFFF, 0, 0, 2};
  for (uint32_t n = 0; n < 4; ++n) {
    // Node types come out as 1 to 4 in writing order: mesh, skinned, helper, bone.
    EXPECT_EQ(nodes[n].type, n + 1);
    EXPECT_EQ(nodes[n].name, names[n]);
    EXPECT_EQ(nodes[n].parent, parents[n]);
  }
  EXPECT_EQ(nodes[0].boxA[1], 5.0f);
  EXPECT_EQ(nodes[0].boxB[2], 7.0f);
  // The writer's flat offsetMatrix[12] lands at m[3][0], so the 16 floats are stored row by row.
  EXPECT_EQ(nodes[0].offsetMatrix.m[3][0], 4.5f);
  EXPECT_EQ(nodes[3].offsetMatrix.m[0][0], -1.0f);
  EXPECT_EQ(nodes[3].offsetMatrix.m[1][1], 1.0f);

  ASSERT_EQ(nodes[0].subMeshes.size(), 2u);
  // FullSubMesh is deterministic, so calling it again with the same material, count and seed gives
  // the values the writer stored.
  ExpectSubMesh(nodes[0].subMeshes[0], FullSubMesh(0, 3, 1));
  ExpectSubMesh(nodes[0].subMeshes[1], FullSubMesh(1, 3, 2));
  ASSERT_EQ(nodes[1].subMeshes.size(), 1u);
  ExpectSubMesh(nodes[1].subMeshes[0], FullSubMesh(1, 3, 3));
  // A node without sub-mesh records decodes to an empty vector, not an error.
  EXPECT_TRUE(nodes[2].subMeshes.empty());

  // Classes by key type and dimension; current values are the first keys.
  EXPECT_EQ(typeid(*nodes[0].position), typeid(TCBTrack3D_c));
  EXPECT_EQ(typeid(*nodes[0].rotation), typeid(TCBTrack4D_c));
  EXPECT_EQ(typeid(*nodes[0].scale), typeid(LINEARTrack3D_c));
  EXPECT_EQ(typeid(*nodes[1].position), typeid(BEZIERTrack3D_c));
  EXPECT_EQ(typeid(*nodes[1].rotation), typeid(BEZIERTrack4D_c));
  EXPECT_EQ(typeid(*nodes[2].position), typeid(LINEARTrack3D_c));
  EXPECT_EQ(typeid(*nodes[2].rotation), typeid(LINEARTrack4D_c));
  EXPECT_EQ(typeid(*nodes[3].rotation), typeid(EULERTrack_c));
  // The helper has no scale record, so its pointer is null; the skinned node's scale reuses the
  // Bezier record of its position.
  EXPECT_EQ(nodes[2].scale, nullptr);
  ExpectValue(nodes[0].position.get(), {1, 2, 3});
  ExpectValue(nodes[0].rotation.get(), {0.0f, 0.0f, 0.38268343f, 0.92387953f});
  ExpectValue(nodes[0].scale.get(), {2, 2, 2});
  ExpectValue(nodes[1].position.get(), {-1, 0, 1});
  ExpectValue(nodes[1].rotation.get(), {0, 0, 0, 1});
  ExpectValue(nodes[2].position.get(), {7, 8, 9});
  ExpectValue(nodes[3].rotation.get(), {0, 0, 0, 1});  // an Euler track keeps its stored value
  // The second key of every FullModel track is at frame 30.
  EXPECT_EQ(nodes[0].position->GetKeyTime(1), 30);
  // The Euler track's angle tracks are TCB, Bezier and linear: evaluated at
  // frame 0 they give the first keys 0.5, 0.25 and -0.5.
  nodes[3].rotation->Evaluate(0.0f, 0);
  // The expected rotation is X(-0.5) times Z(0.25) times Y(0.5); Multiply(&out, &other) forms x *
  // z first, then multiplies by y.
  Quaternion x, z, y, xz, expected;
  x.SetRotationX(-0.5f);
  z.SetRotationZ(0.25f);
  y.SetRotationY(0.5f);
  x.Multiply(&xz, &z);
  xz.Multiply(&expected, &y);
  ExpectValue(nodes[3].rotation.get(), {expected.x, expected.y, expected.z, expected.w});

  // Decoding never changes the bytes, and decoding again gives the same.
  EXPECT_EQ(*image.bytes(), file);
  // Relocating an already decoded image must succeed and rebuild the same four nodes, not add four
  // more.
  ASSERT_TRUE(Relocate3DA(image, 0));
  EXPECT_EQ(image.nodes().size(), 4u);
}

TEST_F(Image3DATest, VersionsOfTheProgramAndTheCaller) {
  struct Case {
    // accepted is the caller's extra version; 0 names none.
    uint32_t fileVersion, programVersion, accepted;
    bool result;
  } cases[] = {
      {519, 519, 0, true}, {521, 519, 0, false}, {521, 521, 0, true}, {519, 521, 519, true}, {519, 521, 0, false},
  };
  // Read from the rows: without an accepted version the file must match the program version (521
  // on 519 fails, 519 on 521 fails), while accepted 519 lets a 519 file through on a 521 program.
  for (const Case& c : cases) {
    Set3DAProgramVersion(c.programVersion);
    Image3DA image(FullModel(c.fileVersion).Build());
    EXPECT_EQ(Relocate3DA(image, c.accepted), c.result) << c.fileVersion << " " << c.programVersion;
    // Success and a non-empty node list go together, since FullModel always has four nodes.
    EXPECT_EQ(image.nodes().empty(), !c.result);
  }
  // The log is not reset between rows, so this searches all of them; only the 521 file on the 519
  // program gives this line.
  EXPECT_NE(Log().find("Relocate3DA(..): version 521 not accepted"), std::string::npos) << Log();
}

TEST_F(Image3DATest, NoNodesGiveAnEmptyList) {
  W w;
  w.AddMaterial("a.mat");
  Image3DA image(w.Build());
  // A node count of 0 is valid: the material table still decodes and the node list stays empty.
  ASSERT_TRUE(Relocate3DA(image, 0));
  EXPECT_TRUE(image.nodes().empty());
  EXPECT_EQ(image.materials().size(), 1u);
}

// Each row damages the full model and names the log line it must give.
struct Corruption {
  const char* what;
  // Takes the writer too, so a row can use the offsets layout() recorded during Build().
  std::function<void(const W&, std::vector<uint8_t>&)> damage;
  // Text that must appear somewhere in the single refusal line.
  const char* log;
};

// File offset of sub-mesh record `sub` of node `node`, as laid out by the writer's last Build().
uint32_t Sub(const W& w, size_t node, size_t sub) { return w.layout().subMeshes[node][sub]; }

std::vector<Corruption> Corruptions() {
  // Makes a damage function that writes `value` at byte `at`; both are captured by value, so the
  // row stays usable after Corruptions() returns.
  const auto patch = [](uint32_t at, uint32_t value) {
    return [=](const W&, std::vector<uint8_t>& f) { W::PatchU32(f, at, value); };
  };
  // The patches show the layout: a 68-byte header with version at 4, node count at 8, material
  // table at 16, first node at 32 and image size at 64; 152-byte nodes with sub-mesh offset at 64,
  // count at 68 and position track at 72; 68-byte sub-meshes with material at 0, list indices at
  // 4, strip indices at 12 and vertex count at 60. Count rows divide the file size by the record
  // size and add one: a 3000-byte file gives 3000 / 152 + 1 = 20 nodes, which need 3040 bytes.
  return {
      {"magic", patch(0, 0x5F414434), "not a 3DA file"},
      {"version", patch(4, 520), "version 520 not accepted"},
      {"short file", [](const W&, std::vector<uint8_t>& f) { f.resize(67); }, "file too short for a header"},
      {"image size below header", patch(64, 67), "image size 67 does not fit"},
      {"image size past file", [](const W&, std::vector<uint8_t>& f) { W::PatchU32(f, 64, f.size() + 1); },
       "does not fit the file"},
      {"material table outside",
       [](const W&, std::vector<uint8_t>& f) { W::PatchU32(f, 16, f.size() - 300); }, "material table outside"},
      {"first node outside", [](const W&, std::vector<uint8_t>& f) { W::PatchU32(f, 32, f.size() - 151); },
       "node 0 outside the image"},
      {"node count", [](const W&, std::vector<uint8_t>& f) { W::PatchU32(f, 8, f.size() / 152 + 1); },
       "nodes cannot fit the image"},
      {"node cycle", [](const W& w, std::vector<uint8_t>& f) { w.LinkNodes(f, 1, 0); }, "node 2 reached twice"},
      {"sub-mesh outside",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().nodes[0] + 64, f.size() - 67); },
       "node 0: sub-mesh 0 outside the image"},
      {"sub-mesh cycle", [](const W& w, std::vector<uint8_t>& f) { w.LinkSubMeshes(f, 0, 0, 0); },
       "node 0: sub-mesh 1 reached twice"},
      {"sub-mesh shared by two nodes",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().nodes[1] + 64, Sub(w, 0, 0)); },
       "node 1: sub-mesh 0 reached twice"},
      {"sub-mesh count",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().nodes[0] + 68, f.size() / 68 + 1); },
       "too many sub-meshes"},
      {"list indices outside",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 0, 0) + 4, f.size() - 5); },
       "list indices outside the image"},
      {"list index offset 0", [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 0, 0) + 4, 0); },
       "list indices at offset 0"},
      {"strip index offset 0", [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 0, 1) + 12, 0); },
       "node 0: sub-mesh 1: strip indices at offset 0"},
      {"list index value",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU16(f, w.layout().listIndices[0][1] + 2, 3); },
       "node 0: sub-mesh 1: list index 3 not below the vertex count 3"},
      {"strip index value",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU16(f, w.layout().listIndices[0][0] + 6, 3); },
       "node 0: sub-mesh 0: strip index 3 not below the vertex count 3"},
      {"vertex count below the indices",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 1, 0) + 60, 2); },
       "node 1: sub-mesh 0: list index 2 not below the vertex count 2"},
      {"vertex count past 16-bit indices",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 0, 1) + 60, 0x10001); },
       "node 0: sub-mesh 1: 65537 vertices, more than 16-bit indices address"},
      {"vertex count 0xFFFFFFFF",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 1, 0) + 60, 0xFFFFFFFF); },
       "node 1: sub-mesh 0: 4294967295 vertices"},
      {"material index", [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, Sub(w, 1, 0), 2); },
       "material 2 not below the material count 2"},
      {"track record outside",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().nodes[2] + 72, f.size() - 20); },
       "node 2: bad position track"},
      {"track key type", [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().tracks[1] + 9, 5); },
       "node 0: bad rotation track"},
      {"track key count 0",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().tracks[2] + 5, 0); },
       "node 0: bad scale track"},
      {"track keys outside",
       [](const W& w, std::vector<uint8_t>& f) { W::PatchU32(f, w.layout().tracks[0] + 13, f.size() - 60); },
       "node 0: bad position track"},
      {"Euler inside Euler",
       [](const W& w, std::vector<uint8_t>& f) {
         // tracks[10] is the Euler record, added after the ten plain tracks; writing its own
         // offset into its word at 20 nests the Euler track inside itself.
         const uint32_t euler = w.layout().tracks[10];
         W::PatchU32(f, euler + 20, euler);
       },
       "node 3: bad rotation track"},
  };
}

TEST_F(Image3DATest, EachCorruptionIsRefusedWithItsLogLine) {
  for (const Corruption& c : Corruptions()) {
    W w = FullModel();
    std::vector<uint8_t> file = w.Build();
    // The damage uses the layout from this same Build, so its offsets match these bytes.
    c.damage(w, file);
    // Clearing platform state here means the log read below holds only this row's output, which
    // the one-line check needs.
    testkit::ResetPlatformState();
    Image3DA image(file);
    EXPECT_FALSE(Relocate3DA(image, 0)) << c.what;
    EXPECT_TRUE(image.nodes().empty()) << c.what;
    const std::string log = Log();
    // rfind from position 0 matches only at the start, so the line must begin with the function
    // prefix.
    EXPECT_EQ(log.rfind("Relocate3DA(..): ", 0), 0u) << c.what << ": " << log;
    EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
    // The only newline must be the last character: exactly one line.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << c.what << ": one line, got " << log;
  }
}

// Reads every element of every view, as surface building would.
void ReadEverything(const Image3DA& image) {
  for (const S3DANode& node : image.nodes()) {
    for (const S3DASubMesh& mesh : node.subMeshes) {
      // List indices are read without a catch; after a successful decode they are expected to lie
      // inside the image.
      for (uint32_t i = 0; i < mesh.listIndices.Count(); ++i) mesh.listIndices.U16(i);
      for (const View3DA& a : mesh.arrays) {
        if (a.ElementSize() == 0) continue;  // the unread array
        // Reading a view outside the image throws CEngineException, as the zero-offset test shows,
        // and that is an allowed outcome here; reading past the bytes is not.
        try {
          for (uint32_t v = 0; v < a.Count(); ++v) {
            // Reads each whole 4-byte word of an element: one read for a 4-byte colour, three for
            // a 12-byte blend record.
            for (size_t at = 0; at + 4 <= a.ElementSize(); at += 4) a.F32(v, at);
          }
        } catch (const CEngineException&) {
        }
      }
    }
  }
}

TEST_F(Image3DATest, TruncatedAndFlippedFilesNeverReadOutside) {
  W w = FullModel();
  const std::vector<uint8_t> file = w.Build();
  // Every prefix shorter than the file must be refused: below 68 bytes there is no whole header,
  // and from 68 on the stored image size still names the full length.
  for (size_t length = 0; length < file.size(); ++length) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + length);
    Image3DA plain(cut);
    EXPECT_FALSE(Relocate3DA(plain, 0));
    // The same with word 16 following the cut, so the walk meets the end.
    if (length >= 68) {
      // Once the image size matches the cut, the header checks pass and only the record walk meets
      // the end; decoding may succeed or fail, but reads must stay within the bytes or throw.
      W::PatchU32(cut, 64, static_cast<uint32_t>(length));
      Image3DA image(cut);
      if (Relocate3DA(image, 0)) ReadEverything(image);
    }
  }
  // Flips each byte of the header, the first node record and that node's first sub-mesh record
  // (68, 152 and 68 bytes), using the low bit, the high bit and all bits.
  std::vector<uint32_t> starts = {0, w.layout().nodes[0], w.layout().subMeshes[0][0]};
  const uint32_t lengths[] = {68, 152, 68};
  for (size_t r = 0; r < starts.size(); ++r) {
    for (uint32_t at = starts[r]; at < starts[r] + lengths[r]; ++at) {
      for (uint8_t flip : {0x01, 0x80, 0xFF}) {
        std::vector<uint8_t> changed = file;
        changed[at] ^= flip;
        Image3DA image(changed);
        if (Relocate3DA(image, 0)) ReadEverything(image);
      }
    }
  }
}

TEST_F(Image3DATest, ZeroOffsetsGarbageNextsAndSharedTracks) {
  W w;
  w.AddMaterial("m.mat");
  W::SubMesh m = FullSubMesh(0, 3, 1);
  m.tangents.clear();  // offset 0: a view of the image's first bytes
  // An empty blend array also gets offset 0, which the patch below turns into an out-of-range
  // view.
  m.blend.clear();
  // One linear 3D track with keys (1,2,3) at frame 0 and (3,2,1) at frame 10; both nodes will
  // reference it.
  const int track = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {1, 2, 3}), W::ValueKey(3, 3, 10, {3, 2, 1})});
  W::Node a;
  a.name = "A";
  a.subMeshes = {m, m};
  a.position = track;
  // The copy gives B the same sub-meshes and the same track index as A.
  W::Node b = a;
  b.name = "B";
  w.AddNode(a);
  w.AddNode(b);
  // Puts garbage next offsets in the last records; decoding is still expected to succeed with both
  // nodes.
  w.SetLastNext(0xFFFFFFF0, 0xFFFFFFF1);
  std::vector<uint8_t> file = w.Build();
  // Vertices so many that the blend records (offset 0) run past the image.
  W::PatchU32(file, w.layout().subMeshes[1][1] + 60, static_cast<uint32_t>(file.size() / 12 + 1));
  W::PatchU32(file, w.layout().listIndices[1][1], 0);  // keep the indices below the count
  // Worked number: for a 1200-byte file the count becomes 1200 / 12 + 1 = 101, and 101 blend
  // records of 12 bytes from offset 0 need 1212 bytes.
  Image3DA image(file);
  // Relocation still succeeds, because an out-of-range array is kept as a view marked not in range
  // rather than refused.
  ASSERT_TRUE(Relocate3DA(image, 0)) << Log();
  ASSERT_EQ(image.nodes().size(), 2u);

  const View3DA& tangents = image.nodes()[0].subMeshes[0].arrays[ARRAY3DA_TANGENTS];
  EXPECT_EQ(tangents.Offset(), 0u);
  EXPECT_TRUE(tangents.InRange());
  // Offset 0 points at the header, so the first word read is the magic.
  EXPECT_EQ(tangents.U32(0, 0), k3DAMagic);

  const View3DA& blend = image.nodes()[1].subMeshes[1].arrays[ARRAY3DA_BLEND];
  EXPECT_FALSE(blend.InRange());
  try {
    // Any access to an out-of-range view throws, and the message names the array.
    blend.U8(0);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CFile3DA::CreateSurfaces(..): vertex array out of range: blend records");
  }

  // Both nodes decode the shared record on their own.
  const Track_c* p0 = image.nodes()[0].position.get();
  const Track_c* p1 = image.nodes()[1].position.get();
  // Each node decodes its own Track_c from the shared record, so evaluating one leaves the other
  // at its first key.
  ASSERT_NE(p0, p1);
  image.nodes()[0].position->Evaluate(5.0f, 0);
  // Frame 5 is halfway between frames 0 and 10: ((1+3)/2, 2, (3+1)/2) = (2,2,2).
  ExpectValue(p0, {2, 2, 2});
  ExpectValue(p1, {1, 2, 3});
}

TEST_F(Image3DATest, ManyNodesSharingOneLargeKeyArrayHitTheKeyLimit) {
  for (int nodes : {4, 40}) {
    W w;
    std::vector<W::Key> keys;
    // 2000 keys at frames 0 to 1999, all with value (1,1,1), in one linear 3D record.
    for (int k = 0; k < 2000; ++k) keys.push_back(W::ValueKey(3, 3, k, {1, 1, 1}));
    const int track = w.AddTrack(3, 3, keys);
    for (int n = 0; n < nodes; ++n) {
      W::Node node;
      node.type = 3;
      // Every node references the same record, so the decoded key bytes grow with the node count
      // while the image does not.
      node.position = track;
      w.AddNode(node);
    }
    // In numbers: 16 times a 33 kB image is about 528 kB; 4 nodes decode 160000 key bytes and 40
    // nodes 1600000.
    Image3DA image(w.Build());
    // 4 nodes decode 4 x 40000 key bytes from a 33 kB image; 40 nodes would
    // decode more than 16 times the image.
    EXPECT_EQ(Relocate3DA(image, 0), nodes == 4) << nodes;
  }
  // The log is not reset, so this line comes from the 40-node run.
  EXPECT_NE(Log().find("track keys exceed the limit"), std::string::npos) << Log();
}

// Counts far past the stored bytes, and sub-meshes sharing one stored range,
// are refused while decoding, before anything is made of them.
TEST_F(Image3DATest, ClaimsPastTheStoredBytesAreRefusedWhileDecoding) {
  for (const model3da_test::ClaimingModel& m : model3da_test::ClaimingModels()) {
    SCOPED_TRACE(m.name);
    // Clears the log so the search below sees only this model's refusal.
    testkit::ResetPlatformState();
    Image3DA image(m.file);
    bool decoded = false;
    // Decoding and reading together must raise peak memory by less than 16 MiB (16 << 20 bytes),
    // so a claim must be refused before anything is allocated for it.
    const int64_t growth = testkit::PeakMemoryGrowth([&] {
      decoded = Relocate3DA(image, 0);
      if (decoded) ReadEverything(image);
    });
    EXPECT_LT(growth, int64_t(16) << 20);
    // Models with a null log line must decode; every other model must be refused.
    EXPECT_EQ(decoded, m.log == nullptr);
    if (m.log) {
      EXPECT_NE(Log().find(m.log), std::string::npos) << Log();
    }
  }
}

TEST(Image3DA, BoxCornersInAnyOrderAndThinAxesWidened) {
  S3DANode node;
  const float a[3] = {1, 5, 2};
  const float b[3] = {0, 5, 7};
  std::memcpy(node.boxA, a, sizeof a);
  std::memcpy(node.boxB, b, sizeof b);
  float minimum[3];
  float maximum[3];
  // Each axis takes the smaller and larger corner value: (1,5,2) and (0,5,7) give x from 0 to 1
  // and z from 2 to 7, while y, with 5 on both corners, is widened by 0.0005 each way to 4.9995 to
  // 5.0005.
  Compute3DABox(node, minimum, maximum);
  EXPECT_EQ(minimum[0], 0.0f);
  EXPECT_FLOAT_EQ(minimum[1], 4.9995f);
  EXPECT_EQ(minimum[2], 2.0f);
  EXPECT_EQ(maximum[0], 1.0f);
  EXPECT_FLOAT_EQ(maximum[1], 5.0005f);
  EXPECT_EQ(maximum[2], 7.0f);
}

// Plain row-by-column product r = a * b; the translation sits in row 3, so the matrices act on row
// vectors and a * b applies a first.
Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 r = {};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    }
  }
  return r;
}

TEST_F(Image3DATest, BoneMatrixIsScaleRotationTranslationThenParent) {
  W w;
  // s2 is the square root of one half, so each rotation (x, y, z, w) turns 90 degrees: (0,0,s2,s2)
  // about z, (s2,0,0,s2) about x, (0,s2,0,s2) about y.
  const float s2 = 0.70710678f;
  const int pos[3] = {w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {1, 0, 0})}),
                      w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {0, 2, 0})}),
                      w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {0, 0, 3})})};
  const int rot[3] = {w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, s2, s2})}),
                      w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {s2, 0, 0, s2})}),
                      w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, s2, 0, s2})})};
  const int scale = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {2, 3, 4})});
  for (int n = 0; n < 3; ++n) {
    W::Node node;
    node.type = 4;
    // Node n's parent is node n - 1, which makes one chain from the root.
    node.parent = n == 0 ? 0xFFFF : static_cast<uint16_t>(n - 1);
    node.position = pos[n];
    node.rotation = rot[n];
    // Only the middle node scales, by (2,3,4).
    if (n == 1) node.scale = scale;
    w.AddNode(node);
  }
  Image3DA image(w.Build());
  ASSERT_TRUE(Relocate3DA(image, 0));

  Matrix4 expected = IdentityMatrix;
  for (int n = 0; n < 3; ++n) {
    const float* q = image.nodes()[n].rotation->GetValue();
    const float* t = image.nodes()[n].position->GetValue();
    Matrix4 s = IdentityMatrix;
    if (n == 1) s.m[0][0] = 2, s.m[1][1] = 3, s.m[2][2] = 4;
    Matrix4 r;
    Quaternion{q[0], q[1], q[2], q[3]}.ToMatrix(&r);
    Matrix4 tm = IdentityMatrix;
    tm.m[3][0] = t[0], tm.m[3][1] = t[1], tm.m[3][2] = t[2];
    // Each node's matrix is S * R * T, multiplied on the right by its parent's: a point is scaled,
    // rotated and moved, then taken through the parent.
    expected = Product(Product(Product(s, r), tm), expected);
    const Matrix4 got = Compute3DABoneMatrix(image, n);
    // The tolerance absorbs rounding from the quaternion-to-matrix conversion.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5f) << n << " " << i;
  }
  // A parent at or after its child breaks the format.
  std::vector<uint8_t> file = w.Build();
  // Sets node 1's parent word at 60 to 1, its own index; relocation still succeeds, but node 2's
  // matrix goes through node 1 and must throw.
  W::PatchU16(file, w.layout().nodes[1] + 60, 1);
  Image3DA broken(file);
  ASSERT_TRUE(Relocate3DA(broken, 0));
  EXPECT_THROW(Compute3DABoneMatrix(broken, 2), CEngineException);
}

TEST_F(Image3DATest, ReadImageChecksTheSizeAgainstTheFile) {
  W w = FullModel();
  std::vector<uint8_t> file = w.Build();
  file.push_back(0x77);  // a byte of collision data behind the image
  W::WriteFile(file, Path("model.3da"));
  // The first 60 bytes only, fewer than the 68-byte header.
  W::WriteFile(std::vector<uint8_t>(file.begin(), file.begin() + 60), Path("short.3da"));
  std::vector<uint8_t> big = file;
  // An image size one byte past the end of the file.
  W::PatchU32(big, 64, static_cast<uint32_t>(big.size() + 1));
  W::WriteFile(big, Path("big.3da"));

  fs::file f;
  f.Open("model.3da", 0);
  std::vector<uint8_t> image;
  // Reads exactly imageSize bytes, so the image is one byte shorter than the file and the position
  // stops where the image ends, leaving the trailing byte unread.
  ASSERT_TRUE(Read3DAImage(f, &image));
  EXPECT_EQ(image.size(), file.size() - 1);
  EXPECT_EQ(f.Tell(), static_cast<int>(file.size() - 1));
  for (const char* name : {"short.3da", "big.3da"}) {
    f.Open(name, 0);
    // The short file fails before a whole header is read, and the big file fails because its size
    // runs past the file.
    EXPECT_FALSE(Read3DAImage(f, &image)) << name;
  }
  // Both refusals land in the same log, which is not reset between them.
  EXPECT_NE(Log().find("Read3DAImage(..): file too short for a header (60 bytes)"), std::string::npos) << Log();
  EXPECT_NE(Log().find("does not fit the file"), std::string::npos);
}

}  // namespace
