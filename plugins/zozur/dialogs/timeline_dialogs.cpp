#include "plugins/zozur/dialogs/timeline_dialogs.h"

#include <climits>
#include <cmath>

#include "platform/host/film.h"
#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/dialogs/film_message.h"
#include "plugins/zozur/dialogs/number_text.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/resources.h"

namespace Zozur {

void CMainCtrlSettingsDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, IDC_SETTINGS_BEGIN, begin);
  DDX_Text(exchange, IDC_SETTINGS_END, end);
  DDX_Text(exchange, IDC_SETTINGS_INTERVAL, intervalLength);
  DDX_Text(exchange, IDC_SETTINGS_BIG_TICS, bigTicsDistance);
  DDX_Text(exchange, IDC_SETTINGS_LABELS, labelsDistance);
  DDX_Text(exchange, IDC_SETTINGS_TICS, ticsDistance);
}

void CMovieFrameDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, IDC_MOVIE_FRAME, frameText);
}

BOOL CMovieFrameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  framesPerSecond = FilmLink().GetFrameRate();
  film = FilmLink().GetCurrentFilm();
  textOnOpening = frameText;
  if (film)
    filmLength = film->length;
  else
    ShowStringMessage(IDS_ZOZUR_NO_FILM_FRAME);
  return TRUE;
}

int CMovieFrameDlg::LargestFrame() const {
  if (!film) return 0;
  const double frames = std::ceil(static_cast<double>(framesPerSecond) * static_cast<double>(filmLength));
  if (!(frames > 0.0)) return 0;
  return frames >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(frames);
}

bool CMovieFrameDlg::IsFrameInRange() const {
  int frame = 0;
  return ReadWholeNumber(frameText, &frame) && frame >= 0 && frame <= LargestFrame();
}

void CMovieFrameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!IsFrameInRange()) {
    ShowStringMessage(IDS_ZOZUR_FRAME_OUT_OF_RANGE);
    return;
  }
  EndDialog(IDOK);
}

void CMovieFrameDlg::OnCancel() {
  UpdateData(TRUE);
  if (!IsFrameInRange()) frameText = textOnOpening;
  EndDialog(IDCANCEL);
}

}  // namespace Zozur
