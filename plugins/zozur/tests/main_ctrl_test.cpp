// The timeline control: creation and layout, the time axis and view
// settings, the film time, scrolling and the row lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/win32/window.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/track_key.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CZozurMainCtrl;
using Zozur::FilmRowInfo;
using Zozur::FilmViewSettings;

TEST_F(MainCtrlTest, CreationNeedsSixtyBySeventyAndLaysOutTheChildren) {
  struct Size {
    int width, height;
    bool made;
  } sizes[] = {{59, 100, false}, {100, 69, false}, {60, 70, true}};
  for (const Size& s : sizes) {
    CZozurMainCtrl small;
    EXPECT_EQ(small.Create(nullptr, "", WS_CHILD, CRect(0, 0, s.width, s.height), frame.get(), 2) != FALSE, s.made)
        << s.width << "x" << s.height;
    EXPECT_EQ(small.GetSafeHwnd() != nullptr, s.made);
  }

  EXPECT_EQ(Where(ctrl->Ruler()), "150,0 600x30");
  EXPECT_EQ(Where(ctrl->HorizontalBar()), "150,180 600x20");
  EXPECT_EQ(Where(ctrl->VerticalBar()), "750,30 20x150");
  EXPECT_EQ(Where(ctrl->Info()), "0,0 150x30");
  EXPECT_EQ(ctrl->Ruler()->GetDlgCtrlID(), 20);
  EXPECT_EQ(ctrl->HorizontalBar()->GetDlgCtrlID(), 10);
  EXPECT_EQ(ctrl->VerticalBar()->GetDlgCtrlID(), 20);
  EXPECT_EQ(ctrl->Info()->GetDlgCtrlID(), 30);
  EXPECT_TRUE(ctrl->Ruler()->IsFlickerFree());
  EXPECT_EQ(ctrl->Ruler()->GetBaselineMode(), 2);
  EXPECT_EQ(ctrl->Ruler()->GetTicStep(), 2.0f);
  EXPECT_EQ(ctrl->Ruler()->GetBigTicEvery(), 5);
  EXPECT_EQ(ctrl->VerticalBar()->m_orientation, 1);
  EXPECT_EQ(ctrl->HorizontalBar()->m_page, 10.0f);
  RECT popup;
  GetWindowRect(ctrl->KeyDescription()->GetSafeHwnd(), &popup);
  EXPECT_EQ(popup.right - popup.left, 200);
  EXPECT_EQ(popup.bottom - popup.top, 150);
  EXPECT_FALSE(ctrl->KeyDescription()->IsWindowVisible());
  EXPECT_NEAR(ctrl->GetSecondsPerPixel(), 10.0f / 600.0f, 1e-7f);

  EXPECT_EQ(ctrl->GetRowsPerPage(), 6);
  AddRows(10);
  ctrl->RecalcRows(true, true);
  std::vector<std::string> placed;
  for (CTrackCtrl* row : ctrl->AllRows())
    placed.push_back(row->IsWindowVisible() ? Where(row) : "hidden");
  const std::vector<std::string> expected = {"0,31 750x20", "0,51 750x20", "0,71 750x20",  "0,91 750x20",
                                             "0,111 750x20", "0,131 750x20", "hidden", "hidden",
                                             "hidden", "hidden"};
  EXPECT_EQ(placed, expected);

  // A resize lays the children out again; painting settles.
  frame->MoveWindow(0, 0, 500, 120);
  ctrl->MoveWindow(0, 0, 500, 120);
  EXPECT_EQ(Where(ctrl->Ruler()), "150,0 330x30");
  EXPECT_EQ(Where(ctrl->VerticalBar()), "480,30 20x70");
  EXPECT_EQ(ctrl->GetRowsPerPage(), 2);
  const std::vector<std::string> paint = driver.Paint(ctrl.get());
  ASSERT_FALSE(paint.empty());
  int messages = 0;
  MSG message;
  while (messages < 200 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&message);
    ++messages;
  }
  EXPECT_LT(messages, 200) << "painting must not invalidate itself";
  int shown = 0;
  for (CTrackCtrl* row : ctrl->AllRows()) shown += row->IsWindowVisible() ? 1 : 0;
  EXPECT_EQ(shown, 2);
}

TEST_F(MainCtrlTest, PaintFillsWhiteInsideABlackFrame) {
  const std::vector<std::string> lines = driver.Paint(ctrl.get());
  bool filled = false;
  for (const std::string& line : lines)
    if (line.find("Rectangle(0,0,770,200") == 0) filled = true;
  EXPECT_TRUE(filled) << (lines.empty() ? "" : lines[0]);
}

TEST_F(MainCtrlTest, SettersClampAndOrder) {
  ctrl->SetRowHeight(5, true);
  EXPECT_EQ(ctrl->GetRowHeight(), 20);
  ctrl->SetRowHeight(30, false);
  EXPECT_EQ(ctrl->GetRowHeight(), 30);
  EXPECT_EQ(ctrl->GetRowsPerPage(), (200 - 50) / 30 - 1);
  for (float step : {0.0f, -2.0f}) {
    ctrl->SetTicStep(3.0f, false);
    ctrl->SetTicStep(step, true);
    EXPECT_FLOAT_EQ(ctrl->Ruler()->GetTicStep(), 0.1f) << step;
  }
  ctrl->SetTimeAxis(10, 0);
  EXPECT_EQ(ctrl->GetTimeAxisBegin(), 0.0f);
  EXPECT_EQ(ctrl->GetTimeAxisEnd(), 10.0f);
  EXPECT_EQ(ctrl->HorizontalBar()->GetRangeEnd(), 10.0f);
  ctrl->SetVisibleSpan(-5, 20, true);
  EXPECT_EQ(ctrl->GetVisibleBegin(), 0.0f);
  EXPECT_EQ(ctrl->GetVisibleEnd(), 10.0f);
  EXPECT_EQ(ctrl->HorizontalBar()->m_page, 10.0f);
  ctrl->SetVisibleSpan(8, 3, false);
  EXPECT_EQ(ctrl->HorizontalBar()->m_page, 5.0f);
  EXPECT_EQ(ctrl->HorizontalBar()->GetPos(), 3.0f);
  EXPECT_EQ(ctrl->Ruler()->GetVisibleBegin(), 3.0f);
  AddRows(2);
  ctrl->SetTimeAxis(0, 4);
  for (CTrackCtrl* row : ctrl->AllRows()) {
    EXPECT_EQ(row->GetRangeEnd(), 4.0f);
    EXPECT_EQ(row->GetVisibleBegin(), 3.0f);
    EXPECT_EQ(row->GetVisibleEnd(), 4.0f);
  }
  EXPECT_EQ(ctrl->HorizontalBar()->m_page, 1.0f);
}

TEST_F(MainCtrlTest, ViewSettingsApplyInTheirOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto settings = [](uint32_t mask) {
    FilmViewSettings s = {mask, 0.0f, 10.0f, 0.0f, 10.0f, 150, 20, 1.0f, 5, 4, 0.0f};
    return s;
  };
  FilmViewSettings axisAndSpan = settings(3);
  axisAndSpan.axisEnd = 5.0f;
  axisAndSpan.visibleBegin = 2.0f;
  axisAndSpan.visibleEnd = 8.0f;
  ctrl->ApplyViewSettings(&axisAndSpan);
  EXPECT_EQ(ctrl->GetVisibleBegin(), 2.0f);
  EXPECT_EQ(ctrl->GetVisibleEnd(), 5.0f);
  EXPECT_NEAR(ctrl->GetSecondsPerPixel(), 3.0f / 600.0f, 1e-7f);

  FilmViewSettings column = settings(4);
  column.nameColumnWidth = -7;
  ctrl->ApplyViewSettings(&column);
  EXPECT_EQ(ctrl->GetNameColumnWidth(), 0);
  EXPECT_EQ(Where(ctrl->Ruler()), "0,0 750x30");
  column.nameColumnWidth = 800;  // no time area left: one pixel
  ctrl->ApplyViewSettings(&column);
  EXPECT_NEAR(ctrl->GetSecondsPerPixel(), 3.0f, 1e-6f);

  FilmViewSettings cursor = settings(0x80);
  cursor.timeCursor = 3.5f;
  ctrl->ApplyViewSettings(&cursor);
  EXPECT_EQ(ctrl->CurrentFilmTime(), 3.5f);
  EXPECT_EQ(ctrl->Ruler()->TimeMark()->time, 3.5f);
  cursor.mask = 0x100;  // any bit from 128 up
  cursor.timeCursor = 1.0f;
  ctrl->ApplyViewSettings(&cursor);
  EXPECT_EQ(ctrl->CurrentFilmTime(), 1.0f);

  ctrl->ApplyViewSettings(nullptr);
  FilmViewSettings broken = settings(16 | 1 | 2 | 0x80);
  broken.ticStep = nan;
  broken.axisBegin = nan;
  broken.visibleEnd = std::numeric_limits<float>::infinity();
  broken.timeCursor = nan;
  const float step = ctrl->Ruler()->GetTicStep();
  ctrl->ApplyViewSettings(&broken);
  EXPECT_EQ(ctrl->Ruler()->GetTicStep(), step);
  EXPECT_EQ(ctrl->GetTimeAxisEnd(), 5.0f);
  EXPECT_EQ(ctrl->GetVisibleBegin(), 2.0f);
  EXPECT_EQ(ctrl->CurrentFilmTime(), 1.0f);

  FilmViewSettings rest = settings(8 | 16 | 32 | 64);
  rest.rowHeight = 25;
  rest.ticStep = 0.5f;
  rest.bigTicEvery = 3;
  rest.labelEvery = 2;
  ctrl->ApplyViewSettings(&rest);
  EXPECT_EQ(ctrl->GetRowHeight(), 25);
  EXPECT_EQ(ctrl->Ruler()->GetTicStep(), 0.5f);
  EXPECT_EQ(ctrl->Ruler()->GetBigTicEvery(), 3);
  EXPECT_EQ(ctrl->Ruler()->GetLabelInterval(), 2);
}

TEST_F(MainCtrlTest, SetCurrentTimeSnapsAndStaysInsideTheFilm) {
  struct Case {
    const char* name;
    bool film;
    float time;
    float cursor, filmTime;
  } cases[] = {
      {"snapped", true, 2.51f, 2.5f, 2.5f},
      {"beyond the film", true, 12.0f, 2.5f, 2.5f},
      {"the end", true, 10.0f, 10.0f, 10.0f},
  };
  IEngineFilm* film = NewFilm(10);
  for (const Case& c : cases) {
    ctrl->Ruler()->TimeMark()->time = 7.0f;  // as a drag leaves it
    ctrl->SetCurrentTime(c.time, true);
    EXPECT_NEAR(ctrl->CurrentFilmTime(), c.cursor, 1e-5f) << c.name;
    EXPECT_NEAR(ctrl->Ruler()->TimeMark()->time, c.cursor, 1e-5f) << c.name;
    EXPECT_NEAR(plugin().GetFilmTime(), c.filmTime, 1e-5f) << c.name;
    EXPECT_NEAR(film->time, c.filmTime, 1e-5f) << c.name;
  }
  plugin().SetCurrentFilm(nullptr);
  ctrl->Ruler()->TimeMark()->time = 7.0f;
  ctrl->SetCurrentTime(3.0f, false);
  EXPECT_EQ(ctrl->Ruler()->TimeMark()->time, 10.0f);
  EXPECT_EQ(ctrl->CurrentFilmTime(), 10.0f);

  ctrl->ShowTime(4.25f, true);
  EXPECT_EQ(ctrl->CurrentFilmTime(), 4.25f);
  EXPECT_EQ(ctrl->Ruler()->TimeMark()->time, 4.25f);
}

// Posted to the timeline's frame while the film plays.
enum { WM_TEST_SET_TIME = WM_APP + 7 };
CZozurMainCtrl* g_playing = nullptr;
LRESULT CALLBACK SetTimeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TEST_SET_TIME) {
    g_playing->SetCurrentTime(3.0f, true);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(MainCtrlTest, SetCurrentTimeWhilePlayingRestartsFromTheNewTime) {
  NewFilm(10);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = SetTimeProcedure;
  windowClass.lpszClassName = "ZozurSetTimeWindow";
  RegisterClassA(&windowClass);
  HWND poster = CreateWindowExA(0, "ZozurSetTimeWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_playing = ctrl.get();
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(2000 * 1000000LL);
  PostMessageA(poster, WM_TEST_SET_TIME, 0, 0);
  host->calls.clear();
  plugin().PlayMovie(0);
  headless::SetClockStepPerRead(0);
  DestroyWindow(poster);
  g_playing = nullptr;
  std::vector<std::string> times;
  for (const editorhost::HostCall& call : host->calls)
    if (call.op == "IEngineFilm::SetTime") times.push_back(call.args);
  // Stopped and set to 3 (no previous time), then played on from 3.
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times[0].substr(0, times[0].find(',')), "3");
  EXPECT_NE(times[0].find("-1"), std::string::npos) << times[0];
  EXPECT_NE(times[1].find(",3"), std::string::npos) << times[1];
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_EQ(ctrl->CurrentFilmTime(), 3.0f);
}

TEST_F(MainCtrlTest, VerticalScrollingMovesTheFirstShownRow) {
  enum Action { PageForward, PageBack, LineForward, LineBack, Thumb, Up, Down };
  struct Case {
    const char* name;
    int rows, first;
    Action action;
    float thumb;
    std::vector<int> after;
  } cases[] = {
      {"10 page forward twice", 10, 0, PageForward, 0, {4, 4}},
      {"20 page forward x4", 20, 0, PageForward, 0, {6, 12, 14, 14}},
      {"10 page back", 10, 4, PageBack, 0, {0}},
      {"20 page back", 20, 12, PageBack, 0, {6}},
      {"10 line forward from 3", 10, 3, LineForward, 0, {4}},
      {"10 line forward from 4", 10, 4, LineForward, 0, {4}},
      {"10 line back from 0", 10, 0, LineBack, 0, {0}},
      {"10 line back from 2", 10, 2, LineBack, 0, {1}},
      {"thumb -3", 10, 2, Thumb, -3, {0}},
      {"thumb NaN", 10, 2, Thumb, std::numeric_limits<float>::quiet_NaN(), {0}},
      {"thumb 2.7", 10, 0, Thumb, 2.7f, {2}},
      {"thumb 99", 10, 0, Thumb, 99, {4}},
      {"rows down, up", 10, 3, Down, 0, {4, 4}},
      {"rows up", 10, 1, Up, 0, {0, 0}},
      {"3 rows page forward", 3, 0, PageForward, 0, {0}},
  };
  for (const Case& c : cases) {
    ctrl->DeleteAllRows();
    AddRows(c.rows);
    ctrl->OnScrollThumbDrag(ctrl->VerticalBar(), static_cast<float>(c.first));
    ASSERT_EQ(FirstIndex(), c.first) << c.name;
    std::vector<int> after;
    for (size_t i = 0; i < c.after.size(); ++i) {
      switch (c.action) {
        case PageForward: ctrl->OnScrollPageForward(ctrl->VerticalBar()); break;
        case PageBack: ctrl->OnScrollPageBack(ctrl->VerticalBar()); break;
        case LineForward: ctrl->OnScrollLineForward(ctrl->VerticalBar()); break;
        case LineBack: ctrl->OnScrollLineBack(ctrl->VerticalBar()); break;
        case Thumb: ctrl->OnScrollThumbDrag(ctrl->VerticalBar(), c.thumb); break;
        case Up: ctrl->ScrollRowsUp(); break;
        case Down: ctrl->ScrollRowsDown(); break;
      }
      after.push_back(FirstIndex());
    }
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(ctrl->VerticalBar()->GetPos(), static_cast<float>(after.back())) << c.name;
  }
  ctrl->DeleteAllRows();
  ctrl->OnScrollPageForward(ctrl->VerticalBar());  // no rows: nothing
  ctrl->OnScrollThumbDrag(ctrl->VerticalBar(), 3);
  EXPECT_EQ(ctrl->FirstShownRow(), nullptr);
}

TEST_F(MainCtrlTest, HorizontalScrollingKeepsTheSpanInsideTheAxis) {
  enum Action { LineForward, LineBack, PageForward, PageBack, Thumb };
  struct Case {
    const char* name;
    float begin;
    Action action;
    float thumb;
    float after;
  } cases[] = {
      {"line forward", 0, LineForward, 0, 2},
      {"line forward at the end", 20, LineForward, 0, 20},
      {"line forward near the end", 19, LineForward, 0, 20},
      {"line back", 5, LineBack, 0, 3},
      {"line back at the begin", 0, LineBack, 0, 0},
      {"page forward", 15, PageForward, 0, 20},
      {"page forward from 0", 0, PageForward, 0, 10},
      {"page back at the begin", 0, PageBack, 0, 0},
      {"page back", 15, PageBack, 0, 5},
      {"thumb 25", 0, Thumb, 25, 20},
      {"thumb -4", 0, Thumb, -4, 0},
      {"thumb 7", 0, Thumb, 7, 7},
      {"thumb NaN", 3, Thumb, std::numeric_limits<float>::quiet_NaN(), 3},
  };
  ctrl->SetTimeAxis(0, 30);
  ctrl->SetTicStep(2, false);
  AddRows(1);
  for (const Case& c : cases) {
    ctrl->SetVisibleSpan(c.begin, c.begin + 10, false);
    switch (c.action) {
      case LineForward: ctrl->OnScrollLineForward(ctrl->HorizontalBar()); break;
      case LineBack: ctrl->OnScrollLineBack(ctrl->HorizontalBar()); break;
      case PageForward: ctrl->OnScrollPageForward(ctrl->HorizontalBar()); break;
      case PageBack: ctrl->OnScrollPageBack(ctrl->HorizontalBar()); break;
      case Thumb: ctrl->OnScrollThumbDrag(ctrl->HorizontalBar(), c.thumb); break;
    }
    EXPECT_FLOAT_EQ(ctrl->GetVisibleBegin(), c.after) << c.name;
    EXPECT_FLOAT_EQ(ctrl->GetVisibleEnd(), c.after + 10) << c.name;
    EXPECT_FLOAT_EQ(ctrl->HorizontalBar()->GetPos(), c.after) << c.name;
    EXPECT_FLOAT_EQ(ctrl->Ruler()->GetVisibleBegin(), c.after) << c.name;
    EXPECT_FLOAT_EQ(ctrl->AllRows()[0]->GetVisibleBegin(), c.after) << c.name;
  }
}

TEST_F(MainCtrlTest, RowListsSurviveRebuilds) {
  AddRows(12);
  const auto& all = ctrl->AllRows();
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(ctrl->FirstShownRow(), all[0]);
  EXPECT_EQ(ctrl->VerticalBar()->GetRangeEnd(), 12.0f);
  EXPECT_EQ(ctrl->VerticalBar()->m_page, 6.0f);
  for (CTrackCtrl* row : all) {
    EXPECT_EQ(row->GetDlgCtrlID(), 55);
    EXPECT_TRUE(row->IsFlickerFree());
    EXPECT_FALSE(row->IsWindowVisible());
    EXPECT_EQ(row->GetTicStep(), ctrl->Ruler()->GetTicStep());
    EXPECT_EQ(row->GetBigTicEvery(), 5);
    EXPECT_EQ(row->GetRangeEnd(), 10.0f);
  }

  all[2]->SetShown(false);
  all[3]->SetShown(false);
  FilmRowInfo keep = {all[3]->GetFilmTrack(), all[3]->GetKind(), all[3]->GetCameraIndex()};
  ctrl->RebuildVisibleRows(true, &keep);
  EXPECT_EQ(ctrl->FirstShownRow(), all[1]) << "the nearest shown row above";
  EXPECT_EQ(ctrl->ShownRows().size(), 10u);
  EXPECT_EQ(ctrl->VerticalBar()->GetRangeEnd(), 10.0f);
  EXPECT_EQ(ctrl->VerticalBar()->GetPos(), 1.0f);
  EXPECT_FALSE(all[2]->IsWindowVisible());

  all[0]->SetShown(false);
  all[1]->SetShown(false);
  ctrl->RebuildVisibleRows(false, nullptr);
  EXPECT_EQ(ctrl->FirstShownRow(), all[4]) << "none above: the nearest below";

  for (CTrackCtrl* row : all) row->SetShown(true);
  ctrl->RebuildVisibleRows(false, nullptr);
  ctrl->OnScrollThumbDrag(ctrl->VerticalBar(), 6);
  all[10]->SetShown(false);
  all[11]->SetShown(false);
  FilmRowInfo eight = {all[8]->GetFilmTrack(), all[8]->GetKind(), all[8]->GetCameraIndex()};
  ctrl->RebuildVisibleRows(true, &eight);
  EXPECT_EQ(FirstIndex(), 4) << "pulled back until a page is full";
  EXPECT_EQ(ctrl->VerticalBar()->m_page, 6.0f);

  FilmRowInfo info;
  ctrl->GetFirstRowInfo(&info);
  EXPECT_EQ(info.track, all[4]->GetFilmTrack());
  EXPECT_EQ(info.kind, all[4]->GetKind());
  EXPECT_EQ(info.lane, 4);
  FilmRowInfo unknown = {nullptr, 3, 2};
  ctrl->SetFirstRowByInfo(&unknown);
  EXPECT_EQ(ctrl->FirstShownRow(), all[4]);

  CTrackCtrl* moved = all[0];
  ctrl->MoveRow(moved, all[5], false);
  EXPECT_EQ(ctrl->AllRows()[5], moved);
  ctrl->MoveRow(moved, ctrl->AllRows()[0], true);
  EXPECT_EQ(ctrl->AllRows()[0], moved);

  ctrl->DeleteAllRows();
  EXPECT_TRUE(ctrl->AllRows().empty());
  EXPECT_TRUE(ctrl->ShownRows().empty());
  ctrl->GetFirstRowInfo(&info);
  EXPECT_EQ(info.track, nullptr);
  EXPECT_EQ(info.kind, 21);
  EXPECT_EQ(info.lane, -1);
  ctrl->RebuildVisibleRows(true, nullptr);
  EXPECT_EQ(ctrl->VerticalBar()->m_page, 0.0f);
}

TEST_F(MainCtrlTest, ARowHasAHiddenExpandButtonAndTheNameColumnOfItsParent) {
  CTrackCtrl* row = ctrl->AddRow(true);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetKind(), 21);
  EXPECT_EQ(row->GetCameraIndex(), -1);
  EXPECT_TRUE(row->IsShown());
  EXPECT_FALSE(row->IsExpanded());
  CButton& button = row->ExpandButton();
  ASSERT_NE(button.GetSafeHwnd(), nullptr);
  EXPECT_EQ(button.GetParent(), row);
  EXPECT_EQ(button.GetWindowText(), "+");
  EXPECT_EQ(button.GetDlgCtrlID(), 0);
  EXPECT_FALSE(button.IsWindowVisible());
  EXPECT_EQ(Where(&button), "0,0 10x10");
  EXPECT_TRUE(row->IsWindowVisible()) << "the first row is laid out";
  EXPECT_EQ(row->GetNameColumnWidth(), 150);
  FilmViewSettings column = {4, 0, 0, 0, 0, 120, 0, 0, 0, 0, 0};
  ctrl->ApplyViewSettings(&column);
  EXPECT_EQ(row->GetNameColumnWidth(), 120);

  CTrackCtrl alone;
  EXPECT_EQ(alone.GetNameColumnWidth(), -1);
  ASSERT_TRUE(alone.Create(nullptr, "", WS_CHILD, CRect(0, 0, 100, 20), frame.get(), 3));
  EXPECT_EQ(alone.GetNameColumnWidth(), -1) << "a parent without rows";
  EXPECT_NE(alone.ExpandButton().GetSafeHwnd(), nullptr);
}

TEST_F(MainCtrlTest, KeyVisualsComeWithNewEngineKeysOfTheirKind) {
  struct Case {
    int kind;
    bool made;
    float duration;
  } cases[] = {{0, true, 5.0f}, {9, true, 5.0f}, {10, true, 0.0f}, {19, true, 0.0f}, {20, false, 0}, {-1, false, 0}};
  const size_t before = films().factory.liveKeys.size();
  for (const Case& c : cases) {
    Zozur::CTrackKey* visual = ctrl->CreateKeyVisual(c.kind);
    ASSERT_EQ(visual != nullptr, c.made) << c.kind;
    if (!visual) continue;
    ASSERT_NE(visual->GetEngineKey(), nullptr);
    EXPECT_EQ(visual->GetEngineKey()->kind, c.kind);
    EXPECT_EQ(visual->GetDuration(), c.duration) << c.kind;
    EXPECT_EQ(visual->GetEngineKey()->endTime, c.duration) << c.kind;
    Zozur::DestroyKeyVisual(visual, &films().factory);
  }
  EXPECT_EQ(films().factory.liveKeys.size(), before);
  // Without the level's film table there is no factory to ask.
  scene().hasFilmTable = false;
  EXPECT_EQ(ctrl->CreateKeyVisual(3), nullptr);
  scene().hasFilmTable = true;
  EXPECT_EQ(films().factory.liveKeys.size(), before);
  EXPECT_FALSE(ctrl->Undo());
  EXPECT_FALSE(ctrl->Redo());
  EXPECT_EQ(ctrl->GetUndoMgr()->GetOwner(), ctrl.get());
}

}  // namespace
}  // namespace testing_zozur
