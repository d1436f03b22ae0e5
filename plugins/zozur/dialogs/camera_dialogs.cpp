#include "plugins/zozur/dialogs/camera_dialogs.h"

#include <algorithm>
#include <cctype>

#include "platform/crt/crt.h"
#include "platform/host/film.h"
#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/cameras/camera_helpers.h"
#include "plugins/zozur/dialogs/film_message.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/main_ctrl.h"

namespace Zozur {

namespace {

const int kLoopRadios[4] = {IDC_CAMERA_NO_LOOP, IDC_CAMERA_LOOP, IDC_CAMERA_SMOOTH_LOOP, IDC_CAMERA_PING_PONG};
const int kSubtrackRadios[4] = {IDC_SUBTRACK_NO_LOOP, IDC_SUBTRACK_LOOP, IDC_SUBTRACK_SMOOTH_LOOP,
                                IDC_SUBTRACK_PING_PONG};

// Checks the radio button of `mode` and clears the others; none is checked
// for a mode outside 0..3.
void CheckLoopRadio(CWnd* dialog, const int (&ids)[4], int mode) {
  for (int i = 0; i < 4; ++i)
    if (CWnd* button = dialog->GetDlgItem(ids[i]))
      button->SendMessage(BM_SETCHECK, i == mode ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsCameraSubtrack(int kind) { return kind >= FILMKEY_CAMERA_POSITION && kind <= FILMKEY_FOV; }

// Whether the current film has a camera of that name (exact).
bool CameraNameTaken(const std::string& name) { return CEditorCameraManager().FindCamera(name); }

// Empty or blanks only: no name a camera list can show.
bool CameraNameBlank(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

// --- Add camera ----------------------------------------------------------------------

void CAddCameraDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, IDC_CAMERA_NAME, name);
}

void CAddCameraDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!FilmLink().GetCurrentFilm()) {
    ShowStringMessage(IDS_ZOZUR_NO_FILM);
    return;
  }
  if (CameraNameBlank(name)) {
    ShowStringMessage(IDS_ZOZUR_CAMERA_NAME_EMPTY);
    return;
  }
  if (CameraNameTaken(name)) {
    ShowStringMessage(IDS_ZOZUR_CAMERA_NAME_TAKEN);
    return;
  }
  EndDialog(IDOK);
}

// --- Choose camera -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChooseMovieCameraDlg, CDialog)
ON_LBN_DBLCLK(IDC_CAMERA_LIST, OnListDblClk)
END_MESSAGE_MAP()

void CChooseMovieCameraDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CAMERA_LIST, m_list);
}

BOOL CChooseMovieCameraDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (film)
    for (const CFilmTrack* track : film->tracks)
      if (track && track->trackClass == FILMTRACK_CAMERA) m_list.AddString(track->cameraName.c_str());
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (_strnicmp(m_list.GetText(i).c_str(), chosenName.c_str(), chosenName.size()) == 0) {
      m_list.SetCurSel(i);
      break;
    }
  return TRUE;
}

void CChooseMovieCameraDlg::OnOK() {
  const int selected = m_list.GetCurSel();
  chosenName = selected == LB_ERR ? std::string() : m_list.GetText(selected);
  EndDialog(IDOK);
}

// --- Camera parameters ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCameraParametersDlg, CDialog)
ON_BN_CLICKED(IDC_CAMERA_NO_LOOP, OnNoLoop)
ON_BN_CLICKED(IDC_CAMERA_LOOP, OnLoop)
ON_BN_CLICKED(IDC_CAMERA_SMOOTH_LOOP, OnSmoothLoop)
ON_BN_CLICKED(IDC_CAMERA_PING_PONG, OnPingPong)
ON_EN_CHANGE(IDC_CAMERA_ALL_LENGTH, OnLengthChange)
END_MESSAGE_MAP()

void CCameraParametersDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, IDC_CAMERA_NAME, name);
  DDX_Text(exchange, IDC_CAMERA_FAR, farPlane);
  DDX_Text(exchange, IDC_CAMERA_NEAR, nearPlane);
  DDX_Text(exchange, IDC_CAMERA_ALL_LENGTH, allTracksLength);
}

BOOL CCameraParametersDlg::OnInitDialog() {
  if (track) {
    name = nameOnOpening = track->cameraName;
    farPlane = track->farPlane;
    nearPlane = track->nearPlane;
    float shortest = track->subTracks[0].length, longest = shortest;
    bool sameMode = true;
    for (const FilmSubTrack& sub : track->subTracks) {
      shortest = std::min(shortest, sub.length);
      longest = std::max(longest, sub.length);
      sameMode = sameMode && sub.loopMode == track->subTracks[0].loopMode;
    }
    allTracksLength = longest - shortest < 0.00001f ? shortest : 0.0f;
    if (sameMode) {
      loopMode = track->subTracks[0].loopMode;
      loopModeChosen = true;
    }
  }
  CDialog::OnInitDialog();
  CheckLoopRadio(this, kLoopRadios, loopModeChosen ? loopMode : -1);
  m_filled = true;
  return TRUE;
}

void CCameraParametersDlg::ChooseLoopMode(int mode) {
  loopMode = mode;
  loopModeChosen = true;
  CheckLoopRadio(this, kLoopRadios, mode);
}

void CCameraParametersDlg::OnLengthChange() {
  // Filling the controls is no edit.
  if (m_filled) lengthEdited = true;
}

void CCameraParametersDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!FilmLink().GetCurrentFilm()) {
    ShowStringMessage(IDS_ZOZUR_NO_FILM);
    return;
  }
  if (CameraNameBlank(name)) {
    ShowStringMessage(IDS_ZOZUR_CAMERA_NAME_EMPTY);
    return;
  }
  if (name != nameOnOpening && CameraNameTaken(name)) {
    ShowStringMessage(IDS_ZOZUR_CAMERA_NAME_TAKEN);
    return;
  }
  if (track) {
    track->cameraName = name;
    track->farPlane = farPlane;
    track->nearPlane = nearPlane;
    for (FilmSubTrack& sub : track->subTracks) {
      if (lengthEdited) sub.length = allTracksLength;
      if (loopModeChosen) sub.loopMode = loopMode;
    }
    if (timeline) {
      timeline->RenameCameraInKeys(nameOnOpening, name);
      timeline->SetFilm(track->film, true);
    }
  }
  EndDialog(IDOK);
}

// --- Track parameters ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCameraSubtrackParamsDlg, CDialog)
ON_BN_CLICKED(IDC_SUBTRACK_NO_LOOP, OnNoLoop)
ON_BN_CLICKED(IDC_SUBTRACK_LOOP, OnLoop)
ON_BN_CLICKED(IDC_SUBTRACK_SMOOTH_LOOP, OnSmoothLoop)
ON_BN_CLICKED(IDC_SUBTRACK_PING_PONG, OnPingPong)
END_MESSAGE_MAP()

void CCameraSubtrackParamsDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, IDC_SUBTRACK_LENGTH, length);
}

BOOL CCameraSubtrackParamsDlg::OnInitDialog() {
  if (track && IsCameraSubtrack(kind)) {
    const FilmSubTrack& sub = track->subTracks[kind - FILMKEY_CAMERA_POSITION];
    loopMode = sub.loopMode;
    length = sub.length;
  }
  CDialog::OnInitDialog();
  CheckLoopRadio(this, kSubtrackRadios, loopMode);
  return TRUE;
}

void CCameraSubtrackParamsDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (track && IsCameraSubtrack(kind)) {
    FilmSubTrack& sub = track->subTracks[kind - FILMKEY_CAMERA_POSITION];
    sub.loopMode = loopMode;
    sub.length = length;
  }
  EndDialog(IDOK);
}

}  // namespace Zozur
