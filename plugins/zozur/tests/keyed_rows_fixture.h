// The timeline with a current film of 10 s, a head row for its level track
// and one for an actor track, and keys put into their sub-rows by hand.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host/film.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/track_key.h"

namespace testing_zozur {

class KeyedRowsTest : public MainCtrlTest {
 protected:
  void SetUp() override {
    MainCtrlTest::SetUp();
    film = NewFilm(10);
    ASSERT_NE(film, nullptr);
    actor = film->CreateActorTrack();
    ASSERT_TRUE(film->AddTrack(actor));
    level = Head(LevelTrackOf(film));
    head = Head(actor);
  }
  Zozur::CTrackCtrl* Head(CFilmTrack* track) {
    Zozur::CTrackCtrl* row = ctrl->AddRow(false);
    EXPECT_NE(row, nullptr);
    if (row) row->SetFilmTrack(track);
    return row;
  }
  // The sub-row of the kind under `parent`, made when missing (camera rows
  // make a new lane each time).
  Zozur::CTrackCtrl* Sub(Zozur::CTrackCtrl* parent, int kind) {
    if (kind != FILMKEY_CAMERA)
      if (Zozur::CTrackCtrl* sub = parent->FindChildRow(kind, -2)) return sub;
    Zozur::CTrackCtrl* sub = ctrl->AddRow(false);
    sub->SetKind(kind);
    EXPECT_TRUE(parent->AddChildRow(sub, false));
    return sub;
  }
  // A key in `row` from start to end (an instant for kinds 10-19), in the
  // film track, not recorded for undo.
  Zozur::CTrackKey* Put(Zozur::CTrackCtrl* row, float start, float end = 0.0f) {
    Zozur::CTrackKey* key = ctrl->CreateKeyVisual(row->GetKind());
    EXPECT_NE(key, nullptr);
    if (auto* timed = dynamic_cast<Zozur::CTimedTrackKey*>(key)) timed->SetDuration(end - start, false);
    key->SetTime(start, false);
    // A camera row takes the keys of its own lane.
    if (row->GetKind() == FILMKEY_CAMERA) key->GetEngineKey()->lane = row->GetCameraIndex();
    EXPECT_TRUE(row->AddKey(key, false, false, true));
    return key;
  }
  // "start" for an instant, else "start..end", of the engine key.
  static std::string Span(const CFilmKey* key) {
    char text[64];
    if (key->flags & FILMKEY_FLAG_NO_DURATION)
      std::snprintf(text, sizeof text, "%g", key->time);
    else
      std::snprintf(text, sizeof text, "%g..%g", key->time, key->endTime);
    return text;
  }
  static std::string Span(const Zozur::CTrackKey* key) { return Span(key->GetEngineKey()); }

  IEngineFilm* film = nullptr;
  CFilmTrack* actor = nullptr;
  Zozur::CTrackCtrl* level = nullptr;
  Zozur::CTrackCtrl* head = nullptr;
};

}  // namespace testing_zozur
