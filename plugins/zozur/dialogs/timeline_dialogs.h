// The timeline's settings (template 1749) and the movie frame entry
// (template 1769).
#pragma once

#include <string>

#include "platform/mfc/dialog.h"

class IEngineFilm;

namespace Zozur {

enum {
  IDD_MAIN_CTRL_SETTINGS = 1749,
  IDD_MOVIE_FRAME = 1769,
  IDC_SETTINGS_BEGIN = 1758,
  IDC_SETTINGS_END = 1759,
  IDC_SETTINGS_INTERVAL = 1760,
  IDC_SETTINGS_TICS = 1772,
  IDC_SETTINGS_BIG_TICS = 1773,
  IDC_SETTINGS_LABELS = 1774,
  IDC_MOVIE_FRAME = 1811,
};

// The six numbers go to the controls and back; the caller fills and reads
// them.
class CMainCtrlSettingsDlg : public CDialog {
 public:
  explicit CMainCtrlSettingsDlg(CWnd* parent = nullptr) : CDialog(IDD_MAIN_CTRL_SETTINGS, parent) {}
  void DoDataExchange(CDataExchange* exchange) override;

  float begin = 0.0f;
  float end = 0.0f;
  float intervalLength = 0.0f;
  int bigTicsDistance = 0;
  int labelsDistance = 0;
  int ticsDistance = 0;
};

// A frame number within the current film: OK takes only 0 to the film's
// last frame; Cancel puts back the text it opened with when the text is no
// such frame.
class CMovieFrameDlg : public CDialog {
 public:
  explicit CMovieFrameDlg(CWnd* parent = nullptr) : CDialog(IDD_MOVIE_FRAME, parent) {}
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // ceil(frames per second x film length), within 0..INT_MAX; 0 for a rate
  // of 0 or no film.
  int LargestFrame() const;
  // The frame text as a number from 0 to LargestFrame().
  bool IsFrameInRange() const;

  int framesPerSecond = 0;
  IEngineFilm* film = nullptr;
  float filmLength = 0.0f;
  std::string textOnOpening;
  std::string frameText;
};

}  // namespace Zozur
