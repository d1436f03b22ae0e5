// Track files: a row's positions or rotations exported to a ".track" file
// and imported again, and what each damaged or mismatched file gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <string>
#include <vector>

#include "platform/crt/disk_write.h"
#include "platform/host/film.h"
#include "platform/mfc/file_dialog.h"
#include "plugins/zozur/tests/commands_fixture.h"
#include "plugins/zozur/timeline/track_files.h"
#include "shared/file/file.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

class TrackFilesTest : public CommandsTest {
 protected:
  void TearDown() override {
    for (CFilmKey* copy : copies) films().factory.DeleteKey(copy);
    headless::ClearFileDialogs();
    CommandsTest::TearDown();
  }
  // Export (or import) through the row's menu command and a file dialog
  // answered with `name` (empty: cancelled).
  void Export(CTrackCtrl* row, const std::string& name) { Through(Zozur::ID_TL_EXPORT, row, name); }
  void Import(CTrackCtrl* row, const std::string& name) { Through(Zozur::ID_TL_IMPORT, row, name); }
  void Through(UINT command, CTrackCtrl* row, const std::string& name) {
    headless::QueueFileDialogScript({{}, name.empty() ? "" : Path(name), !name.empty()});
    Run(command, row);
    EXPECT_EQ(headless::PendingFileDialogScripts(), 0u);
  }
  // Copies of the track's keys of a kind, kept by the test.
  std::vector<CFilmKey*> Snapshot(int kind) {
    std::vector<CFilmKey*> taken;
    for (const CFilmKey* key : track->keys)
      if (key->kind == kind) {
        CFilmKey* copy = films().factory.CreateKey(kind);
        copy->CopyFrom(key, true);
        taken.push_back(copy);
        copies.push_back(copy);
      }
    return taken;
  }
  std::vector<const CFilmKey*> KeysOf(int kind) const {
    std::vector<const CFilmKey*> keys;
    for (const CFilmKey* key : track->keys)
      if (key->kind == kind) keys.push_back(key);
    return keys;
  }
  // Three position keys with distinct values and methods.
  CTrackCtrl* PositionsWithKeys() {
    CTrackCtrl* positions = Sub(FILMKEY_POSITION);
    for (int i = 0; i < 3; ++i) {
      CTrackKey* key = Put(positions, 1.0f + 2.0f * i);
      CFilmKey* engine = key->GetEngineKey();
      engine->value = {1.0f * i, 2.0f, 3.0f};
      engine->inPoint = {0.5f, 1.0f * i, 0};
      engine->outPoint = {0, 0, -1.0f * i};
      engine->inMethod = i;
      engine->outMethod = 5 - i;
    }
    return positions;
  }
  // Importing the file into the position row is refused with the open
  // failure naming `reason`; the track keeps the keys `before` and no more
  // keys live than `live`, the rows are not built again and show them.
  void ExpectRefused(const std::string& name, const std::string& reason, const std::vector<CFilmKey*>& before,
                     size_t live) {
    Mark();
    Import(Sub(FILMKEY_POSITION), name);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].rfind("Failed to open file ", 0), 0u) << boxes[0];
    const std::string tail = name + " for reading:\n" + reason;
    EXPECT_EQ(boxes[0].substr(boxes[0].size() - std::min(boxes[0].size(), tail.size())), tail);
    EXPECT_FALSE(Rebuilt()) << name;
    EXPECT_EQ(LiveKeys(), live) << name << ": the file's keys are gone again";
    const std::vector<const CFilmKey*> now = KeysOf(FILMKEY_POSITION);
    ASSERT_EQ(now.size(), before.size()) << name;
    for (size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i]->IsEqual(before[i], true)) << name << " " << i;
    EXPECT_EQ(Sub(FILMKEY_POSITION)->GetKeys().size(), before.size()) << name;
  }
  std::vector<CFilmKey*> copies;
};

TEST_F(TrackFilesTest, PositionsGoOutAndComeBackWithTheirTimesValuesAndMethods) {
  CTrackCtrl* positions = PositionsWithKeys();
  const std::vector<CFilmKey*> before = Snapshot(FILMKEY_POSITION);
  Export(positions, "path.track");
  const std::string bytes = ReadBytes(Path("path.track"));
  ASSERT_EQ(bytes.size(), 4u + 12u + 3u * 52u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x0A\0\0\0MKTR", 8));
  const auto& shown = headless::FileDialogs().back();
  EXPECT_FALSE(shown.open);
  EXPECT_EQ(shown.filter, "Movie tracks (*.track)|*.track||");

  positions->DeleteAllKeys(false);
  ASSERT_TRUE(KeysOf(FILMKEY_POSITION).empty());
  Put(positions, 9.0f);  // replaced by the file's keys
  Import(positions, "path.track");
  EXPECT_TRUE(headless::FileDialogs().back().open);
  const std::vector<const CFilmKey*> after = KeysOf(FILMKEY_POSITION);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(after[i]->IsEqual(before[i], true)) << i;
    EXPECT_EQ(after[i]->inMethod, before[i]->inMethod);
    EXPECT_EQ(after[i]->outMethod, before[i]->outMethod);
  }
  EXPECT_EQ(Sub(FILMKEY_POSITION)->GetKeys().size(), 3u) << "the rows are built again";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TrackFilesTest, OnlyPositionsAndRotationsAreExportedAndKindsMustMatch) {
  PositionsWithKeys();
  Put(Sub(FILMKEY_ROTATION), 1.0f);
  Export(Sub(FILMKEY_POSITION), "p.track");
  Export(Sub(FILMKEY_ROTATION), "r.track");
  EXPECT_EQ(ReadBytes(Path("r.track")).substr(0, 4), std::string("\x0B\0\0\0", 4));

  // A scale row has nothing to export: no file is chosen, none is written
  // over, and the user is told why.
  WriteBytes(Path("s.track"), "kept");
  Put(Sub(FILMKEY_SCALE), 1.0f);
  const size_t dialogs = headless::FileDialogs().size();
  EXPECT_EQ(LogOf([&] { Run(Zozur::ID_TL_EXPORT, Sub(FILMKEY_SCALE)); }),
            "[CZozurMainCtrl::OnMenuExportTrack] only position and rotation tracks can be exported\r\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Only position and rotation tracks can be exported"}));
  EXPECT_EQ(headless::FileDialogs().size(), dialogs);
  EXPECT_EQ(ReadBytes(Path("s.track")), "kept");
  std::string error;
  EXPECT_EQ(Zozur::ExportTrackFile(Path("s.track"), track, FILMKEY_SCALE, &error),
            Zozur::TrackFileResult::kNotExported);
  EXPECT_EQ(ReadBytes(Path("s.track")), "kept");

  // A position file into the rotation row.
  const size_t rotations = KeysOf(FILMKEY_ROTATION).size();
  Mark();
  Import(Sub(FILMKEY_ROTATION), "p.track");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Track class doesn't match file"}));
  EXPECT_EQ(KeysOf(FILMKEY_ROTATION).size(), rotations);
  EXPECT_FALSE(Rebuilt());

  // A track without keys of the kind: a camera track has no positions.
  CFilmTrack* camera = NewTrack(FILMTRACK_CAMERA);
  Mark();
  const size_t dialogsBefore = headless::FileDialogs().size();
  CTrackCtrl* cameraPositions = ctrl->AddRow(false);
  cameraPositions->SetKind(FILMKEY_POSITION);
  cameraPositions->SetFilmTrack(camera);
  EXPECT_EQ(LogOf([&] { Run(Zozur::ID_TL_EXPORT, cameraPositions); }),
            "[CZozurMainCtrl::OnMenuExportTrack] no proper MKTrack\r\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"This track keeps no keys of this kind: there is nothing to export"}));
  EXPECT_EQ(headless::FileDialogs().size(), dialogsBefore);
  EXPECT_EQ(Zozur::ExportTrackFile(Path("c.track"), camera, FILMKEY_POSITION, &error),
            Zozur::TrackFileResult::kNoKeyTrack);
  EXPECT_FALSE(FileExists(Path("c.track").c_str()));
  EXPECT_EQ(LogOf([&] { Import(cameraPositions, "p.track"); }),
            "[CZozurMainCtrl::OnMenuImportTrack] no proper MKTrack\r\n");
  EXPECT_TRUE(camera->keys.empty());
  EXPECT_FALSE(Rebuilt());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TrackFilesTest, DamagedMissingOrCancelledFilesChangeNothing) {
  const std::vector<CFilmKey*> before = (PositionsWithKeys(), Snapshot(FILMKEY_POSITION));
  Export(Sub(FILMKEY_POSITION), "good.track");
  const std::string good = ReadBytes(Path("good.track"));
  WriteBytes(Path("short.track"), std::string("\x0A\0", 2));
  WriteBytes(Path("body.track"), good.substr(0, 4) + "MKTR" + std::string("\x0A\0\0\0\xFF\0\0\0", 8) +
                                      good.substr(16, 52));
  WriteBytes(Path("huge.track"), good.substr(0, 4) + "MKTR" + std::string("\x0A\0\0\0\xFF\xFF\xFF\x7F", 8));
  WriteBytes(Path("magic.track"), good.substr(0, 4) + "XXXX" + good.substr(8));
  ::mkdir(Path("folder.track").c_str(), 0755);
  WriteBytes(Path("old.track"), "old bytes");
  struct Case {
    bool import;
    const char* name;
    const char* box;  // the message after the path; null: none
    bool rebuilt;
    bool failCommit = false;  // the export's final sync fails
  } cases[] = {
      {true, "short.track", " could not be read (damaged)", false},
      {true, "body.track", " could not be read (damaged)", true},
      {true, "magic.track", " could not be read (damaged)", true},
      {true, "huge.track", " could not be read (damaged)", true},
      {true, "missing.track", " for reading:\nError opening file", false},
      {false, "nofolder/x.track", " for writing : Error opening file", false},
      {false, "folder.track", " for writing : Error opening file", false},
      {false, "old.track", " for writing : Error writing file", false, true},
      {true, "", nullptr, false},
      {false, "", nullptr, false},
  };
  for (const Case& c : cases) {
    Mark();
    headless::FailCommits(c.failCommit);
    if (c.import)
      Import(Sub(FILMKEY_POSITION), c.name);
    else
      Export(Sub(FILMKEY_POSITION), c.name);
    headless::FailCommits(false);
    const std::vector<std::string> boxes = Boxes();
    if (!c.box) {
      EXPECT_TRUE(boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      const bool damaged = std::string(c.box).find("damaged") != std::string::npos;
      EXPECT_EQ(boxes[0].rfind(damaged ? "File " : "Failed to open file ", 0), 0u) << boxes[0];
      EXPECT_NE(boxes[0].find(c.name), std::string::npos) << boxes[0];
      const std::string tail = c.box;
      EXPECT_EQ(boxes[0].substr(boxes[0].size() - std::min(boxes[0].size(), tail.size())), tail) << c.name;
    }
    EXPECT_EQ(Rebuilt(), c.rebuilt) << c.name;
    const std::vector<const CFilmKey*> now = KeysOf(FILMKEY_POSITION);
    ASSERT_EQ(now.size(), before.size()) << c.name;
    for (size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i]->IsEqual(before[i], true)) << c.name << " " << i;
  }
  EXPECT_EQ(ReadBytes(Path("good.track")), good) << "a cancelled export writes nothing";
  EXPECT_EQ(ReadBytes(Path("old.track")), "old bytes");
  // Without a row, or a row without a track, no dialog opens.
  const size_t dialogs = headless::FileDialogs().size();
  Run(Zozur::ID_TL_EXPORT, nullptr);
  Run(Zozur::ID_TL_IMPORT, ctrl->AddRow(false));
  EXPECT_EQ(headless::FileDialogs().size(), dialogs);
}

TEST_F(TrackFilesTest, KeyTimesOutsideTheFilmAreRefusedAndChangeNothing) {
  const std::vector<CFilmKey*> before = (PositionsWithKeys(), Snapshot(FILMKEY_POSITION));
  Export(Sub(FILMKEY_POSITION), "good.track");
  const std::string good = ReadBytes(Path("good.track"));
  // The second key's start (or end) replaced; the film is 10 s long.
  auto withTime = [&](float time, int field) {
    std::string bytes = good;
    uint32_t bits;
    std::memcpy(&bits, &time, 4);
    for (int i = 0; i < 4; ++i) bytes[16 + 52 + 4 * field + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
    return bytes;
  };
  struct Case {
    const char* name;
    float time;
    int field;  // 0 start, 1 end
    const char* reason;
  } cases[] = {
      {"nan.track", std::nanf(""), 0, "Key time nan is outside the film (0 to 10 s)"},
      {"inf.track", INFINITY, 0, "Key time inf is outside the film (0 to 10 s)"},
      {"negative.track", -1.0f, 0, "Key time -1 is outside the film (0 to 10 s)"},
      {"far.track", 1e30f, 0, "Key time 1e+30 is outside the film (0 to 10 s)"},
      {"past.track", 10.5f, 0, "Key time 10.5 is outside the film (0 to 10 s)"},
      {"end.track", 1e30f, 1, "Key time 1e+30 is outside the film (0 to 10 s)"},
  };
  const size_t live = LiveKeys();
  for (const Case& c : cases) {
    WriteBytes(Path(c.name), withTime(c.time, c.field));
    ExpectRefused(c.name, c.reason, before, live);
  }
  // The film's own span, both ends included, is taken: the second key an
  // instant at 10 s (its end there too, so it does not end before it starts).
  std::string edge = withTime(10.0f, 0);
  const float ten = 10.0f;
  std::memcpy(&edge[16 + 52 + 4], &ten, 4);
  WriteBytes(Path("edge.track"), edge);
  Import(Sub(FILMKEY_POSITION), "edge.track");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(KeysOf(FILMKEY_POSITION).back()->time, 10.0f);
}

TEST_F(TrackFilesTest, ImpossibleKeysAreRefusedAndChangeNothing) {
  const std::vector<CFilmKey*> before = (PositionsWithKeys(), Snapshot(FILMKEY_POSITION));
  Export(Sub(FILMKEY_POSITION), "good.track");
  const std::string good = ReadBytes(Path("good.track"));
  ASSERT_EQ(good.size(), 16u + 3u * 52u);  // keys at 1, 3 and 5 s
  // Floats of the file replaced: key, byte offset in the key, value.
  struct Edit {
    int key, offset;
    float value;
  };
  auto edited = [&](std::vector<Edit> edits) {
    std::string bytes = good;
    for (const Edit& e : edits) std::memcpy(&bytes[16 + 52 * e.key + e.offset], &e.value, 4);
    return bytes;
  };
  enum { kStart = 0, kEnd = 4, kValue = 16, kIn = 28, kOut = 40 };
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    const char* reason;
  } cases[] = {
      {"value_nan.track", {{1, kValue, std::nanf("")}}, "Key at 3 s: its value is not a finite number"},
      {"value_inf.track", {{2, kValue + 8, -INFINITY}}, "Key at 5 s: its value is not a finite number"},
      {"in_nan.track", {{0, kIn + 4, std::nanf("")}}, "Key at 1 s: its in point is not a finite number"},
      {"out_inf.track", {{1, kOut, INFINITY}}, "Key at 3 s: its out point is not a finite number"},
      {"same_time.track", {{1, kStart, 1.0f}, {1, kEnd, 1.0f}}, "Two keys at 1 s"},
      {"twins_after_a_span.track", {{0, kEnd, 3.0f}, {2, kStart, 3.0f}, {2, kEnd, 3.0f}}, "Two keys at 3 s"},
      {"overlap.track", {{0, kEnd, 4.0f}}, "Key at 3 s starts before the key at 1 s ends (at 4 s)"},
      {"inside.track", {{0, kEnd, 9.0f}}, "Key at 3 s starts before the key at 1 s ends (at 9 s)"},
      {"backwards.track", {{2, kEnd, 4.5f}}, "Key at 5 s ends before it starts (at 4.5 s)"},
  };
  const size_t live = LiveKeys();
  for (const Case& c : cases) {
    WriteBytes(Path(c.name), edited(c.edits));
    ExpectRefused(c.name, c.reason, before, live);
  }
  // Keys touching end to start, and a key whose end lies past its start,
  // are possible.
  WriteBytes(Path("touching.track"), edited({{0, kEnd, 3.0f}, {2, kEnd, 6.0f}}));
  Import(Sub(FILMKEY_POSITION), "touching.track");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(KeysOf(FILMKEY_POSITION).size(), 3u);
}

TEST_F(TrackFilesTest, ARowWithoutKeysHasNothingToExportAndWritesNoFile) {
  Put(Sub(FILMKEY_SCALE), 1.0f);  // keys of another kind do not count
  for (int kind : {FILMKEY_POSITION, FILMKEY_ROTATION}) {
    SCOPED_TRACE(kind);
    WriteBytes(Path("kept.track"), "kept");
    const size_t dialogs = headless::FileDialogs().size();
    Run(Zozur::ID_TL_EXPORT, Sub(kind));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"This row holds no keys: there is nothing to export"}));
    EXPECT_EQ(headless::FileDialogs().size(), dialogs) << "no file is asked for";
    EXPECT_EQ(ReadBytes(Path("kept.track")), "kept");
    std::string error;
    EXPECT_EQ(Zozur::ExportTrackFile(Path("kept.track"), track, kind, &error), Zozur::TrackFileResult::kNoKeys);
    EXPECT_EQ(ReadBytes(Path("kept.track")), "kept");
  }
  // With a key the row exports.
  Put(Sub(FILMKEY_ROTATION), 2.0f);
  Export(Sub(FILMKEY_ROTATION), "kept.track");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(ReadBytes(Path("kept.track")).size(), 16u + 52u);
}

}  // namespace
}  // namespace testing_zozur
