// Undo and redo of key edits: the five actions, the linear history and the
// keys and rows that go away while actions still name them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/tests/timeline_fakes.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace {

using testing_zozur::FakeMainCtrl;
using namespace Zozur;

class UndoTest : public testing_zozur::TimelineTest {
 protected:
  template <typename Action>
  Action* Record(FakeMainCtrl& main, int kind, CTrackKey* key, CTrackCtrl* row) {
    auto* action = dynamic_cast<Action*>(main.undo.CreateAction(kind));
    EXPECT_NE(action, nullptr);
    action->SetKey(key);
    action->SetTrackCtrl(row);
    main.undo.AddAction(action);
    return action;
  }
};

// An action that tells what became of it.
struct LoggedAction : CZozurUndoAction {
  LoggedAction(std::vector<std::string>* log, const char* name) : log(log), name(name) {}
  ~LoggedAction() override { log->push_back(name + " destroyed"); }
  bool Undo() override {
    log->push_back(name + " undone");
    return true;
  }
  bool Redo() override {
    log->push_back(name + " redone");
    return true;
  }
  std::vector<std::string>* log;
  std::string name;
};

TEST_F(UndoTest, CreateActionKinds) {
  FakeMainCtrl main;
  const struct {
    int kind;
    bool ownsKey;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    CZozurUndoAction* action = main.undo.CreateAction(c.kind);
    auto* one = dynamic_cast<CFUAOneKey*>(action);
    ASSERT_NE(one, nullptr) << c.kind;
    EXPECT_EQ(one->GetKind(), c.kind);
    EXPECT_EQ(one->OwnsKey(), c.ownsKey) << c.kind;
    EXPECT_EQ(one->GetKey(), nullptr);
    EXPECT_EQ(one->GetTrackCtrl(), nullptr);
    delete action;
  }
  const std::unique_ptr<CZozurUndoAction> add(main.undo.CreateAction(0));
  EXPECT_NE(dynamic_cast<CFUAAddKey*>(add.get()), nullptr);
  EXPECT_EQ(main.undo.CreateAction(5), nullptr);
  EXPECT_EQ(main.undo.CreateAction(-1), nullptr);
  EXPECT_FALSE(main.undo.AddAction(nullptr));
}

TEST_F(UndoTest, LinearHistory) {
  std::vector<std::string> log;
  {
    FakeMainCtrl main;
    for (const char* name : {"A", "B", "C"}) main.undo.AddAction(new LoggedAction(&log, name));
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_TRUE(main.undo.Redo());
    EXPECT_EQ(main.undo.GetIndex(), 1);
    main.undo.AddAction(new LoggedAction(&log, "D"));
    EXPECT_FALSE(main.undo.Redo());
    EXPECT_EQ(main.undo.GetIndex(), 2);
    main.undo.Reset();
    EXPECT_EQ(main.undo.GetIndex(), -1);
    EXPECT_TRUE(main.undo.Actions().empty());
    EXPECT_FALSE(main.undo.Undo());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"C undone", "B undone", "B redone", "C destroyed", "D destroyed",
                                           "B destroyed", "A destroyed"}));
}

TEST_F(UndoTest, ChangeSizeSwapsTimesAndDurations) {
  FakeMainCtrl main;
  CTrackCtrl row(&main, track, 0, 20);
  MakeSubRow(row, FILMKEY_ANIMATION);
  CTrackCtrl positions(&main, track, 0, 20);
  MakeSubRow(positions, FILMKEY_POSITION);
  // A timed key dragged from (2.0, 3 s) to (4.0, 1 s).
  auto* timed = static_cast<CTimedTrackKey*>(Put(row, main, FILMKEY_ANIMATION, 2.0f));
  timed->SetDuration(3.0f, false);
  auto* size = Record<CFUAChangeSize>(main, FUA_CHANGE_SIZE, timed, &row);
  size->storedStart = 2.0f;
  size->storedEnd = 5.0f;
  timed->SetTime(4.0f, false);
  timed->SetDuration(1.0f, false);
  const struct {
    bool undo;
    float time, duration;
  } steps[] = {{true, 2.0f, 3.0f}, {false, 4.0f, 1.0f}};
  for (const auto& step : steps) {
    EXPECT_TRUE(step.undo ? main.undo.Undo() : main.undo.Redo());
    EXPECT_FLOAT_EQ(timed->GetTime(), step.time);
    EXPECT_FLOAT_EQ(timed->GetDuration(), step.duration);
    EXPECT_FLOAT_EQ(timed->GetEngineKey()->time, step.time);
    EXPECT_FLOAT_EQ(timed->GetEngineKey()->endTime, step.time + step.duration);
  }
  // An instant key: only the time swaps.
  CTrackKey* instant = Put(positions, main, FILMKEY_POSITION, 6.0f);
  auto* move = Record<CFUAChangeSize>(main, FUA_CHANGE_SIZE, instant, &positions);
  move->storedStart = 1.0f;
  move->storedEnd = 1.0f;
  EXPECT_TRUE(main.undo.Undo());
  EXPECT_FLOAT_EQ(instant->GetTime(), 1.0f);
  EXPECT_FLOAT_EQ(instant->GetEngineKey()->time, 1.0f);
  EXPECT_FLOAT_EQ(move->storedStart, 6.0f);
  EXPECT_GE(row.Invalidations() + positions.Invalidations(), 3);
}

TEST_F(UndoTest, ChangeAttribsSwapsTheDataNotTheKeys) {
  FakeMainCtrl main;
  CTrackCtrl row(&main, track, 0, 20);
  MakeSubRow(row, FILMKEY_SOUND);
  CTrackKey* key = Put(row, main, FILMKEY_SOUND, 1.0f);
  CFilmKey* engine = key->GetEngineKey();
  engine->soundFile = "new.wav";
  auto* attributes = Record<CFUAChangeAttribs>(main, FUA_CHANGE_ATTRIBS, key, &row);
  attributes->storedAttributes = films().factory.CreateKey(FILMKEY_SOUND);
  attributes->storedAttributes->soundFile = "old.wav";
  const size_t live = Live();
  const char* expected[] = {"old.wav", "new.wav"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(i == 0 ? main.undo.Undo() : main.undo.Redo());
    EXPECT_EQ(key->GetEngineKey(), engine);  // the visual keeps its engine key
    EXPECT_EQ(engine->soundFile, expected[i]);
    EXPECT_EQ(attributes->storedAttributes->soundFile, expected[1 - i]);
    EXPECT_EQ(Live(), live);  // one stored attribute object
    EXPECT_FLOAT_EQ(engine->time, 1.0f);  // times are not swapped
  }
  main.undo.Reset();
  EXPECT_EQ(Live(), live - 1);  // the stored attributes went with the action
}

TEST_F(UndoTest, AddAndDeleteTakeKeysOutAndPutCopiesBack) {
  {
    FakeMainCtrl main;
    CTrackCtrl row(&main, track, 0, 20);
    MakeSubRow(row, FILMKEY_POSITION);
    // A recorded add: undo takes the key out, redo puts a copy back.
    CTrackKey* added = main.CreateKeyVisual(FILMKEY_POSITION);
    added->SetTime(3.0f, false);
    ASSERT_TRUE(row.AddKey(added, true, false, false));
    ASSERT_EQ(main.undo.Actions().size(), 1u);
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_TRUE(row.GetKeys().empty());
    EXPECT_TRUE(track->keys.empty());
    EXPECT_TRUE(main.undo.Redo());
    ASSERT_EQ(row.GetKeys().size(), 1u);
    EXPECT_NE(row.GetKeys()[0], added);
    EXPECT_FLOAT_EQ(row.GetKeys()[0]->GetTime(), 3.0f);
    // Undo when the row holds no equal key: nothing changes, true.
    row.GetKeys()[0]->SetTime(4.0f, false);
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_EQ(row.GetKeys().size(), 1u);
    main.undo.Reset();

    // A recorded deletion: undo puts a copy back, redo takes it out again.
    CTrackKey* doomed = row.GetKeys()[0];
    row.DeleteKey(doomed, true, true, false);
    EXPECT_TRUE(row.GetKeys().empty());
    EXPECT_TRUE(main.undo.Undo());
    ASSERT_EQ(row.GetKeys().size(), 1u);
    EXPECT_FLOAT_EQ(row.GetKeys()[0]->GetTime(), 4.0f);
    EXPECT_EQ(track->keys.size(), 1u);
    EXPECT_TRUE(main.undo.Redo());
    EXPECT_TRUE(row.GetKeys().empty());
    EXPECT_TRUE(track->keys.empty());

    // No visual for the kind: add and delete still give true, a clone false.
    main.noVisualKind = FILMKEY_POSITION;
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_TRUE(row.GetKeys().empty());
    auto* clone = new CNullTimeTrackKey;
    clone->SetEngineKey(films().factory.CreateKey(FILMKEY_POSITION), false);
    auto* cloned = Record<CFUACloneKey>(main, FUA_CLONE_KEY, clone, &row);
    EXPECT_FALSE(main.undo.Undo());  // nothing equal in the row
    EXPECT_FALSE(cloned->Redo());
  }
  // Every key the history held is gone with it.
  EXPECT_EQ(Live(), startKeys);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(UndoTest, ActionsOfGoneKeysAndRowsAreInert) {
  {
    FakeMainCtrl main;
    CTrackCtrl row(&main, track, 0, 20);
    MakeSubRow(row, FILMKEY_ANIMATION);
    CTrackCtrl positions(&main, track, 0, 20);
    MakeSubRow(positions, FILMKEY_POSITION);
    // Change the size of K, delete K (recorded), undo (a copy comes back),
    // a new action (the deletion leaves the history with K), undo twice.
    auto* k = static_cast<CTimedTrackKey*>(Put(row, main, FILMKEY_ANIMATION, 2.0f));
    auto* size = Record<CFUAChangeSize>(main, FUA_CHANGE_SIZE, k, &row);
    size->storedStart = 1.0f;
    size->storedEnd = 3.0f;
    row.DeleteKey(k, true, true, false);
    EXPECT_TRUE(main.undo.Undo());
    CTrackKey* other = Put(positions, main, FILMKEY_POSITION, 8.0f);
    Record<CFUAChangeSize>(main, FUA_CHANGE_SIZE, other, &positions)->storedStart = 7.0f;
    EXPECT_EQ(main.undo.Actions().size(), 2u);
    EXPECT_TRUE(size->IsInert());
    EXPECT_TRUE(main.undo.Undo());
    EXPECT_FALSE(main.undo.Undo());  // K is gone: nothing is touched
    // A row destroyed for good: its actions give false.
    CTrackCtrl* doomed = new CTrackCtrl(&main, track, 0, 20);
    MakeSubRow(*doomed, FILMKEY_POSITION);
    CTrackKey* key = Put(*doomed, main, FILMKEY_POSITION, 5.0f);
    auto* move = Record<CFUAChangeSize>(main, FUA_CHANGE_SIZE, key, doomed);
    move->storedStart = 6.0f;
    main.undo.ForgetRow(doomed);
    delete doomed;
    EXPECT_FALSE(main.undo.Undo());
    EXPECT_FALSE(main.undo.Redo());
    // A key destroyed for good: the same.
    CTrackKey* gone = Put(positions, main, FILMKEY_POSITION, 9.0f);
    Record<CFUAChangeSize>(main, FUA_CHANGE_SIZE, gone, &positions);
    main.undo.ForgetKey(gone);
    positions.DeleteKey(gone, true, false, true);
    EXPECT_FALSE(main.undo.Undo());
  }
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
