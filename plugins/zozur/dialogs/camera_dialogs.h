// The camera dialogs: adding a camera, choosing one of the film's cameras,
// the parameters of a camera track and of one of its sub-tracks.
#pragma once

#include <string>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"

class CFilmTrack;
class IEngineFilm;

namespace Zozur {

class CZozurMainCtrl;

enum {
  IDD_ADD_CAMERA = 1768,
  IDD_CHOOSE_CAMERA = 1760,
  IDD_CAMERA_PARAMETERS = 1761,
  IDD_SUBTRACK_PARAMETERS = 1762,
  IDC_CAMERA_LIST = 1782,
  IDC_CAMERA_NAME = 1783,
  IDC_CAMERA_NEAR = 1784,
  IDC_CAMERA_FAR = 1785,
  IDC_CAMERA_NO_LOOP = 1786,
  IDC_CAMERA_LOOP = 1787,
  IDC_CAMERA_PING_PONG = 1788,
  IDC_CAMERA_SMOOTH_LOOP = 1801,
  IDC_CAMERA_ALL_LENGTH = 1802,
  IDC_SUBTRACK_LENGTH = 1803,
  IDC_SUBTRACK_NO_LOOP = 1804,
  IDC_SUBTRACK_LOOP = 1805,
  IDC_SUBTRACK_SMOOTH_LOOP = 1806,
  IDC_SUBTRACK_PING_PONG = 1807,
};

// "Add camera": a name that no camera of the current film has.
class CAddCameraDlg : public CDialog {
 public:
  explicit CAddCameraDlg(CWnd* parent = nullptr) : CDialog(IDD_ADD_CAMERA, parent) {}
  void DoDataExchange(CDataExchange* exchange) override;
  // Stays open without a current film or for a taken name.
  void OnOK() override;

  std::string name;
};

// "Choose camera": the film's cameras by name; the first that begins with
// the given name (ignoring case) is chosen at first.
class CChooseMovieCameraDlg : public CDialog {
 public:
  explicit CChooseMovieCameraDlg(CWnd* parent = nullptr) : CDialog(IDD_CHOOSE_CAMERA, parent) {}
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  // The chosen name is the selected text, empty without a selection.
  void OnOK() override;
  void OnListDblClk() { OnOK(); }

  IEngineFilm* film = nullptr;
  // In: the name the choice starts from; out: the name chosen.
  std::string chosenName;
  CListBox& List() { return m_list; }

 private:
  CListBox m_list;
  DECLARE_MESSAGE_MAP()
};

// "Camera parameters": name, clipping planes, and the length and loop mode
// of all four sub-tracks at once. OK writes the track, renames the camera
// in the film's camera keys and rebuilds the timeline's rows.
class CCameraParametersDlg : public CDialog {
 public:
  explicit CCameraParametersDlg(CFilmTrack* track = nullptr, CWnd* parent = nullptr)
      : CDialog(IDD_CAMERA_PARAMETERS, parent), track(track) {}
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNoLoop() { ChooseLoopMode(0); }
  void OnLoop() { ChooseLoopMode(1); }
  void OnSmoothLoop() { ChooseLoopMode(2); }
  void OnPingPong() { ChooseLoopMode(3); }
  void OnLengthChange();

  CFilmTrack* track;
  // The timeline whose rows follow the change; may be null.
  CZozurMainCtrl* timeline = nullptr;
  int loopMode = 0;
  bool loopModeChosen = false;
  bool lengthEdited = false;
  std::string name;
  float farPlane = 0.0f;
  float nearPlane = 0.0f;
  float allTracksLength = 0.0f;
  std::string nameOnOpening;

 private:
  void ChooseLoopMode(int mode);
  bool m_filled = false;
  DECLARE_MESSAGE_MAP()
};

// "Track parameters": the loop mode and length of one sub-track (kinds 16
// to 19) of a camera track.
class CCameraSubtrackParamsDlg : public CDialog {
 public:
  explicit CCameraSubtrackParamsDlg(CFilmTrack* track = nullptr, int kind = 21, CWnd* parent = nullptr)
      : CDialog(IDD_SUBTRACK_PARAMETERS, parent), track(track), kind(kind) {}
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNoLoop() { loopMode = 0; }
  void OnLoop() { loopMode = 1; }
  void OnSmoothLoop() { loopMode = 2; }
  void OnPingPong() { loopMode = 3; }

  CFilmTrack* track;
  int kind;
  int loopMode = 0;
  float length = 0.0f;

 private:
  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
