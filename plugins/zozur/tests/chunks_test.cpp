// The plug-in's level-file chunks: golden bytes, round trips, old layouts
// and damaged payloads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/chunk_ids.h"
#include "plugins/zozur/tests/actors_fixture.h"

namespace {

using editorhost::SceneObject;
using testing_zozur::ActorsTest;

// Little-endian bytes of chunks and payloads.
struct Payload {
  std::vector<uint8_t> b;
  Payload& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Payload& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Payload& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Payload& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Payload& Text(const std::string& t) {
    U16(static_cast<uint16_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  Payload& Raw(const Payload& other) {
    b.insert(b.end(), other.b.begin(), other.b.end());
    return *this;
  }
  Payload& Chunk(uint16_t id, const Payload& payload) { return U16(id).U32(static_cast<uint32_t>(payload.b.size())).Raw(payload); }
  // What the test editor's objects save: id, name, class, 16 floats.
  Payload& Object(uint32_t id, const std::string& name, const std::string& className, float x = 0) {
    U32(id).Text(name).Text(className);
    for (int i = 0; i < 16; ++i) F32(i == 12 ? x : (i % 5 == 0 ? 1.0f : 0.0f));
    return *this;
  }
  // A film parameter entry of a list (version 1) with `size` data bytes.
  Payload& Entry(const std::string& film, uint8_t flag, uint32_t size, uint8_t fill = 0) {
    Text(film).U8(flag).U32(size);
    for (uint32_t i = 0; i < size; ++i) U8(fill);
    return *this;
  }
};

class ChunksTest : public ActorsTest {
 protected:
  // Writes the chunks, then hands each to LoadChunk as the editor does.
  void Load(IEngineObject* target, const Payload& chunks) {
    {
      FILE* out = std::fopen("chunks.bin", "wb");
      ASSERT_NE(out, nullptr);
      std::fwrite(chunks.b.data(), 1, chunks.b.size(), out);
      std::fclose(out);
    }
    fs::file in;
    in.Open("chunks.bin", 0);
    const int length = in.GetLength();
    while (in.Tell() + 6 <= length) {
      const int start = in.Tell();
      uint16_t id = 0;
      const int size = static_cast<int>(ChunkLoadHeader(&in, &id));
      ASSERT_TRUE(plugin().IsOwnChunk(0, id)) << id;
      IEngineObject* owner = id == Zozur::CHUNK_PARAMS_LIST && goodTarget ? goodTarget : target;
      plugin().LoadChunk(owner, &in, id, size);
      in.Seek(start + 6 + size, 0);
    }
  }
  // The chunk every bad case is followed by: the box's list of one entry.
  static Payload Good() { return Payload().Chunk(Zozur::CHUNK_PARAMS_LIST, Payload().U32(1).Entry("Good", 1, 20, 1)); }
  bool GoodLoaded() {
    Zozur::CPluginZozurParams* params = plugin().GetZozurParams(goodTarget);
    return params && params->Entries().size() == 1 && params->Entries()[0].filmName == "Good";
  }

  SceneObject* goodTarget = nullptr;
};

TEST_F(ChunksTest, LevelChunksOfANewLevel) {
  // The time cursors outlive a new level; an earlier test may have moved them.
  Zozur::FilmViewSettings cursor = {};
  cursor.mask = 128;
  for (int i = 0; i < Zozur::ZOZUR_FILM_COUNT; ++i) plugin().SetFilmViewSettings(i, &cursor);
  fs::file out;
  out.Open("level.bin", 1);
  EXPECT_FALSE(plugin().SaveObjectChunks(&out, level));
  out.Close();
  Payload expected;
  expected.Chunk(Zozur::CHUNK_FILM_PARAMS, Payload().Chunk(Zozur::CHUNK_PARAMS_LIST, Payload().U32(0)));
  Payload settings;
  for (int i = 0; i < 200; ++i)
    settings.U32(0xFFFFFFFFu).F32(0).F32(10).F32(0).F32(10).U32(150).U32(20).F32(1).U32(5).U32(4).U32(0);
  expected.Chunk(Zozur::CHUNK_VIEW_SETTINGS, settings);
  expected.Chunk(Zozur::CHUNK_LIGHT_HELPERS, Payload()).Chunk(Zozur::CHUNK_VIRTUAL_OBJECTS, Payload());
  const std::vector<uint8_t> bytes = Bytes("level.bin");
  EXPECT_EQ(bytes, expected.b);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
            (std::vector<uint8_t>{0x94, 0x16, 0x0A, 0, 0, 0, 0x98, 0x16, 4, 0, 0, 0, 0, 0, 0, 0}));
  struct stat report;
  ASSERT_EQ(stat("LevelZozurValidation.txt", &report), 0);
  EXPECT_EQ(report.st_size, 0);
}

TEST_F(ChunksTest, AnObjectsListAndWhoClaimsWhat) {
  SceneObject* box = Create("Model", "Box");
  fs::file out;
  out.Open("box.bin", 1);
  EXPECT_FALSE(plugin().SaveObjectChunks(&out, box));  // no parameters: nothing
  uint8_t data[20] = {};
  for (int i = 0; i < 20; i += 2) data[i] = 1;
  plugin().CreateZozurParams(box)->Set("F1", data, 1, -1, "Box");
  EXPECT_TRUE(plugin().SaveObjectChunks(&out, box));
  out.Close();
  Payload expected;
  expected.U16(0x1698).U32(0x21).U32(1).Text("F1").U8(1).U32(20);
  for (uint8_t d : data) expected.U8(d);
  EXPECT_EQ(Bytes("box.bin"), expected.b);
  for (int id = 0; id < 0x10000; ++id) {
    const bool own = id == 5780 || id == 5781 || id == 5782 || id == 5784 || id == 5785 || id == 5750 ||
                     id == 5752 || id == 5754;
    ASSERT_EQ(plugin().IsOwnChunk(0, static_cast<uint16_t>(id)), own) << id;
  }
  // A virtual actor's chunk is claimed, never read.
  fs::file in;
  in.Open("box.bin", 0);
  EXPECT_FALSE(plugin().LoadChunk(box, &in, Zozur::CHUNK_VIRTUAL_ACTOR, 4));
  EXPECT_EQ(in.Tell(), 0);
}

TEST_F(ChunksTest, ALevelRoundTrip) {
  IEngineFilm* film = NewFilm(12.0f);
  Zozur::FilmViewSettings settings = plugin().GetFilmViewSettings(0);
  settings.mask = 0xFF;
  settings.visibleBegin = 2;
  settings.visibleEnd = 7;
  settings.rowHeight = 33;
  settings.timeCursor = 1.5f;
  for (int index : {0, 5, 199}) {
    settings.labelEvery = index + 1;
    plugin().SetFilmViewSettings(index, &settings);
  }
  plugin().LevelParams().Set(film->name, nullptr, 1, -1, "Level");
  uint8_t data[20] = {0, 1, 0, 1};
  plugin().LevelParams().Set("Other", data, 0, -1, "Level");
  for (const char* camera : {"Cam1", "Cam2"}) {
    Zozur::CPluginZozurParams record;
    record.Set(film->name, data, 1, -1, camera);
    plugin().AddZozurParamsRecord(record);
  }
  Light(false);
  Light(true);
  SceneObject* actor = Create("Model", "Actor", 4, 0, 0);
  CPooledList list;
  Fill(&list, {actor});
  plugin().AddActors(&list);
  SceneObject* v1 = Create("Model", "V1", 1, 0, 0);
  SceneObject* v2 = Create("Tree", "V2", 2, 0, 0);
  Fill(&list, {v1, v2});
  headless::QueueMessageBoxAnswer(IDYES);
  plugin().ConvertToVirtualObjects(&list);
  Fill(&list, {v1});
  plugin().AddActors(&list);  // a virtual actor: chunk 5754 on the film table
  std::vector<Zozur::FilmViewSettings> before;
  for (int i = 0; i < Zozur::ZOZUR_FILM_COUNT; ++i) before.push_back(plugin().GetFilmViewSettings(i));
  const std::vector<Zozur::ZozurParamsEntry> levelBefore = plugin().LevelParams().Entries();

  ASSERT_TRUE(host->SaveLevel("round.lvl"));
  ASSERT_TRUE(host->LoadLevel("round.lvl"));
  EXPECT_TRUE(host->failures.empty());
  for (int i : {0, 5, 199}) {
    const Zozur::FilmViewSettings& s = plugin().GetFilmViewSettings(i);
    Zozur::FilmViewSettings expected = before[i];
    if (i == 0) {
      expected.axisBegin = 0;
      expected.axisEnd = 12.0f;
    }
    EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0) << i;
  }
  ASSERT_EQ(plugin().LevelParams().Entries().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Zozur::ZozurParamsEntry& e = plugin().LevelParams().Entries()[i];
    EXPECT_EQ(e.objectName, "Level");
    EXPECT_EQ(e.filmName, levelBefore[i].filmName);
    EXPECT_EQ(e.flag, levelBefore[i].flag);
    EXPECT_EQ(std::memcmp(e.data, levelBefore[i].data, 20), 0);
  }
  ASSERT_EQ(plugin().CameraRecords().size(), 2u);
  EXPECT_EQ(plugin().CameraRecords().back().Entries()[0].objectName, "Cam2");
  EXPECT_EQ(plugin().LightHelpers().Helpers().size(), 3u);
  film = films().GetFilm(0);
  for (CFilmTrack* track : film->tracks) {
    if (track->trackClass == FILMTRACK_GL_LIGHT || track->trackClass == FILMTRACK_DYN_LIGHT) {
      EXPECT_NE(track->lightObject, nullptr);
    }
  }
  ASSERT_EQ(plugin().VirtualObjects().size(), 2u);
  EXPECT_EQ(plugin().VirtualObjects()[0].formerClass, "Model");
  EXPECT_EQ(plugin().VirtualObjects()[1].formerClass, "Tree");
  EXPECT_STREQ(plugin().VirtualObjects()[1].object->GetClassName(), "VirtualObjEditorObject");
  IEngineObject* loadedActor = nullptr;
  for (const auto& object : scene().Objects())
    if (object->name == "Actor") loadedActor = object.get();
  ASSERT_NE(loadedActor, nullptr);
  ASSERT_NE(plugin().GetZozurParams(loadedActor), nullptr);
  EXPECT_EQ(plugin().GetZozurParams(loadedActor)->Entries()[0].objectName, "Actor");
  EXPECT_NE(film->FindActorTrack(loadedActor), nullptr);
}

TEST_F(ChunksTest, OldLayouts) {
  Payload v0;
  v0.U32(1).Text("Old").U8(1);
  for (int i = 0; i < 9; ++i) v0.U8(0);
  Payload record;
  record.U32(1).Text("Old").Text("Cam").U8(0).U32(20);
  for (int i = 0; i < 20; ++i) record.U8(0);
  Payload old;
  old.Chunk(Zozur::CHUNK_FILM_PARAMS,
            Payload().Chunk(Zozur::CHUNK_PARAMS_LIST_V0, v0).Chunk(Zozur::CHUNK_PARAMS_RECORD, record));
  old.Chunk(Zozur::CHUNK_VIRTUAL_OLD, Payload()
                                          .Chunk(1, Payload().Object(50, "A", "Whatever"))
                                          .Chunk(1, Payload().Object(51, "B", "Whatever")));
  Load(level, old);
  ASSERT_EQ(plugin().LevelParams().Entries().size(), 1u);
  const Zozur::ZozurParamsEntry& e = plugin().LevelParams().Entries()[0];
  EXPECT_EQ(e.filmName, "Old");
  EXPECT_EQ(e.objectName, "Level");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(e.data[i], i < 9 ? 0 : 1) << i;
  ASSERT_EQ(plugin().CameraRecords().size(), 1u);
  EXPECT_EQ(plugin().CameraRecords().front().Entries()[0].objectName, "Cam");
  ASSERT_EQ(plugin().VirtualObjects().size(), 2u);
  for (const Zozur::VirtualObjectEntry& entry : plugin().VirtualObjects()) EXPECT_EQ(entry.formerClass, "MeshObject");
  EXPECT_STREQ(plugin().VirtualObjects()[1].object->GetName(), "B");
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ChunksTest, DamagedPayloadsKeepWhatWasReadAndTheNextChunkLoads) {
  const std::string longName(300, 'c');
  struct Case {
    const char* name;
    Payload chunk;
    std::function<void()> check;
  };
  Payload bigSettings, shortSettings;
  for (int i = 0; i < 2200; ++i) bigSettings.U32(i == 5 ? 77 : 1);
  bigSettings.U32(0xFFFFFFFF);
  shortSettings.U32(0xFF).F32(3.0f);
  std::vector<Case> cases;
  cases.push_back({"view settings past 8800", Payload().Chunk(Zozur::CHUNK_VIEW_SETTINGS, bigSettings), [this] {
                     EXPECT_EQ(plugin().GetFilmViewSettings(0).nameColumnWidth, 77);
                     EXPECT_EQ(plugin().GetFilmViewSettings(199).timeCursor != 0, true);
                   }});
  cases.push_back({"view settings short", Payload().Chunk(Zozur::CHUNK_VIEW_SETTINGS, shortSettings), [this] {
                     EXPECT_EQ(plugin().GetFilmViewSettings(0).mask, 0xFFu);
                     EXPECT_EQ(plugin().GetFilmViewSettings(0).axisBegin, 3.0f);
                     EXPECT_EQ(plugin().GetFilmViewSettings(0).axisEnd, 0.0f);
                     EXPECT_EQ(plugin().GetFilmViewSettings(1).mask, 0u);
                   }});
  cases.push_back({"film parameters under 6 bytes", Payload().Chunk(Zozur::CHUNK_FILM_PARAMS, Payload().U8(1).U8(2)),
                   [this] { EXPECT_TRUE(plugin().LevelParams().Entries().empty()); }});
  cases.push_back({"a sub-chunk past the film parameters",
                   Payload().Chunk(Zozur::CHUNK_FILM_PARAMS, Payload().U16(Zozur::CHUNK_PARAMS_LIST).U32(500).U32(0)),
                   [this] { EXPECT_TRUE(plugin().CameraRecords().empty()); }});
  cases.push_back({"a count past the payload",
                   Payload().Chunk(Zozur::CHUNK_FILM_PARAMS,
                                 Payload().Chunk(Zozur::CHUNK_PARAMS_LIST, Payload().U32(0xFFFFFFFF).Entry("A", 0, 20))),
                   [this] {
                     ASSERT_EQ(plugin().LevelParams().Entries().size(), 1u);
                     EXPECT_EQ(plugin().LevelParams().Entries()[0].filmName, "A");
                   }});
  cases.push_back({"data sizes above and below 20",
                   Payload().Chunk(Zozur::CHUNK_FILM_PARAMS,
                                 Payload().Chunk(Zozur::CHUNK_PARAMS_LIST,
                                               Payload().U32(2).Entry("Long", 1, 24, 0).Entry("Short", 0, 5, 0))),
                   [this] {
                     const auto& entries = plugin().LevelParams().Entries();
                     ASSERT_EQ(entries.size(), 2u);
                     EXPECT_EQ(entries[1].filmName, "Short");
                     for (int i = 0; i < 20; ++i) {
                       EXPECT_EQ(entries[0].data[i], 0) << i;
                       EXPECT_EQ(entries[1].data[i], i < 5 ? 0 : 1) << i;
                     }
                   }});
  cases.push_back({"a light helper under 5 bytes",
                   Payload().Chunk(Zozur::CHUNK_LIGHT_HELPERS,
                                 Payload()
                                     .Chunk(Zozur::CHUNK_LIGHT_HELPER, Payload().U16(1))
                                     .Chunk(Zozur::CHUNK_LIGHT_HELPER,
                                            Payload().U32(1).U8(0).Object(60, "L", "ZozurDynLightEditorObject"))),
                   [this] {
                     ASSERT_EQ(plugin().LightHelpers().Helpers().size(), 1u);
                     EXPECT_EQ(plugin().LightHelpers().Helpers().front()->lightKind, 1);
                   }});
  cases.push_back({"a class name past its object",
                   Payload().Chunk(Zozur::CHUNK_VIRTUAL_OBJECTS,
                                 Payload()
                                     .Chunk(Zozur::CHUNK_VIRTUAL_OBJECT, Payload().U16(40).U8('x'))
                                     .Chunk(Zozur::CHUNK_VIRTUAL_OBJECT, Payload().Text("Model").Object(61, "V", "X"))),
                   [this] {
                     ASSERT_EQ(plugin().VirtualObjects().size(), 1u);
                     EXPECT_EQ(plugin().VirtualObjects()[0].formerClass, "Model");
                   }});
  cases.push_back({"object data the child load refuses",
                   Payload().Chunk(Zozur::CHUNK_VIRTUAL_OBJECTS,
                                 Payload()
                                     .Chunk(Zozur::CHUNK_VIRTUAL_OBJECT, Payload().Text("Model").U8(1).U8(2).U8(3))
                                     .Chunk(Zozur::CHUNK_VIRTUAL_OBJECT, Payload().Text("Tree").Object(62, "T", "X"))),
                   [this] {
                     ASSERT_EQ(plugin().VirtualObjects().size(), 1u);
                     EXPECT_EQ(plugin().VirtualObjects()[0].formerClass, "Tree");
                     EXPECT_EQ(host->failures.size(), 1u);  // the editor's own record of the refusal
                     host->failures.clear();
                   }});
  cases.push_back({"a class name longer than 255",
                   Payload().Chunk(Zozur::CHUNK_VIRTUAL_OBJECTS,
                                 Payload().Chunk(Zozur::CHUNK_VIRTUAL_OBJECT,
                                               Payload().Text(longName).Object(63, "W", "X", 6.0f))),
                   [this, longName] {
                     ASSERT_EQ(plugin().VirtualObjects().size(), 1u);
                     EXPECT_EQ(plugin().VirtualObjects()[0].formerClass, longName.substr(0, 255));
                     EXPECT_STREQ(plugin().VirtualObjects()[0].object->GetName(), "W");
                   }});
  for (Case& c : cases) {
    plugin().OnNew();
    goodTarget = Create("Model", "Box");
    Payload file = c.chunk;
    file.Raw(Good());
    std::string console;
    console = Console([&] { Load(level, file); });
    SCOPED_TRACE(c.name);
    c.check();
    EXPECT_TRUE(GoodLoaded());
    EXPECT_TRUE(host->failures.empty());
  }
  // A payload the file does not hold is a read error.
  FILE* out = std::fopen("cut.bin", "wb");
  std::fputs("abc", out);
  std::fclose(out);
  fs::file in;
  in.Open("cut.bin", 0);
  EXPECT_THROW(plugin().LoadChunk(level, &in, Zozur::CHUNK_VIEW_SETTINGS, 8800), fs::file_exception);
}

TEST_F(ChunksTest, ValidationReportNamesFollowTheLevel) {
  ASSERT_EQ(mkdir("lv", 0755), 0);
  ASSERT_EQ(mkdir("dZozurValidation.txt", 0755), 0);
  IEngineFilm* film = NewFilm(5.0f, false);
  struct Case {
    const char* level;
    const char* report;  // null: none written
    const char* line;
  } cases[] = {{"lv/a", "lv/aZozurValidation.txt", nullptr},
               {"", nullptr, "the level has no name"},
               {"d", nullptr, "is a folder"}};
  for (const Case& c : cases) {
    level->name = c.level;
    film->validated = 0;
    fs::file out;
    out.Open("report.bin", 1);
    const std::string console = Console([&] { EXPECT_FALSE(plugin().SaveObjectChunks(&out, level)); });
    out.Close();
    EXPECT_EQ(film->validated, 1) << c.level;
    if (c.report) {
      struct stat report;
      ASSERT_EQ(stat(c.report, &report), 0) << c.level;
      EXPECT_EQ(report.st_size, 0);
    }
    if (c.line) {
      EXPECT_NE(console.find(c.line), std::string::npos) << console;
    }
  }
}

}  // namespace
