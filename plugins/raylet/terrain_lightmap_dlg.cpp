/*
 * Implements the terrain lighting tab and its small "Propagate ambients" dialog. LoadSettings
 * copies the plug-in's terrain settings and colours into the controls, and StoreSettings copies
 * them back after checking the lightmap sides. Generate stores the settings first and asks the
 * plug-in for a run only when they were accepted, so a refused size never reaches a run. Picking
 * the world ambient colour then opens the propagate dialog, whose two check boxes decide which
 * plug-in calls follow. The helpers below do nothing when a control is missing, and a missing
 * control reads as empty or unchecked.
 */
#include "plugins/raylet/terrain_lightmap_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/mfc/color_dialog.h"
#include "platform/mfc/msgbox.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/resources.h"
#include "plugins/raylet/terrain_lightmap_gen.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/number_text.h"

namespace Raylet {

namespace {

void SetCheck(CWnd* dialog, int id, int state) {
  if (CWnd* box = dialog->GetDlgItem(id)) box->SendMessage(BM_SETCHECK, static_cast<WPARAM>(state ? 1 : 0));
}

// Only a reply of exactly 1 (checked) gives 1, so a missing box or an indeterminate state of 2
// both read as unchecked.
int GetCheck(CWnd* dialog, int id) {
  CWnd* box = dialog->GetDlgItem(id);
  return box && box->SendMessage(BM_GETCHECK) == 1 ? 1 : 0;
}

std::string Text(CWnd* dialog, int id) {
  CWnd* control = dialog->GetDlgItem(id);
  return control ? control->GetWindowText() : std::string();
}

void SetText(CWnd* dialog, int id, const std::string& text) {
  if (CWnd* control = dialog->GetDlgItem(id)) control->SetWindowText(text.c_str());
}

}  // namespace

// --- Propagate ambients ---------------------------------------------------------------

CPropagateAmbientsDlg::CPropagateAmbientsDlg(CWnd* parent) : CDialog(IDD_PROPAGATE_AMBIENTS, parent) {}

// The boxes show the member values, so a caller can preset outside and inside before DoModal; by
// default outside is checked and inside is not.
BOOL CPropagateAmbientsDlg::OnInitDialog() {
  SetCheck(this, IDC_CHECK_OUTSIDE, outside);
  SetCheck(this, IDC_CHECK_INSIDE, inside);
  return TRUE;
}

// The boxes are read before CDialog::OnOK closes the dialog, so the caller finds the choices in
// outside and inside after DoModal returns.
void CPropagateAmbientsDlg::OnOK() {
  outside = GetCheck(this, IDC_CHECK_OUTSIDE) != 0;
  inside = GetCheck(this, IDC_CHECK_INSIDE) != 0;
  CDialog::OnOK();
}

// --- Terrain tab ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTerrainLightmapDlg, CDialog)
ON_BN_CLICKED(IDC_BUTTON_BROWSE, OnBrowseFile)
ON_BN_CLICKED(IDC_BUTTON_GENERATE, OnButtonGenerate)
ON_BN_CLICKED(IDC_BUTTON_AMBIENT, OnButtonAmbient)
ON_BN_CLICKED(IDC_BUTTON_SUN, OnButtonSun)
ON_BN_CLICKED(IDC_BUTTON_PROPAGATE, OnButtonPropagate)
END_MESSAGE_MAP()

CTerrainLightmapDlg::CTerrainLightmapDlg() : CDialog(IDD_TERRAIN_LIGHTMAP) {}

BOOL CTerrainLightmapDlg::OnInitDialog() {
  // LoadSettings sets and repaints these two buttons, so it relies on this subclassing having
  // happened first.
  m_ambient.SubclassDlgItem(IDC_BUTTON_AMBIENT, this);
  m_sun.SubclassDlgItem(IDC_BUTTON_SUN, this);
  return TRUE;
}

void CTerrainLightmapDlg::LoadSettings() {
  IPluginImpl& plugin = Plugin();
  SetText(this, IDC_EDIT_FILE, plugin.terrainFileName);
  SetText(this, IDC_EDIT_WIDTH, std::to_string(plugin.terrainWidth));
  SetText(this, IDC_EDIT_HEIGHT, std::to_string(plugin.terrainHeight));
  SetCheck(this, IDC_CHECK_RAYTRACE_BOTH, plugin.terrainRaytraceBoth);
  SetCheck(this, IDC_CHECK_USE_SUN, plugin.useSun);
  SetCheck(this, IDC_CHECK_PREVIEW, plugin.preview);
  m_ambient.SetColor(plugin.worldAmbient[0], plugin.worldAmbient[1], plugin.worldAmbient[2]);
  m_sun.SetColor(plugin.sunColour[0], plugin.sunColour[1], plugin.sunColour[2]);
  m_ambient.Invalidate();
  m_sun.Invalidate();
}

bool CTerrainLightmapDlg::StoreSettings() {
  IPluginImpl& plugin = Plugin();
  // The file name is stored as typed, without checks, even when a size below is refused.
  plugin.terrainFileName = Text(this, IDC_EDIT_FILE);
  // A size that is not a whole number of texels in the generator's range keeps
  // the one in force.
  bool refused = false;
  // Each side is checked on its own: a width of "512" with a height of "0" stores the width, keeps
  // the height in force and still refuses.
  for (auto [id, side] : {std::pair<int, int*>{IDC_EDIT_WIDTH, &plugin.terrainWidth},
                          std::pair<int, int*>{IDC_EDIT_HEIGHT, &plugin.terrainHeight}}) {
    int value = 0;
    if (Props_ReadTypedInt(Text(this, id).c_str(), &value) && value >= 1 && value <= CLightMapTerrGen::kMaxSide)
      *side = value;
    else
      refused = true;
  }
  // The check boxes are stored whatever happened to the sizes.
  plugin.terrainRaytraceBoth = GetCheck(this, IDC_CHECK_RAYTRACE_BOTH);
  plugin.useSun = GetCheck(this, IDC_CHECK_USE_SUN);
  plugin.preview = GetCheck(this, IDC_CHECK_PREVIEW);
  if (refused) {
    const std::string message =
        "Please enter an integer between 1 and " + std::to_string(CLightMapTerrGen::kMaxSide) + ".";
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    // Both edits are rewritten from the plug-in, so the user sees the sides that are actually in
    // force after a refusal.
    SetText(this, IDC_EDIT_WIDTH, std::to_string(plugin.terrainWidth));
    SetText(this, IDC_EDIT_HEIGHT, std::to_string(plugin.terrainHeight));
  }
  return !refused;
}

void CTerrainLightmapDlg::OnBrowseFile() {
  const std::string current = Text(this, IDC_EDIT_FILE);
  // A save-style dialog (FALSE) with .tga as default extension and an overwrite prompt, started
  // from the current text of the edit.
  CTaviskFileDialog dialog(FALSE, ".tga", current.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "Lightmap files (*.tga)|*.tga||", this);
  if (dialog.DoModal() != IDOK) return;
  // A relative name is stored here; Process turns it into a full path with
  // CTaviskFileDialog::FullPathOf before any file is read or written.
  SetText(this, IDC_EDIT_FILE, dialog.GetRelativePathName());
}

void CTerrainLightmapDlg::OnButtonGenerate() {
  // The run reads the plug-in's settings, so they are stored first; on a refused size no run is
  // requested.
  if (!StoreSettings()) return;
  Plugin().RequestGenerateTerrainLightmap();
}

bool CTerrainLightmapDlg::ChooseColour(CColorButton& button, float rgb[3]) {
  CColorDialog dialog(button.GetColorRef(), CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return false;
  const COLORREF chosen = dialog.GetColor();
  // Each byte becomes a fraction of 255, e.g. a red of 128 gives 0.502; the floats are written
  // straight into the caller's array, which here is a plug-in colour.
  const BYTE bytes[3] = {GetRValue(chosen), GetGValue(chosen), GetBValue(chosen)};
  for (int c = 0; c < 3; ++c) rgb[c] = bytes[c] / 255.0f;
  button.SetColorBytes(bytes[0], bytes[1], bytes[2]);
  button.Invalidate();
  return true;
}

void CTerrainLightmapDlg::OnButtonSun() {
  // The level's sun is updated only when a colour was chosen with OK.
  if (ChooseColour(m_sun, Plugin().sunColour)) Plugin().SetSunColourInLevel();
}

void CTerrainLightmapDlg::OnButtonAmbient() {
  IPluginImpl& plugin = Plugin();
  // The world ambient is already changed once a colour is chosen; cancelling the propagate dialog
  // afterwards only skips the two calls below.
  if (!ChooseColour(m_ambient, plugin.worldAmbient)) return;
  CResourceSwitch guard;
  CPropagateAmbientsDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // Both calls may run; the group reset runs before the world ambient is propagated.
  if (dialog.inside) plugin.ResetGroupAmbients();
  if (dialog.outside) plugin.PropagateWorldAmbient();
}

void CTerrainLightmapDlg::OnButtonPropagate() {
  // Nothing is propagated unless the user answers Yes.
  if (AfxMessageBox("Are you sure you want to copy ambients from groups and from world to objects?\n This procedure "
                    "is undoable.",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  Plugin().PropagateGroupAmbients();
}

}  // namespace Raylet
