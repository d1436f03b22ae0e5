#include "plugins/zozur/dialogs/key_attr_choosers.h"

#include <cstdio>

#include "platform/host/editor_app.h"
#include "platform/mfc/color_dialog.h"
#include "plugins/zozur/dialogs/attr_colour.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/plugin/resource_switch.h"

namespace Zozur {

namespace {

const char kSoundFilter[] = "Wav files (*.wav)|*.wav|OGG files (*.ogg)|*.ogg||";
const char kBipedPrefix[] = "Bip01";
const float kByteToUnit = 0.003921569f;

}  // namespace

void ChooseCameraName(AttrButtonRequest* request) {
  CResourceSwitch guard;
  CChooseMovieCameraDlg dialog;
  dialog.film = FilmLink().GetCurrentFilm();
  dialog.chosenName = request->text;
  if (dialog.DoModal() == IDOK) request->text = dialog.chosenName;
}

void ChooseSoundFile(AttrButtonRequest* request) {
  CTaviskFileDialog dialog(TRUE, ".wav", request->text.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSoundFilter);
  if (dialog.DoModal() == IDOK) request->text = dialog.GetRelativePathName();
}

void ChooseMeshElement(AttrButtonRequest* request) {
  IEditorApp* app = HostLink().GetApp();
  // Without an object there is nothing to choose from.
  if (!app || !request->object) return;
  const char* chosen = app->ChooseMeshElement(request->object, request->text.c_str());
  if (!chosen) return;
  const std::string full = chosen;
  const size_t prefix = sizeof kBipedPrefix - 1;
  request->text = full.compare(0, prefix, kBipedPrefix) == 0 && full.size() > prefix ? full.substr(prefix + 1) : full;
  if (CZozurMainCtrl* main = WindowsLink().GetMainCtrl())
    if (CTrackCtrl* row = main->FindRowByObject(request->object))
      row->SetAnimationKeyElement(full.c_str(), request->object);
}

void ChooseAnimation(AttrButtonRequest* request) {
  IEditorApp* app = HostLink().GetApp();
  if (!app || !request->object) return;
  const char* chosen = app->ChooseAnimation(request->object, request->text.c_str());
  request->text = chosen ? chosen : "";
}

void ChooseFxName(AttrButtonRequest* request) {
  IEditorApp* app = HostLink().GetApp();
  if (!app) return;
  if (const char* chosen = app->ChooseFxName(request->fxType, request->text.c_str())) request->text = chosen;
}

void ChooseColor(AttrButtonRequest* request) {
  CMemberValue value;
  value.SetType(MEMBER_VECTOR);
  value.SetFromText(request->text.c_str());
  float rgb[3];
  value.GetVector(rgb);
  CColorDialog dialog(ColourFromFloats(rgb), CC_FULLOPEN | CC_ANYCOLOR);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF colour = dialog.GetColor();
  char text[96];
  std::snprintf(text, sizeof text, " %5.3f , %5.3f , %5.3f", (colour & 0xFF) * kByteToUnit,
                ((colour >> 8) & 0xFF) * kByteToUnit, ((colour >> 16) & 0xFF) * kByteToUnit);
  request->text = text;
}

}  // namespace Zozur
