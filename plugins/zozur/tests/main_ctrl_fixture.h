// The timeline on the test editor: a level at 30 frames a second, the
// editor's default key-parameter file in place, and a timeline made as a
// child of a top-level window with a 770 x 200 client area.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/mfc/driver.h"
#include "platform/win32/msgbox.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace testing_zozur {

// A record of the key-parameter file as the writer puts it, lines ending
// in `eol`.
inline std::string FkdRecord(const char* name, int visible, int height, const char* normal, const char* highlight,
                             const char* eol = "\n") {
  return std::string("** Name : ") + name + eol + "Visible : " + std::to_string(visible) + eol +
         "Rect height : " + std::to_string(height) + eol + "Normal color (r,g,b) : " + normal + eol +
         "Highlight color (r,g,b) : " + highlight + eol + "********************" + eol;
}

inline const char* const kKindNames[20] = {
    "Camera keys",   "Animation keys",   "FX sequence keys", "FX particle keys",     "FX trace keys",
    "FX rain keys",  "FX blind keys",    "FX flare keys",    "Speech keys",          "Sound keys",
    "Position keys", "Rotation keys",    "Scale keys",       "Java method keys",     "Color keys",
    "Flags keys",    "Camera position keys", "Target position keys", "Roll keys",    "FOV keys"};

// The file of 20 default records.
inline std::string DefaultFkd(const char* eol = "\n") {
  std::string text = std::string("Tavisk film key params file") + eol + "***************" + eol;
  for (const char* name : kKindNames) text += FkdRecord(name, 1, 15, "128,128,128", "192,192,192", eol);
  return text;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

// The editor's default key-parameter file, and a timeline made as a child
// of a top-level window with a 770 x 200 client area.
inline void MakeTimeline(std::unique_ptr<CWnd>* frame, std::unique_ptr<Zozur::CZozurMainCtrl>* ctrl) {
  mkdir("editor", 0755);
  WriteBytes("editor/DefaultKeysParams.fkd", DefaultFkd());
  *frame = std::make_unique<CWnd>();
  ASSERT_TRUE((*frame)->Create(nullptr, "scenario", WS_POPUP | WS_VISIBLE, CRect(0, 0, 770, 200), nullptr, 0));
  *ctrl = std::make_unique<Zozur::CZozurMainCtrl>();
  ASSERT_TRUE((*ctrl)->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 770, 200), frame->get(), 1));
}

class MainCtrlTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    headless::ClearMessageBoxes();
    MakeTimeline(&frame, &ctrl);
  }
  void TearDown() override {
    ctrl.reset();
    frame.reset();
    if (!expectBoxes)
      for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) ADD_FAILURE() << box.text;
    headless::ClearMessageBoxes();
    ZozurTest::TearDown();
  }
  // The window's rectangle in its parent's client coordinates, "x,y wxh".
  static std::string Where(CWnd* window) {
    RECT r;
    GetWindowRect(window->GetSafeHwnd(), &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(window->GetParent()->GetSafeHwnd(), &corner);
    return std::to_string(corner.x) + "," + std::to_string(corner.y) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
  }
  // `n` rows without a track, each its own info: kind i % 20, lane i.
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      Zozur::CTrackCtrl* row = ctrl->AddRow(false);
      ASSERT_NE(row, nullptr);
      row->SetKind(i % 20);
      row->SetCameraIndex(i);
    }
  }
  int FirstIndex() const {
    const auto& shown = ctrl->ShownRows();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == ctrl->FirstShownRow()) return static_cast<int>(i);
    return -1;
  }

  std::unique_ptr<CWnd> frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
  bool expectBoxes = false;
  ui::Driver driver;
};

// A current film of 20 s with an actor track and its first row.
class ActorRowTest : public MainCtrlTest {
 protected:
  void SetUp() override {
    MainCtrlTest::SetUp();
    film = NewFilm(20);
    track = film->CreateActorTrack();
    ASSERT_TRUE(film->AddTrack(track));
    row = ctrl->AddRow(true);
    ASSERT_NE(row, nullptr);
    row->SetFilmTrack(track);
  }
  IEngineFilm* film = nullptr;
  CFilmTrack* track = nullptr;
  Zozur::CTrackCtrl* row = nullptr;
};

}  // namespace testing_zozur
