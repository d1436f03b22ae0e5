// The key attributes window over the timeline fixture: a current film of
// 20 s with its level track and an actor track, the timeline reached
// through the scenario link, and keys put into the rows of their tracks.
#pragma once

#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace testing_zozur {

class KeyAttributesTest : public MainCtrlTest {
 protected:
  void SetUp() override {
    MainCtrlTest::SetUp();
    scenario.mainCtrl = ctrl.get();
    plugin().SetScenarioLink(&scenario);
    film = NewFilm(20);
    level = LevelTrackOf(film);
    actor = scene().AddSceneObject("Hero", "Model", editorhost::KIND_MODEL);
    actorTrack = film->CreateActorTrack();
    actorTrack->SetActor(actor, false);
    ASSERT_TRUE(film->AddTrack(actorTrack));
    dialog = static_cast<Zozur::CFilmKeyAttributesDlg*>(plugin().GetKeyAttributesDlg());
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
  }
  void TearDown() override {
    dialog = nullptr;
    plugin().SetKeyAttributesLink(nullptr);
    MainCtrlTest::TearDown();
  }

  // The sub-row of `kind` under the head row of `track`, made on first use.
  Zozur::CTrackCtrl* RowOf(CFilmTrack* track, int kind) {
    Zozur::CTrackCtrl* head = nullptr;
    for (Zozur::CTrackCtrl* row : ctrl->AllRows())
      if (row->GetFilmTrack() == track && !row->GetParentRow() && row->GetKind() == FILMKEY_NONE) head = row;
    if (!head) {
      head = ctrl->AddRow(false);
      head->SetFilmTrack(track);
    }
    if (Zozur::CTrackCtrl* sub = head->FindChildRow(kind, -2)) return sub;
    Zozur::CTrackCtrl* sub = ctrl->AddRow(false);
    sub->SetKind(kind);
    EXPECT_TRUE(head->AddChildRow(sub, true));
    return sub;
  }
  // A new key of `kind` at `time` in its row of `track`; the window does
  // not see it selected.
  Zozur::CTrackKey* Put(CFilmTrack* track, int kind, float time) {
    Zozur::CTrackKey* key = ctrl->CreateKeyVisual(kind);
    key->SetTime(time, false);
    const bool shown = dialog->IsVisible();
    dialog->Hide();
    EXPECT_TRUE(RowOf(track, kind)->AddKey(key, false, false, true));
    if (shown) dialog->Show(SW_SHOW);
    return key;
  }
  // The key opened in the window, as a double click opens it.
  CFilmKey* Open(Zozur::CTrackKey* key) {
    key->Edit();
    return key->GetEngineKey();
  }
  // The names the list shows, in order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    Zozur::CAttrPropCtrl& list = dialog->GetList();
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.RowAt(i)->member->GetName());
    return names;
  }
  CMember* Row(const char* name, const char* heading) { return dialog->FindMember(name, heading); }
  std::string Text(const char* name, const char* heading) {
    std::string text;
    if (CMember* member = Row(name, heading)) {
      if (member->GetEnumKind() == 1)
        member->GetEnumText(text);
      else
        member->GetValue().GetText(text);
    }
    return text;
  }
  // Writes a value as the row's text parse would.
  void Set(const char* name, const char* heading, const char* text) {
    CMember* member = Row(name, heading);
    ASSERT_NE(member, nullptr) << name;
    member->GetValue().SetFromText(text);
  }

  FakeScenario scenario;
  IEngineFilm* film = nullptr;
  CFilmTrack* level = nullptr;
  CFilmTrack* actorTrack = nullptr;
  editorhost::SceneObject* actor = nullptr;
  Zozur::CFilmKeyAttributesDlg* dialog = nullptr;
};

}  // namespace testing_zozur
