// A main timeline control for the timeline's parts: key visuals made as
// the key visual factory makes them, the time axis, the undo manager and
// the key selection.
#pragma once

#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace testing_zozur {

class FakeMainCtrl : public Zozur::IMainCtrlLink {
 public:
  // Kinds 0-9 a timed key of 5 s, 10-19 an instant key; `noVisualKind`
  // gets none.
  Zozur::CTrackKey* CreateKeyVisual(int kind) override {
    if (kind == noVisualKind) return nullptr;
    return Zozur::MakeKeyVisual(Zozur::Plugin().GetKeyFactory(), kind);
  }
  float GetTimeAxisBegin() override { return axisBegin; }
  float GetTimeAxisEnd() override { return axisEnd; }
  Zozur::CZozurUndoMgr* GetUndoMgr() override { return &undo; }
  Zozur::CKeySelection* GetKeySelection() override { return &selection; }
  int GetNameColumnWidth() const override { return 150; }
  Zozur::CFilmKeyDuplicator* GetDuplicator() override { return duplicator; }
  Zozur::FilmKeyDisplayParams* GetKeyDisplayParams(int kind) override {
    return kind >= 0 && kind < 20 ? &records[kind] : nullptr;
  }
  void SetHoverKey(Zozur::CTrackKey* key) override { hoverKey = key; }
  void ForgetKey(const Zozur::CTrackKey* key) override {
    if (hoverKey == key) hoverKey = nullptr;
  }

  int noVisualKind = -1;
  float axisBegin = 0.0f;
  float axisEnd = 10.0f;
  Zozur::CZozurUndoMgr undo{this};
  Zozur::CKeySelection selection;
  Zozur::CFilmKeyDuplicator* duplicator = nullptr;
  Zozur::FilmKeyDisplayParams records[20];
  Zozur::CTrackKey* hoverKey = nullptr;
};

// A current film with an actor track, for rows of keys.
class TimelineTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    film = NewFilm(20);
    track = film->CreateActorTrack();
    ASSERT_TRUE(film->AddTrack(track));
    level = LevelTrackOf(film);
    startKeys = Live();
  }
  size_t Live() { return films().factory.liveKeys.size(); }
  // A sub-row of the kind without a window, named as a head row names its
  // sub-rows (camera rows on lane 0); keys of other kinds pass it by.
  static void MakeSubRow(Zozur::CTrackCtrl& row, int kind) {
    row.SetKind(kind);
    row.SetName(Zozur::KeyKindName(kind));
    if (kind == FILMKEY_CAMERA) row.SetCameraIndex(0);
  }
  // A key of the kind at `time` put into the row without a record.
  Zozur::CTrackKey* Put(Zozur::CTrackCtrl& row, FakeMainCtrl& main, int kind, float time) {
    Zozur::CTrackKey* key = main.CreateKeyVisual(kind);
    key->SetTime(time, false);
    EXPECT_TRUE(row.AddKey(key, false, false, true));
    return key;
  }
  IEngineFilm* film = nullptr;
  CFilmTrack* track = nullptr;
  CFilmTrack* level = nullptr;
  size_t startKeys = 0;
};

}  // namespace testing_zozur
