// Lightmap file names, the writer and the reader: round trips, blocks of
// other nodes, short and hostile files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/renderer/lmap/tests/lightmap_fixture.h"
#include "platform/crt/crt.h"

namespace lightmap_test {
namespace {

TEST_F(LightmapTest, StartsSwitchedOffWithASortBuffer) {
  EXPECT_FALSE(mgr.Enabled());
  EXPECT_FALSE(mgr.CacheOn());
  EXPECT_TRUE(mgr.ObjectIds().empty());
  // A fresh manager starts with 256 as its sort buffer capacity.
  EXPECT_EQ(mgr.SortBufferCapacity(), 256u);
  mgr.SetEnabled(true);
  mgr.SetLevelDir("lvl/");
  mgr.SetObjectIds({9, 2, 5});
  // The ids come back sorted, whatever order they were set in.
  EXPECT_EQ(mgr.ObjectIds(), (std::vector<uint32_t>{2, 5, 9}));
  // Init(true) sets the mode flag and clears the switch, the level directory and the id list set
  // above.
  mgr.Init(true);
  EXPECT_TRUE(mgr.ModeFlag());
  EXPECT_FALSE(mgr.Enabled());
  EXPECT_EQ(mgr.LevelDir(), "");
  EXPECT_TRUE(mgr.ObjectIds().empty());
}

TEST_F(LightmapTest, FileNames) {
  ASSERT_EQ(_mkdir("LMaps"), 0);
  testkit::WriteFile(Path("LMaps/box_7.lmap"), "x");
  const std::string level = dir() + "/";
  const std::string expected = level + "LMaps/box_7.lmap";
  struct Case {
    const char* what;
    bool enabled;
    bool cache;
    std::vector<uint32_t> ids;
    const char* model;
    int id;
    unsigned capacity;
    bool result;
    std::string out;  // "" = untouched
  };
  // The name is the level directory, "LMaps/", the model's base name without directory or
  // extension, "_" and the id. When the call returns false, the name is still written only in the
  // "absent" case.
  const Case cases[] = {
      {"enabled, present", true, false, {}, "models\\box.3da", 7, 260, true, expected},
      {"enabled, absent", true, false, {}, "models\\box.3da", 8, 260, false, level + "LMaps/box_8.lmap"},
      {"cache switch alone", false, true, {}, "models/box.3da", 7, 260, true, expected},
      {"'/' separator, no extension", true, false, {}, "a.b/models/box", 7, 260, true, expected},
      {"capacity too small", true, false, {}, "models\\box.3da", 7, static_cast<unsigned>(expected.size()), false,
       ""},
      {"capacity just fits", true, false, {}, "models\\box.3da", 7, static_cast<unsigned>(expected.size() + 1), true,
       expected},
      {"off, id listed", false, false, {3, 11, 1}, "models\\gone.3da", 11, 260, true, level + "LMaps/gone_11.lmap"},
      {"off, id not listed", false, false, {3, 1}, "models\\box.3da", 7, 260, false, ""},
      {"off, empty list", false, false, {}, "models\\box.3da", 7, 260, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Init before each case keeps the switches and ids of one case from reaching the next.
    mgr.Init(false);
    mgr.SetLevelDir(level.c_str());
    mgr.SetEnabled(c.enabled);
    if (c.cache) mgr.SetCache(true, (level + "cache/").c_str(), nullptr, nullptr);
    mgr.SetObjectIds(c.ids);
    char out[300];
    // The sentinel shows whether a failing call wrote to the buffer at all.
    std::strcpy(out, "untouched");
    EXPECT_EQ(mgr.GetLightmapFileName(out, c.capacity, c.model, c.id), c.result);
    EXPECT_EQ(std::string(out), c.out.empty() ? "untouched" : c.out);
  }
}

// Two nodes, the first with two sub-meshes and three patches, the second
// with one sub-mesh and a uniform patch.
std::vector<Block> TwoNodes() {
  std::vector<Block> blocks = OneBlock(
      MakeNode("Body_0", {MakeSubMesh(1, 4, {0, 1, 2, 2, 1, 3}, 1), MakeSubMesh(0, 3, {0, 1, 2}, 2)}),
      {MakePatch(4, 2, 0, {0}, 1), MakePatch(6, 3, 0, {1}, 2), MakePatch(2, 2, 1, {0}, 3)});
  // OneBlock returns a one-element vector; its only block is moved out to form the second node.
  blocks.push_back(std::move(OneBlock(MakeNode("Glass_1", {MakeSubMesh(2, 3, {2, 1, 0}, 3)}),
                                      {MakePatch(3, 3, 0, {0}, 4, true)})[0]));
  return blocks;
}

void ExpectSameMesh(const S3DANode& got, const S3DANode& want) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.type, static_cast<uint32_t>(NODE3DA_MESH));
  ASSERT_EQ(got.subMeshes.size(), want.subMeshes.size());
  for (size_t s = 0; s < got.subMeshes.size(); ++s) {
    const S3DASubMesh& g = got.subMeshes[s];
    const S3DASubMesh& w = want.subMeshes[s];
    EXPECT_EQ(g.material, w.material);
    ASSERT_EQ(g.vertexCount, w.vertexCount);
    for (int a = 0; a < ARRAY3DA_COUNT; ++a) {
      EXPECT_EQ(g.arrays[a].Empty(), w.arrays[a].Empty()) << Array3DAName(a);
      for (uint32_t v = 0; v < w.vertexCount && !w.arrays[a].Empty(); ++v)
        for (uint32_t at = 0; at < Array3DAElementSize(a); at += 4)
          EXPECT_EQ(g.arrays[a].F32(v, at), w.arrays[a].F32(v, at)) << Array3DAName(a) << " " << v;
    }
    ASSERT_EQ(g.listIndices.Count(), w.listIndices.Count());
    for (uint32_t i = 0; i < w.listIndices.Count(); ++i) EXPECT_EQ(g.listIndices.U16(i), w.listIndices.U16(i));
    // Read sub-meshes never carry strip indices, only list indices.
    EXPECT_TRUE(g.stripIndices.Empty());
  }
}

TEST_F(LightmapTest, RoundTripOfTwoNodesIsByteForByte) {
  const auto blocks = TwoNodes();
  WriteLmap("two.lmap", 42, blocks);
  FILE* f = Open("two.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 42);
  EXPECT_TRUE(mgr.UploadPending());

  // Rewrite what was read, with the patches as generated: same bytes.
  FILE* again = std::fopen(Path("again.lmap").c_str(), "wb");
  // The rewrite starts from the same header, so the whole file can be compared byte for byte.
  ASSERT_TRUE(CLightmapMgr::WriteLightmapHeader(again, 42));
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.node.name);
    // Node names compare without case.
    std::string asked = block.node.name;
    for (char& c : asked) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The node is asked for in upper case, which also checks the case-insensitive name match.
    const std::unique_ptr<S3DANode> node = mgr.LoadEntity(f, "models/body.3da", asked.c_str());
    ASSERT_NE(node, nullptr);
    ExpectSameMesh(*node, block.node);
    ASSERT_EQ(mgr.Patches().size(), block.patches.size());
    for (size_t p = 0; p < block.patches.size(); ++p) {
      const SLightmapFilePatch& written = block.patches[p];
      const SLightmapPatch& read = mgr.Patches()[p];
      EXPECT_EQ(read.group, written.subMesh);
      // Border faces are not stored.
      std::vector<uint16_t> inner;
      for (const SLightmapFileFace& face : written.faces)
        if (face.border == 0) inner.push_back(face.index);
      // The range is checked first, so a bad face range fails the test instead of slicing past the
      // end of Faces.
      ASSERT_LE(read.firstFace + read.faceCount, mgr.Faces().size());
      EXPECT_EQ(std::vector<uint16_t>(mgr.Faces().begin() + read.firstFace,
                                      mgr.Faces().begin() + read.firstFace + read.faceCount),
                inner);
    }
    // The node is written as read back, with the patches as generated, so any field the reader
    // loses shows up as a byte difference.
    ASSERT_TRUE(CLightmapMgr::WriteLightmapFile(again, *node, block.patches));
  }
  ASSERT_EQ(std::fclose(again), 0);
  EXPECT_EQ(testkit::ReadFile(Path("again.lmap")), testkit::ReadFile(Path("two.lmap")));
  EXPECT_EQ(Log(), "");
}

TEST_F(LightmapTest, ABlockOfAnotherNodeRestoresThePosition) {
  WriteLmap("two.lmap", 42, TwoNodes());
  FILE* f = Open("two.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 42);
  // The next block is Body_0, so asking for Glass_1 fails and leaves the file at 8, just after the
  // header.
  EXPECT_EQ(mgr.LoadEntity(f, "m.3da", "Glass_1"), nullptr);
  EXPECT_EQ(std::ftell(f), 8);
  EXPECT_NE(mgr.LoadEntity(f, "m.3da", "Body_0"), nullptr);
  const long second = std::ftell(f);
  // A miss after the first block leaves the file at the start of the second block, where the
  // lowercase glass_1 is then found.
  EXPECT_EQ(mgr.LoadEntity(f, "m.3da", "Other"), nullptr);
  EXPECT_EQ(std::ftell(f), second);
  EXPECT_NE(mgr.LoadEntity(f, "m.3da", "glass_1"), nullptr);
  EXPECT_EQ(Log(), "");
}

// Patches read in large blocks: pieces across a block's end, a patch larger
// than a block, then the next node; a cut inside the last patch leaves the
// file after its head, where reading piece by piece leaves it.
TEST_F(LightmapTest, BlocksOfManyPatchesLoadWholeAndLeaveTheFileAtTheNextNode) {
  std::vector<SLightmapFilePatch> patches;
  // The 60 small patches and the larger one use seeds 0 to 60, equal to their indices, which is
  // the middle byte the texel check expects.
  for (uint8_t seed = 0; seed < 60; ++seed) patches.push_back(MakePatch(30, 30, 0, {0}, seed));
  patches.push_back(MakePatch(160, 160, 0, {1}, 60));
  std::vector<Block> blocks = OneBlock(MakeNode("Big", {MakeSubMesh(0, 4, {0, 1, 2, 2, 1, 3}, 1)}), patches);
  blocks.push_back(std::move(TwoNodes()[1]));
  WriteLmap("big.lmap", 42, blocks);
  FILE* f = Open("big.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 42);
  ASSERT_NE(mgr.LoadEntity(f, "m.3da", "Big"), nullptr);
  const long bigEnd = std::ftell(f);
  ASSERT_EQ(mgr.Patches().size(), patches.size());
  for (size_t p = 0; p < patches.size(); ++p) {
    SCOPED_TRACE(p);
    const SLightmapPatch& placed = mgr.Patches()[p];
    ASSERT_GE(placed.bank, 0);
    const SLightmapBank& bank = *mgr.Banks()[static_cast<size_t>(placed.bank)];
    for (uint32_t y = 0; y < placed.height; ++y)
      for (uint32_t x = 0; x < placed.width; ++x) {
        // Bank texels are row-major, three bytes each, so a patch texel sits at ((y0 + y) * width
        // + x0 + x) * 3.
        const uint8_t* texel = &bank.texels[((placed.y + y) * static_cast<size_t>(bank.width) + placed.x + x) * 3];
        ASSERT_EQ(std::vector<uint8_t>(texel, texel + 3),
                  (std::vector<uint8_t>{static_cast<uint8_t>(x + 16 * y), static_cast<uint8_t>(p), 7}))
            << x << ", " << y;
      }
  }
  EXPECT_NE(mgr.LoadEntity(f, "m.3da", "Glass_1"), nullptr);
  // Both blocks are consumed exactly, leaving the file at its end.
  EXPECT_EQ(std::fgetc(f), EOF);

  // lastTexels is where the last patch's 162 x 162 texels of 3 bytes begin, given that they close
  // the Big block.
  const long lastTexels = bigEnd - 162 * 162 * 3;
  // The cut keeps only 1000 bytes of those texels, so the read of the last patch must fail.
  std::string cut = testkit::ReadFile(Path("big.lmap")).substr(0, static_cast<size_t>(lastTexels) + 1000);
  FILE* shortFile = OpenBytes("cut.lmap", cut);
  ASSERT_EQ(mgr.LoadHeader(shortFile), 42);
  EXPECT_EQ(mgr.LoadEntity(shortFile, "m.3da", "Big"), nullptr);
  EXPECT_EQ(std::ftell(shortFile), lastTexels);
}

// Pieces taken during a read-ahead: small ones across the ends of the
// buffer's fills and one larger than the buffer; the buffer is kept for the
// next read-ahead. The file then stands after the last piece taken, also
// after a piece the bytes left cannot hold and after a short read.
TEST_F(LightmapTest, ReadAheadPiecesAndTheFilePositionAfter) {
  std::string bytes(1 << 20, '\0');
  // A position-dependent pattern, so a piece read from the wrong offset shows up as a byte
  // mismatch.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  FILE* f = OpenBytes("pieces.bin", bytes);
  // Unbuffered: a cut of the file reaches the next read.
  ASSERT_EQ(std::setvbuf(f, nullptr, _IONBF, 0), 0);
  LightmapReadBuffer buffer;
  const auto expectBytes = [&bytes](const uint8_t* piece, size_t at, size_t size) {
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(piece), size), bytes.substr(at, size)) << at;
  };
  // 300 x 999 + 400000 + 100 x 1001 = 799800 bytes, so the pieces end at offset 799805.
  std::vector<size_t> sizes(300, 999);
  sizes.push_back(400000);
  sizes.insert(sizes.end(), 100, 1001);
  const uint8_t* first = nullptr;
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(std::fseek(f, 5, SEEK_SET), 0);
    LightmapFileReader in(f);
    size_t at = 5;
    {
      const LightmapFileReader::ReadAhead ahead(in, buffer);
      for (const size_t size : sizes) {
        // Each piece is checked against the file bytes at its offset, and Offset must advance by
        // exactly its size.
        const uint8_t* piece = in.Take(size);
        if (at == 5) {
          // The buffer, grown for the large piece, serves the next passes.
          if (pass == 1) first = piece;
          if (pass == 2) {
            EXPECT_EQ(piece, first);
          }
        }
        expectBytes(piece, at, size);
        at += size;
        EXPECT_EQ(in.Offset(), long(at));
      }
      // One byte more than is left gives nullptr; the following 4-byte Read still succeeds, so the
      // failed Take did not move the reader.
      EXPECT_EQ(in.Take(bytes.size() - at + 1), nullptr);
      uint8_t word[4];
      EXPECT_TRUE(in.Read(word, 4));
      expectBytes(word, at, 4);
    }
    // Leaving the ReadAhead scope sets the file to just after the last bytes taken, here 799809.
    EXPECT_EQ(std::ftell(f), long(at + 4));
  }

  // A file cut after the reader knew its size: the short piece fails, and
  // the file stands after the bytes that came.
  ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
  LightmapFileReader in(f);
  {
    const LightmapFileReader::ReadAhead ahead(in, buffer);
    expectBytes(in.Take(10), 0, 10);
    // Truncating below the read position makes the next large piece come up short.
    std::filesystem::resize_file(Path("pieces.bin"), 400000);
    EXPECT_EQ(in.Take(500000), nullptr);
    // Once the file ends at 400000, even a single byte cannot be taken.
    EXPECT_EQ(in.Take(1), nullptr);
  }
  // After the failure, the file stands after the bytes that did arrive, not at the piece's start.
  EXPECT_EQ(std::ftell(f), 400000);
}

TEST_F(LightmapTest, BadHeadersGiveMinusOne) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"wrong tag", Bytes().Header(5, 0x12FE1002).data},
      {"7 bytes", Bytes().Header(5).data.substr(0, 7)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mgr.LoadHeader(OpenBytes(std::string(c.what) + ".lmap", c.bytes)), -1);
    // A rejected header leaves no upload pending.
    EXPECT_FALSE(mgr.UploadPending());
  }
  EXPECT_EQ(mgr.LoadHeader(nullptr), -1);
}

// Every cut of a valid file inside a block is a read error, never a crash.
TEST_F(LightmapTest, EveryTruncationIsAReadError) {
  WriteLmap("two.lmap", 42, TwoNodes());
  const std::string whole = testkit::ReadFile(Path("two.lmap"));
  // The end of the first block.
  FILE* f = Open("two.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 42);
  ASSERT_NE(mgr.LoadEntity(f, "m.3da", "Body_0"), nullptr);
  const size_t firstEnd = static_cast<size_t>(std::ftell(f));

  // Every cut keeps the full 8-byte header, so LoadHeader still succeeds and only the block read
  // fails.
  for (size_t cut = 8; cut < firstEnd; ++cut) {
    SCOPED_TRACE(cut);
    std::string bytes = whole.substr(0, cut);
    std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(&bytes[0], bytes.size(), "rb"), &std::fclose);
    ASSERT_EQ(mgr.LoadHeader(file.get()), 42);
    EXPECT_EQ(mgr.LoadEntity(file.get(), "m.3da", "Body_0"), nullptr);
  }
  const std::string log = Log();
  size_t lines = 0;
  for (size_t at = log.find("[LMAP] LoadEntity: read error!\r\n"); at != std::string::npos;
       at = log.find("[LMAP] LoadEntity: read error!\r\n", at + 1))
    ++lines;
  // Exactly one read-error line per cut: none of the cuts fails silently or logs twice.
  EXPECT_EQ(lines, firstEnd - 8);
}

TEST_F(LightmapTest, MalformedBlocksAreReadErrors) {
  const struct {
    const char* what;
    Bytes body;
  } cases[] = {
      {"sub-mesh count 0", Bytes().U32(0).U32(0)},
      {"V = 0x7FFFFFFF", Bytes().U32(1).U32(0).U32(0x7FFFFFFF).U32(3)},
      {"I = 0xFFFFFFFF", Bytes().U32(1).U32(0).U32(3).U32(0xFFFFFFFF)},
      {"sub-mesh count 2^31", Bytes().U32(0x80000000u).Triangle()},
      {"patch count 2^31", Bytes().U32(1).Triangle().U32(0x80000000u).Patch(3, 3)},
      {"patch 65536 x 65536", Bytes().U32(1).Triangle().U32(1).U32(65536).U32(65536).U16(0).U32(0)},
      {"patch 0xFFFFFFFF x 2", Bytes().U32(1).Triangle().U32(1).U32(0xFFFFFFFF).U32(2).U16(0).U32(0)},
      {"zero width", Bytes().U32(1).Triangle().U32(1).Patch(0, 4)},
      {"zero height", Bytes().U32(1).Triangle().U32(1).Patch(4, 0)},
      {"face list past the end", Bytes().U32(1).Triangle().U32(1).U32(2).U32(2).U16(0xFFFF).U16(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Log();
    std::unique_ptr<S3DANode> node;
    // Each body must fail and append exactly one read-error line to the log.
    const int64_t growth = testkit::PeakMemoryGrowth([&] { node = LoadBody(c.body); });
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(Log().substr(before.size()), "[LMAP] LoadEntity: read error!\r\n");
    // Nothing near the sizes the counts claim.
    if (growth >= 0) {
      EXPECT_LT(growth, 64 << 20);
    }
  }
}

TEST_F(LightmapTest, WriterStoresTheSubMeshIndexAsGroup) {
  // The middle sub-mesh has no triangles and so no patch.
  WriteLmap("groups.lmap", 1,
            OneBlock(MakeNode("Box", {MakeSubMesh(0, 3, {0, 1, 2}, 1), MakeSubMesh(1, 0, {}, 2),
                                      MakeSubMesh(2, 3, {0, 1, 2}, 3)}),
                     {MakePatch(2, 2, 0, {0}, 1), MakePatch(4, 4, 2, {0}, 2)}));
  FILE* f = Open("groups.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 1);
  ASSERT_NE(mgr.LoadEntity(f, "m.3da", "Box"), nullptr);
  ASSERT_EQ(mgr.Patches().size(), 2u);
  EXPECT_EQ(mgr.Patches()[0].group, 0u);
  // The group keeps the sub-mesh index 2 as written, not a position among the sub-meshes that have
  // patches.
  EXPECT_EQ(mgr.Patches()[1].group, 2u);
  EXPECT_EQ(mgr.GetSubMeshBank(0), 0);
  // A sub-mesh with no patch has no bank, while both patched ones land in bank 0.
  EXPECT_EQ(mgr.GetSubMeshBank(1), -1);
  EXPECT_EQ(mgr.GetSubMeshBank(2), 0);
}

TEST_F(LightmapTest, WriterRefusesWhatItCannotStoreAndWritesNothing) {
  const auto box = [] { return MakeNode("Box", {MakeSubMesh(0, 3, {0, 1, 2}, 1)}); };
  S3DANode shortArray = box();
  shortArray.subMeshes[0].vertexCount = 4;
  SLightmapFilePatch badTexels = MakePatch(2, 2, 0, {0}, 1);
  // One byte short, so the texels no longer match the patch's 2 x 2 size.
  badTexels.texels.pop_back();
  const struct {
    const char* what;
    S3DANode node;
    std::vector<SLightmapFilePatch> patches;
  } cases[] = {
      {"33-byte name", MakeNode(std::string(33, 'n'), {MakeSubMesh(0, 3, {0, 1, 2}, 1)}), {}},
      {"no sub-mesh", MakeNode("Box", {}), {}},
      {"array shorter than V", std::move(shortArray), {}},
      {"texels not matching the size", box(), {badTexels}},
      {"sub-mesh out of range", box(), {MakePatch(2, 2, 1, {0}, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* file = std::fopen(Path("refused.lmap").c_str(), "wb");
    // Each case must be refused before any byte is written, which the empty file below checks.
    EXPECT_FALSE(CLightmapMgr::WriteLightmapFile(file, c.node, c.patches));
    std::fclose(file);
    EXPECT_EQ(testkit::ReadFile(Path("refused.lmap")), "");
  }
  // A name of exactly 32 bytes is stored without terminator and read back.
  WriteLmap("name32.lmap", 3, OneBlock(MakeNode(std::string(32, 'N'), {MakeSubMesh(0, 3, {0, 1, 2}, 1)}), {}));
  FILE* f = Open("name32.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 3);
  // A lowercase name matches the stored uppercase one, and all 32 bytes come back.
  const std::unique_ptr<S3DANode> node = mgr.LoadEntity(f, "m.3da", std::string(32, 'n').c_str());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, std::string(32, 'N'));
}

}  // namespace
}  // namespace lightmap_test
