// Key kinds, the display records and the key-parameter files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/child_run.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/key_params_file.h"

namespace testing_zozur {
namespace {

using Zozur::CZozurMainCtrl;
using Zozur::FilmKeyDisplayParams;

class KeyParamsTest : public MainCtrlTest {
 protected:
  // Records that differ from everything a file holds.
  void Sentinels(FilmKeyDisplayParams* records) {
    for (int kind = 0; kind < 20; ++kind) {
      records[kind].name = "kept";
      records[kind].visible = false;
      records[kind].rectHeight = 7;
      records[kind].normalColor = 1;
      records[kind].highlightColor = 2;
    }
  }
};

// `text` with its `nth` (0 = first) occurrence of `from` replaced by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to, int nth = 0) {
  size_t at = text.find(from);
  while (nth-- > 0 && at != std::string::npos) at = text.find(from, at + 1);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(KeyParamsTest, KindsHaveNamesAndEveryRecordStartsAtTheDefaults) {
  struct Case {
    int kind;
    const char* name;
  } cases[] = {{0, "Camera keys"}, {9, "Sound keys"}, {10, "Position keys"}, {19, "FOV keys"},
               {20, ""},           {21, "No keys"},    {22, ""},              {-1, ""}};
  for (const Case& c : cases) EXPECT_STREQ(CZozurMainCtrl::GetKeyKindName(c.kind), c.name) << c.kind;
  for (int kind = 0; kind < 20; ++kind) {
    const FilmKeyDisplayParams* record = ctrl->GetKeyDisplayParams(kind);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, kKindNames[kind]);
    EXPECT_EQ(record->normalColor, 0x808080u);
    EXPECT_EQ(record->highlightColor, 0xC0C0C0u);
    EXPECT_EQ(record->rectHeight, 15);
    EXPECT_TRUE(record->visible);
  }
  EXPECT_EQ(ctrl->GetKeyDisplayParams(-1), nullptr);
  EXPECT_EQ(ctrl->GetKeyDisplayParams(20), nullptr);
  FilmKeyDisplayParams loose;
  EXPECT_EQ(loose.rectHeight, 15);
  EXPECT_EQ(loose.normalColor, 0x808080u);
}

TEST_F(KeyParamsTest, WrittenFileHasTheGoldenBytesAndReadsBack) {
  ctrl->GetKeyDisplayParams(3)->normalColor = 0x8000FF;  // red 255, green 0, blue 128
  ctrl->GetKeyDisplayParams(5)->visible = false;
  ctrl->GetKeyDisplayParams(5)->rectHeight = 9;
  ctrl->GetKeyDisplayParams(0)->name = "Renamed";  // names come from the kinds
  ASSERT_TRUE(ctrl->WriteKeysParamsFile("out.fkd"));
  std::string golden = DefaultFkd("\r\n");
  golden = Replace(golden, "Normal color (r,g,b) : 128,128,128", "Normal color (r,g,b) : 255,0,128", 3);
  golden = Replace(golden, "Visible : 1", "Visible : 0", 5);
  golden = Replace(golden, "Rect height : 15", "Rect height : 9", 5);
  EXPECT_EQ(ReadBytes("out.fkd"), golden);
  EXPECT_EQ(golden.substr(0, 29 + 17 + 23), "Tavisk film key params file\r\n***************\r\n** Name : Camera keys\r\n");

  FilmKeyDisplayParams back[20];
  Sentinels(back);
  ASSERT_TRUE(ctrl->ReadKeysParamsFile("out.fkd", back));
  for (int kind = 0; kind < 20; ++kind) {
    const FilmKeyDisplayParams& written = *ctrl->GetKeyDisplayParams(kind);
    EXPECT_EQ(back[kind].normalColor, written.normalColor) << kind;
    EXPECT_EQ(back[kind].highlightColor, written.highlightColor) << kind;
    EXPECT_EQ(back[kind].rectHeight, written.rectHeight) << kind;
    EXPECT_EQ(back[kind].visible, written.visible) << kind;
    EXPECT_EQ(back[kind].name, "kept");
  }
  EXPECT_EQ(back[3].normalColor, 0x8000FFu);

  EXPECT_FALSE(ctrl->WriteKeysParamsFile(""));
  EXPECT_FALSE(ctrl->WriteKeysParamsFile(nullptr));
  EXPECT_FALSE(ctrl->WriteKeysParamsFile("missing-folder/out.fkd"));
}

TEST_F(KeyParamsTest, ReadingStopsAtTheFirstLineThatDoesNotMatch) {
  const std::string good = DefaultFkd();
  std::string nineteen = good.substr(0, good.rfind("** Name : FOV keys"));
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    int firstOld;  // records from here keep the sentinels (visible aside)
  } cases[] = {
      {"CR LF", DefaultFkd("\r\n"), true, 20},
      {"LF only", good, true, 20},
      {"no blanks", Replace(good, "Visible : 1", "Visible:1"), true, 20},
      {"runs of blanks", Replace(good, "Visible : 1", "Visible   :   1"), true, 20},
      {"tabs and signs", Replace(good, "Rect height : 15", "Rect height\t:\t+15"), true, 20},
      {"other name", Replace(good, "** Name : Camera keys", "** Name : Foo"), true, 20},
      {"text after the records", good + "more\n", true, 20},
      {"19 records", nineteen, false, 19},
      {"no height in record 4", Replace(good, "Rect height : 15\n", "", 4), false, 4},
      {"0xFF in the header", Replace(good, "film key", std::string("film\xFFkey")), false, 0},
      {"number past int", Replace(good, "Rect height : 15", "Rect height : 99999999999"), false, 0},
      {"number past int, negative", Replace(good, "Rect height : 15", "Rect height : -2147483649"), false, 0},
      {"two colour numbers", Replace(good, "128,128,128", "128,128", 2), false, 2},
      {"no number", Replace(good, "Visible : 1", "Visible : one"), false, 0},
      {"empty file", "", false, 0},
  };
  for (const Case& c : cases) {
    WriteBytes("in.fkd", c.text);
    FilmKeyDisplayParams records[20];
    Sentinels(records);
    EXPECT_EQ(ctrl->ReadKeysParamsFile("in.fkd", records), c.ok) << c.name;
    for (int kind = 0; kind < 20; ++kind) {
      EXPECT_EQ(records[kind].name, "kept") << c.name;
      if (!c.ok && kind == c.firstOld) continue;  // the record the reading stopped in
      EXPECT_EQ(records[kind].rectHeight, kind < c.firstOld ? 15 : 7) << c.name << " " << kind;
      EXPECT_EQ(records[kind].normalColor, kind < c.firstOld ? 0x808080u : 1u) << c.name << " " << kind;
    }
    if (!c.ok && c.firstOld == 4) {
      EXPECT_TRUE(records[4].visible) << "the visible flag read before the failure";
    }
  }

  struct Value {
    const char* name;
    std::string text;
    int kind;
    int visible, height;
    unsigned normal;
  } values[] = {
      {"low bytes of the colour", Replace(good, "128,128,128", "300,0,0"), 0, 1, 15, 44},
      {"visible 2", Replace(good, "Visible : 1", "Visible : 2"), 0, 0, 15, 0x808080},
      {"negative height kept", Replace(good, "Rect height : 15", "Rect height : -3", 2), 2, 1, -3, 0x808080},
      {"int minimum", Replace(good, "Rect height : 15", "Rect height : -2147483648"), 0, 1, -2147483647 - 1,
       0x808080},
      {"blue and green", Replace(good, "128,128,128", "1, 2,\t3", 19), 19, 1, 15, 0x030201},
  };
  for (const Value& v : values) {
    WriteBytes("in.fkd", v.text);
    FilmKeyDisplayParams records[20];
    Sentinels(records);
    EXPECT_TRUE(ctrl->ReadKeysParamsFile("in.fkd", records)) << v.name;
    EXPECT_EQ(records[v.kind].visible, v.visible == 1) << v.name;
    EXPECT_EQ(records[v.kind].rectHeight, v.height) << v.name;
    EXPECT_EQ(records[v.kind].normalColor, v.normal) << v.name;
  }

  FilmKeyDisplayParams records[20];
  EXPECT_FALSE(ctrl->ReadKeysParamsFile("", records));
  EXPECT_FALSE(ctrl->ReadKeysParamsFile(nullptr, records));
  EXPECT_FALSE(ctrl->ReadKeysParamsFile("missing.fkd", records));
  EXPECT_FALSE(ctrl->ReadKeysParamsFile("in.fkd", nullptr));
}

TEST_F(KeyParamsTest, AMissingOrDamagedDefaultFileGivesTheMessageAndTheDefaults) {
  expectBoxes = true;
  struct Case {
    const char* name;
    bool present;
    std::string text;
    size_t boxes;
  } cases[] = {
      {"missing", false, "", 1},
      {"damaged", true, Replace(DefaultFkd(), "Visible : 1", "Visible = 1", 6), 1},
      {"good, other values", true, Replace(DefaultFkd(), "Rect height : 15", "Rect height : 12", 6), 0},
  };
  for (const Case& c : cases) {
    headless::ClearMessageBoxes();
    std::remove("editor/DefaultKeysParams.fkd");
    if (c.present) WriteBytes("editor/DefaultKeysParams.fkd", c.text);
    FilmKeyDisplayParams records[20];
    for (FilmKeyDisplayParams& r : records) r.rectHeight = 3;
    ctrl->LoadDefaultKeysParams(records);
    ASSERT_EQ(headless::MessageBoxes().size(), c.boxes) << c.name;
    if (c.boxes) {
      EXPECT_EQ(headless::MessageBoxes()[0].text, "File DefaultKeysParams.fkd is corrupt or was deleted");
    }
    for (int kind = 0; kind < 20; ++kind) {
      EXPECT_EQ(records[kind].name, kKindNames[kind]) << c.name;
      EXPECT_EQ(records[kind].rectHeight, !c.boxes && kind == 6 ? 12 : 15) << c.name << " " << kind;
    }
  }
  // Without an editor the load fails the same way.
  headless::ClearMessageBoxes();
  WriteBytes("editor/DefaultKeysParams.fkd", DefaultFkd());
  plugin().DropHostPointers();
  Zozur::CZozurMainCtrl alone;
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(alone.GetKeyDisplayParams(4)->name, "FX trace keys");
  EXPECT_EQ(alone.GetKeyDisplayParams(4)->rectHeight, 15);
  Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene());
}

// The editor data the test editor ships holds exactly the defaults, and a
// new user's first session (the panel and its timeline in the runner) shows
// no message about it.
TEST_F(KeyParamsTest, TheShippedDefaultFileHoldsTheDefaults) {
  EXPECT_EQ(ReadBytes(editorhost::ShippedEditorData() + "DefaultKeysParams.fkd"), DefaultFkd("\r\n"));
  std::filesystem::create_directories("runner");
  testkit::WriteFile("runner/run.script", "start\ncommand Zozur 1\n");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "run.script", ZOZUR_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  EXPECT_NE(run.out.find("IEditorApp::GetEditorDataPath(DefaultKeysParams.fkd)"), std::string::npos);
  EXPECT_EQ(run.err.find("DefaultKeysParams.fkd"), std::string::npos) << run.Report();
}

}  // namespace
}  // namespace testing_zozur
