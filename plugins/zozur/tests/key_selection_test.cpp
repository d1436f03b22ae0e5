// The key selection and the key duplicator.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/film.h"
#include "plugins/zozur/tests/timeline_fakes.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace {

using testing_zozur::FakeMainCtrl;
using namespace Zozur;

using DuplicatorTest = testing_zozur::TimelineTest;

TEST_F(DuplicatorTest, SelectionFollowsTheSelectedFlags) {
  FakeMainCtrl main;
  CNullTimeTrackKey a, b;
  CKeySelection& selection = main.selection;
  selection.SetSelected(&a, true);
  selection.SetSelected(&a, true);
  selection.SetSelected(nullptr, true);
  EXPECT_EQ(selection.GetCount(), 1);
  EXPECT_TRUE(a.IsSelected());
  EXPECT_EQ(a.state, 1);
  selection.SetSelected(&b, true);
  EXPECT_EQ(selection.GetFirst(), &a);
  selection.SetSelected(&a, false);
  EXPECT_EQ(selection.GetFirst(), &b);
  EXPECT_FALSE(a.IsSelected());
  selection.SelectOnly(&a);
  EXPECT_EQ(selection.GetCount(), 1);
  EXPECT_FALSE(b.IsSelected());
  selection.SelectOnly(nullptr);
  EXPECT_EQ(selection.GetCount(), 0);
  EXPECT_FALSE(a.IsSelected());
  selection.SetSelected(&a, true);
  selection.SetSelected(&b, true);
  selection.Clear();
  EXPECT_EQ(selection.GetCount(), 0);
  EXPECT_FALSE(a.IsSelected() || b.IsSelected());
  EXPECT_EQ(a.state, 0);
}

TEST_F(DuplicatorTest, NewKeysAtThePasteTime) {
  const size_t start = startKeys;
  {
    FakeMainCtrl main;
    main.axisEnd = 10.0f;
    CTrackCtrl row(&main, track, 0, 10);
    MakeSubRow(row, FILMKEY_SOUND);
    CTrackKey* source = Put(row, main, FILMKEY_SOUND, 2.0f);
    static_cast<CTimedTrackKey*>(source)->SetDuration(1.5f, false);
    source->GetEngineKey()->soundFile = "a.wav";
    CFilmKeyDuplicator duplicator(&main);
    EXPECT_FALSE(duplicator.Paste(nullptr));  // no source
    EXPECT_FALSE(duplicator.SetSource(nullptr, &row, true));
    EXPECT_FALSE(duplicator.SetSource(source, nullptr, true));
    // Attribute mode refuses a paste without a target.
    ASSERT_TRUE(duplicator.SetSource(source, &row, false));
    EXPECT_FLOAT_EQ(duplicator.GetPasteTime(), 2.0f);
    EXPECT_FALSE(duplicator.Paste(nullptr));
    // New-key mode: at the axis end refused, at its begin a copy.
    ASSERT_TRUE(duplicator.SetSource(source, &row, true));
    duplicator.SetPasteTime(10.0f);
    const size_t before = Live();
    EXPECT_FALSE(duplicator.Paste(nullptr));
    EXPECT_EQ(Live(), before);
    duplicator.SetPasteTime(0.0f);
    EXPECT_TRUE(duplicator.Paste(nullptr));
    ASSERT_EQ(row.GetKeys().size(), 2u);
    CTrackKey* copy = row.GetKeys()[1];
    EXPECT_FLOAT_EQ(copy->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(copy->GetDuration(), 1.5f);
    EXPECT_EQ(copy->GetEngineKey()->soundFile, "a.wav");
    EXPECT_EQ(copy->GetEngineKey()->track, track);
    ASSERT_EQ(main.undo.Actions().size(), 1u);
    auto* clone = dynamic_cast<CFUACloneKey*>(main.undo.Actions()[0]);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetKey(), copy);  // a separate copy
    EXPECT_EQ(duplicator.GetSourceKey(), nullptr);
    EXPECT_FLOAT_EQ(duplicator.GetPasteTime(), -1.0f);
    EXPECT_FALSE(duplicator.Paste(nullptr));  // the source is used up
    // The clone's undo takes the pasted key away, its redo brings one back.
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_EQ(row.GetKeys().size(), 1u);
    EXPECT_TRUE(main.undo.Redo());
    EXPECT_EQ(row.GetKeys().size(), 2u);
  }
  // Only the two keys in the film's track are left; the history's copies went with it.
  EXPECT_EQ(Live(), start + 2);
  EXPECT_EQ(track->keys.size(), 2u);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(DuplicatorTest, RefusedPastesLeaveNoKeys) {
  FakeMainCtrl main;
  // A row whose time range ends before the paste time refuses the key.
  CTrackCtrl row(&main, track, 0, 3);
  MakeSubRow(row, FILMKEY_POSITION);
  CTrackKey* source = Put(row, main, FILMKEY_POSITION, 1.0f);
  CFilmKeyDuplicator duplicator(&main);
  ASSERT_TRUE(duplicator.SetSource(source, &row, true));
  duplicator.SetPasteTime(5.0f);
  const size_t before = Live();
  EXPECT_FALSE(duplicator.Paste(nullptr));
  EXPECT_EQ(Live(), before);
  EXPECT_EQ(row.GetKeys().size(), 1u);
  EXPECT_TRUE(main.undo.Actions().empty());
  // A film track that refuses the kind: the engine key goes too.
  CTrackCtrl levelRow(&main, level, 0, 20);
  MakeSubRow(levelRow, FILMKEY_CAMERA);
  CTrackKey* camera = main.CreateKeyVisual(FILMKEY_CAMERA);
  ASSERT_TRUE(levelRow.AddKey(camera, false, false, true));
  CTrackCtrl actorCameras(&main, track, 0, 3);
  MakeSubRow(actorCameras, FILMKEY_CAMERA);
  ASSERT_TRUE(duplicator.SetSource(camera, &actorCameras, true));  // a camera row of the object track
  duplicator.SetPasteTime(1.0f);
  host->failures.clear();
  EXPECT_FALSE(duplicator.Paste(nullptr));
  EXPECT_EQ(Live(), before + 1);
  host->failures.clear();  // the track's own refusal
}

TEST_F(DuplicatorTest, AttributesOntoSeveralKeysAndCameraPriority) {
  FakeMainCtrl main;
  CTrackCtrl row(&main, track, 0, 20);
  MakeSubRow(row, FILMKEY_SOUND);
  CTrackKey* source = Put(row, main, FILMKEY_SOUND, 1.0f);
  source->GetEngineKey()->soundFile = "src.wav";
  CTrackKey* first = Put(row, main, FILMKEY_SOUND, 5.0f);
  CTrackKey* second = Put(row, main, FILMKEY_SOUND, 9.0f);
  first->GetEngineKey()->soundFile = "first.wav";
  CFilmKeyDuplicator duplicator(&main);
  ASSERT_TRUE(duplicator.SetSource(source, &row, false));
  const size_t before = Live();
  EXPECT_TRUE(duplicator.Paste(first));
  EXPECT_TRUE(duplicator.Paste(second));
  EXPECT_EQ(first->GetEngineKey()->soundFile, "src.wav");
  EXPECT_EQ(second->GetEngineKey()->soundFile, "src.wav");
  EXPECT_FLOAT_EQ(first->GetEngineKey()->time, 5.0f);  // times stay
  EXPECT_EQ(duplicator.GetSourceKey(), source);
  EXPECT_EQ(Live(), before + 2);  // one kept copy per paste
  ASSERT_EQ(main.undo.Actions().size(), 2u);
  EXPECT_TRUE(main.undo.Undo());
  EXPECT_TRUE(main.undo.Undo());
  EXPECT_EQ(first->GetEngineKey()->soundFile, "first.wav");

  // A camera key keeps the source's priority.
  CTrackCtrl levelRow(&main, level, 0, 20);
  MakeSubRow(levelRow, FILMKEY_CAMERA);
  CTrackKey* camera = Put(levelRow, main, FILMKEY_CAMERA, 0.0f);
  camera->GetEngineKey()->priority = 7;
  ASSERT_TRUE(duplicator.SetSource(camera, &levelRow, true));
  duplicator.SetPasteTime(6.0f);
  ASSERT_TRUE(duplicator.Paste(nullptr));
  ASSERT_EQ(levelRow.GetKeys().size(), 2u);
  EXPECT_EQ(levelRow.GetKeys()[1]->GetEngineKey()->priority, 7);
  // Forgetting the source row forgets the source.
  ASSERT_TRUE(duplicator.SetSource(camera, &levelRow, false));
  duplicator.ForgetRow(&levelRow);
  EXPECT_EQ(duplicator.GetSourceKey(), nullptr);
  EXPECT_EQ(duplicator.GetSourceRow(), nullptr);
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
