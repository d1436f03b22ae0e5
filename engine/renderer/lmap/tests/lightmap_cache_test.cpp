// The cache of packed banks: written while loading with the switch on, read
// back with it off.
#include <gtest/gtest.h>

#include <array>

#include "engine/renderer/lmap/tests/lightmap_fixture.h"
#include "platform/crt/crt.h"
#include "shared/log/engine_exception.h"

namespace lightmap_test {
namespace {

class LightmapCacheTest : public LightmapTest {
 protected:
  void SetUp() override {
    LightmapTest::SetUp();
    ASSERT_EQ(_mkdir("cache"), 0);
    // Model a: one 1000 x 1000 patch (bank 0). Model b: a run that no longer
    // fits bank 0 and moves to bank 1.
    WriteLmap("a.lmap", 1, OneBlock(Node(), {MakePatch(998, 998, 0, {0}, 1)}));
    WriteLmap("b.lmap", 2, OneBlock(Node(), {MakePatch(48, 28, 0, {0}, 2), MakePatch(22, 38, 0, {0}, 3)}));
  }
  void TearDown() override {
    CloseCacheFiles();
    LightmapTest::TearDown();
  }

  static S3DANode Node() { return MakeNode("Box", {MakeSubMesh(0, 3, {0, 1, 2}, 1)}); }

  void OpenCacheFiles(const char* mode) {
    CloseCacheFiles();
    index_ = std::fopen(Path("cache/index.txt").c_str(), mode);
    if (mode[0] == 'w') record_ = std::fopen(Path("cache/record.bin").c_str(), mode);
  }
  void CloseCacheFiles() {
    if (index_) std::fclose(index_);
    if (record_) std::fclose(record_);
    index_ = record_ = nullptr;
  }

  // LoadHeader, the block and the cache entry, as the model loader does.
  int Load(const char* file, const char* model) {
    FILE* f = Open(file);
    const int id = mgr.LoadHeader(f);
    if (id < 0) return id;
    EXPECT_NE(mgr.LoadEntity(f, model, "Box"), nullptr);
    mgr.WriteCacheEntry(model, id);
    return id;
  }

  using Places = std::vector<std::array<int, 3>>;
  Places CurrentPlaces() const {
    Places places;
    for (const SLightmapPatch& p : mgr.Patches()) places.push_back({p.bank, p.x, p.y});
    return places;
  }

  // Writes the cache for models a and b; their places and the banks' texels.
  void WriteCache(Places* a, Places* b, std::vector<BankTexels>* texels) {
    OpenCacheFiles("wb");
    mgr.SetCache(true, (dir() + "/cache/").c_str(), index_, record_);
    ASSERT_EQ(Load("a.lmap", "models/a.3da"), 1);
    *a = CurrentPlaces();
    ASSERT_EQ(Load("b.lmap", "models/b.3da"), 2);
    *b = CurrentPlaces();
    ASSERT_EQ(mgr.Banks().size(), 2u);
    for (const auto& bank : mgr.Banks()) texels->push_back(bank->texels);
    mgr.FlushBanks();
    mgr.Shutdown();
    CloseCacheFiles();
    mgr.Init(false);
  }

  FILE* index_ = nullptr;
  FILE* record_ = nullptr;
};

TEST_F(LightmapCacheTest, BanksAndPlacesComeBackFromTheCache) {
  Places a, b;
  std::vector<BankTexels> texels;
  WriteCache(&a, &b, &texels);
  EXPECT_EQ(testkit::ReadFile(Path("cache/index.txt")),
            "bank_1024x1024_0.raw\n\tmodels/a.3da\t1\nbank_1024x1024_1.raw\n\tmodels/b.3da\t2\n");
  EXPECT_EQ(testkit::ReadFile(Path("cache/record.bin")), std::string("\1\0\0\0\2\0\0\0", 8));
  EXPECT_EQ(testkit::ReadFile(Path("cache/bank_1024x1024_1.dat")).size(), 12u);
  EXPECT_EQ(b, (Places{{1, 24, 0}, {1, 0, 0}}));

  OpenCacheFiles("rb");
  mgr.SetCache(false, (dir() + "/cache/").c_str(), index_, nullptr);
  ASSERT_EQ(Load("a.lmap", "models/a.3da"), 1);
  EXPECT_EQ(CurrentPlaces(), a);
  ASSERT_EQ(Load("b.lmap", "models/b.3da"), 2);
  EXPECT_EQ(CurrentPlaces(), b);
  ASSERT_EQ(mgr.Banks().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(mgr.Banks()[i]->full);
    EXPECT_TRUE(mgr.Banks()[i]->dirty);
    EXPECT_TRUE(mgr.Banks()[i]->texels == texels[i]) << i;
  }
  EXPECT_TRUE(mgr.UploadPending());
  // Nothing was written while reading.
  EXPECT_EQ(testkit::ReadFile(Path("cache/bank_1024x1024_1.dat")).size(), 12u);
  EXPECT_EQ(Log(), "");
}

TEST_F(LightmapCacheTest, ACacheFaultIsNotABadFile) {
  Places a, b;
  std::vector<BankTexels> texels;
  WriteCache(&a, &b, &texels);

  // The index's next entry is a's: b's id does not match, the index is
  // rewound to that line.
  OpenCacheFiles("rb");
  mgr.SetCache(false, (dir() + "/cache/").c_str(), index_, nullptr);
  EXPECT_EQ(Load("b.lmap", "models/b.3da"), -2);
  EXPECT_EQ(Log(), "CLightmapMgr::LoadHeader(..): texture cache file: no object id: 1 != 2\r\n");
  EXPECT_EQ(std::ftell(index_), static_cast<long>(std::strlen("bank_1024x1024_0.raw\n")));
  EXPECT_FALSE(mgr.UploadPending());
  ASSERT_EQ(Load("a.lmap", "models/a.3da"), 1);
  EXPECT_EQ(CurrentPlaces(), a);

  // A missing ".dat" file.
  ASSERT_EQ(std::remove(Path("cache/bank_1024x1024_1.dat").c_str()), 0);
  EXPECT_EQ(Load("b.lmap", "models/b.3da"), -2);
  EXPECT_NE(Log().find("CLightmapMgr::LoadHeader(..): no texture cache file: " + dir() +
                       "/cache/bank_1024x1024_1.dat\r\n"),
            std::string::npos);

  // The end of the index.
  mgr.Init(false);
  OpenCacheFiles("rb");
  mgr.SetCache(false, (dir() + "/cache/").c_str(), index_, nullptr);
  ASSERT_EQ(std::fseek(index_, 0, SEEK_END), 0);
  EXPECT_EQ(Load("a.lmap", "models/a.3da"), -2);
  // A bad header stays -1 whatever the cache.
  EXPECT_EQ(mgr.LoadHeader(OpenBytes("bad.lmap", "1234567")), -1);
}

TEST_F(LightmapCacheTest, AnUncreatableCoordsFileThrows) {
  mgr.SetCache(true, (dir() + "/missing/").c_str(), nullptr, nullptr);
  FILE* f = Open("a.lmap");
  ASSERT_EQ(mgr.LoadHeader(f), 1);
  try {
    mgr.LoadEntity(f, "models/a.3da", "Box");
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CLightmapMgr::CreateBank(..): unable to open texture coords file!");
    EXPECT_STREQ(e.file, ".\\lmap\\LMgr.cpp");
    EXPECT_EQ(e.line, 931);
  }
}

}  // namespace
}  // namespace lightmap_test
