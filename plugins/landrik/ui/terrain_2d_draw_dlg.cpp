/*
 * Runs the modeless 2D terrain-painting dialog: brush bitmap, colour slots, channel and tool
 * buttons, extent, power, hardness, blending and material. Brush values are read from and written
 * through the ITerrain2DDrawDlgUser given to SetUser, and most handlers return at once without
 * one. m_quiet marks writes the dialog makes to its own controls, so the edit-change handlers they
 * trigger do nothing. UpdateControls re-reads the controls and then enables and checks buttons.
 * Which buttons are live depends on whether the terrain-type edit mode is the editor's active
 * mode.
 */
#include "plugins/landrik/ui/terrain_2d_draw_dlg.h"

#include <algorithm>

#include "platform/host/terrain_overlay.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/data_exchange.h"
#include "platform/mfc/msgbox.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/paint2d/draw_2d_rules.h"
#include "plugins/landrik/plugin/plugin.h"
#include "plugins/landrik/ui/palette_color_dlg.h"
#include "shared/controls/slider_step.h"
#include "shared/ImageLib/image_palette.h"
#include "shared/controls/tavisk_file_dialog.h"

namespace Landrik {
namespace {

// A colour component as a byte, truncated.
BYTE ComponentByte(float v) {
  // 255/255 is 1, so values of 1 or more give 255. Values between 0 and 1 are truncated (0.5 gives
  // 127), and negatives and NaN give 0.
  if (v >= 255.0f / 255.0f) return 255;
  if (v > 0.0f) return static_cast<BYTE>(v * 255.0f);
  return 0;
}

// The value is clamped, then scaled to the 0..100 sliders and truncated: 0.257 gives 25.
int UnitSliderPosition(float value) { return static_cast<int>(ClampUnit(value) * 100.0f); }

// Default slot colours as RGBA with full alpha, used when the user has no palette.
const float kSlotColours[CTerrain2DDrawDlg::kSlots][4] = {
    {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1},
};

// A slot's click and double click.
#define ON_SLOT(i)                               \
  ON_BN_CLICKED(IDC_2D_SLOT_FIRST + i, OnSlot<i>) \
  {WM_COMMAND, BN_DOUBLECLICKED, IDC_2D_SLOT_FIRST + i, &afx::Void<&ThisClass::OnSlotDoubleClick<i>>},
// The control id is the template argument, so one handler template serves every channel button.
#define ON_CHANNEL(id) ON_BN_CLICKED(id, OnChannel<id>)

}  // namespace

BEGIN_MESSAGE_MAP(CTerrain2DDrawDlg, CDialog)
ON_MESSAGE(WM_CLOSE, OnCloseMessage)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_2D_EDIT_MODE, OnButtonEdit)
ON_BN_CLICKED(IDC_2D_BITMAP_BROWSE, OnButtonBitmapFile)
ON_SLOT(0) ON_SLOT(1) ON_SLOT(2) ON_SLOT(3) ON_SLOT(4) ON_SLOT(5) ON_SLOT(6) ON_SLOT(7)
ON_BN_CLICKED(IDC_2D_CURRENT_COLOUR, OnButtonCurrentColor)
ON_BN_CLICKED(IDC_2D_SAVE, OnButtonSave)
ON_EN_CHANGE(IDC_2D_EXTENT, OnChangeEditExtent)
ON_CHANNEL(IDC_RGB_VISIBLE) ON_CHANNEL(IDC_RGB_EDIT) ON_CHANNEL(IDC_RED_VISIBLE) ON_CHANNEL(IDC_RED_EDIT)
ON_CHANNEL(IDC_GREEN_VISIBLE) ON_CHANNEL(IDC_GREEN_EDIT) ON_CHANNEL(IDC_BLUE_VISIBLE) ON_CHANNEL(IDC_BLUE_EDIT)
ON_CHANNEL(IDC_ALPHA_VISIBLE) ON_CHANNEL(IDC_ALPHA_EDIT)
ON_BN_CLICKED(IDC_2D_TOOL_SET, OnButtonToolSet)
ON_BN_CLICKED(IDC_2D_TOOL_MUL, OnButtonToolMul)
ON_NOTIFY(UDN_DELTAPOS, IDC_2D_POWER_SPIN, OnDeltaposSpinPower)
ON_EN_CHANGE(IDC_2D_POWER, OnChangeEditPower)
ON_BN_CLICKED(IDC_2D_UNDO, OnButtonUndo)
ON_BN_CLICKED(IDC_2D_REDO, OnButtonRedo)
ON_BN_CLICKED(IDC_2D_MATERIAL_BROWSE, OnButtonMaterial)
ON_BN_CLICKED(IDC_2D_CM, OnButtonCm)
ON_EN_CHANGE(IDC_2D_HARDNESS, OnChangeEditHardness)
ON_NOTIFY(UDN_DELTAPOS, IDC_2D_HARDNESS_SPIN, OnDeltaposSpinHardness)
ON_BN_CLICKED(IDC_2D_TEXEL_MAPPING, OnBnClickedTexelMapping)
END_MESSAGE_MAP()

CTerrain2DDrawDlg::CTerrain2DDrawDlg() {
  // The window is created first, so the controls bound in DoDataExchange exist before their ranges
  // and positions are set.
  Create(IDD_TERRAIN_2D_DRAW, nullptr);
  // The extent slider runs from 0 to 1000. Blending, power and hardness run from 0 to 100,
  // matching UnitSliderPosition.
  m_extentSlider.SetRange(0, 1000);
  m_extentSlider.SetPos(0);
  m_blendingSlider.SetRange(0, 100);
  m_powerSlider.SetRange(0, 100);
  m_hardnessSlider.SetRange(0, 100);
  m_blending = 0.5f;
  m_blendingSlider.SetPos(static_cast<int>(100.0f * m_blending));
  // A fill state of 0 means neither colour set is shown yet, so the next FillColorSlots always
  // fills.
  m_fillState = 0;
  UpdateControls();
}

CTerrain2DDrawDlg::~CTerrain2DDrawDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CTerrain2DDrawDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_2D_EXTENT, m_extentEdit);
  DDX_Control(exchange, IDC_2D_BRUSH_BITMAP, m_bitmapButton);
  for (int i = 0; i < kSlots; ++i) DDX_Control(exchange, IDC_2D_SLOT_FIRST + i, m_slots[i]);
  DDX_Control(exchange, IDC_2D_CURRENT_COLOUR, m_current);
  DDX_Control(exchange, IDC_2D_EXTENT_SLIDER, m_extentSlider);
  DDX_Control(exchange, IDC_2D_BLENDING_SLIDER, m_blendingSlider);
  DDX_Control(exchange, IDC_2D_POWER_SLIDER, m_powerSlider);
  DDX_Control(exchange, IDC_2D_HARDNESS_SLIDER, m_hardnessSlider);
  DDX_Text(exchange, IDC_2D_BITMAP_PATH, m_bitmapPath);
  DDX_Text(exchange, IDC_2D_MATERIAL, m_materialName);
  DDX_Text(exchange, IDC_2D_POWER, m_power);
  DDX_Check(exchange, IDC_2D_CM, m_cm);
  DDX_Text(exchange, IDC_2D_HARDNESS, m_hardness);
  DDX_Check(exchange, IDC_2D_TEXEL_MAPPING, m_texelMapping);
}

void CTerrain2DDrawDlg::WriteControls() {
  // The earlier m_quiet is restored rather than cleared, so a write nested inside another quiet
  // section keeps it quiet.
  const bool quiet = m_quiet;
  m_quiet = true;
  UpdateData(FALSE);
  m_quiet = quiet;
}

bool CTerrain2DDrawDlg::IsModeActive() const {
  IEditorApp* app = Plugin().GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  // The plug-in's mode id must not be -1 and must equal the active mode.
  return modes && Plugin().TerrainTypeModeId() != -1 && modes->GetActiveModeId() == Plugin().TerrainTypeModeId();
}

// --- Set-up from the plug-in ---------------------------------------------------------------

void CTerrain2DDrawDlg::SetUser(ITerrain2DDrawDlgUser* user) {
  m_user = user;
  m_bitmapButton.SetUser(user);
  if (!user) return;
  m_power = user->GetPower();
  m_powerSlider.SetPos(UnitSliderPosition(m_power));
  m_hardness = user->GetHardness();
  m_hardnessSlider.SetPos(UnitSliderPosition(m_hardness));
  const char* material = user->GetMaterialName();
  m_materialName = material ? material : "";
  // The path is cleared, so the next material browse starts without a file name.
  m_materialPath.clear();
  m_texelMapping = user->GetTexelMapping() ? 1 : 0;
  // The new values go to the controls before UpdateControls reads the controls back into the
  // members. The other order would overwrite them with stale text.
  WriteControls();
  UpdateControls();
}

void CTerrain2DDrawDlg::SetExtentTarget(float* target) {
  m_extentTarget = target;
  if (!target) return;
  ShowExtent();
  SetExtentSlider();
}

void CTerrain2DDrawDlg::SetBrushBitmap(const CRawImage* image, const char* path) {
  // With both arguments null the current bitmap stays.
  if (image || path) m_bitmapButton.SetBitmap(image, path);
}

void CTerrain2DDrawDlg::UpdateControls() {
  // Control values are pulled into the members first, unless a quiet write is under way.
  if (!m_quiet) UpdateData(TRUE);
  const auto enable = [this](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  const auto press = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(id)) button->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  };
  enable(IDC_2D_EDIT_MODE, !m_bitmapPath.empty());
  enable(IDC_2D_SAVE, !m_bitmapPath.empty());
  enable(IDC_2D_EXTENT, m_extentTarget != nullptr);
  const bool active = IsModeActive();
  enable(IDC_2D_BITMAP_BROWSE, !active);
  press(IDC_2D_EDIT_MODE, active);
  // Without a user, only the edit, save, extent, browse and mode buttons are updated.
  if (!m_user) return;
  const int flags = m_user->GetChannelFlags();
  const char* name = m_user->GetFunctionName();
  const CImagePalette* palette = m_user->GetPalette();
  // Channel buttons are live only for true-colour images while the mode is active. Their checks
  // also need the button's flag bit.
  const bool on = (flags & CHANNEL_TRUE_COLOUR) && active;
  // The channel buttons are walked as one contiguous id range, from RGB visible to alpha edit.
  for (int id = IDC_RGB_VISIBLE; id <= IDC_ALPHA_EDIT; ++id) {
    enable(id, on);
    press(id, on && (flags & ChannelButtonBit(id)));
  }
  const std::string function = name ? name : "";
  enable(IDC_2D_TOOL_SET, active);
  press(IDC_2D_TOOL_SET, function == "Set");
  // "Mul" is disabled whenever the user has a palette.
  enable(IDC_2D_TOOL_MUL, active && !palette);
  press(IDC_2D_TOOL_MUL, function == "Mul");
  const BYTE mask = static_cast<BYTE>(ColourButtonMask(flags));
  for (CColorButton& slot : m_slots) {
    slot.SetChannelMask(mask);
    if (slot.GetSafeHwnd()) slot.Invalidate();
  }
  m_current.SetChannelMask(mask);
  if (m_current.GetSafeHwnd()) m_current.Invalidate();
  float world = 0;
  unsigned image = 0;
  m_user->GetSizes(&world, &image);
  // The centimetre check is enabled only when the user reports a nonzero image size.
  enable(IDC_2D_CM, image != 0);
}

// --- Colours -----------------------------------------------------------------------------

void CTerrain2DDrawDlg::FillColorSlots() {
  const CImagePalette* palette = m_user ? m_user->GetPalette() : nullptr;
  // The fill state is 1 for the default colours and 2 for palette colours. Slots are refilled only
  // when the user gains or loses a palette, not when one palette replaces another.
  if ((m_fillState == 2 && palette) || (m_fillState == 1 && !palette)) return;
  for (CColorButton& slot : m_slots) slot.SetShowText(false);
  if (palette) {
    // Slots past the palette's entries are black.
    for (int i = 0; i < kSlots; ++i) {
      const uint8_t* entry = palette->GetEntry(static_cast<unsigned>(i));
      if (entry)
        m_slots[i].SetColorBytes(entry[0], entry[1], entry[2]);
      else
        m_slots[i].SetColor(0, 0, 0, 1);
    }
    // The current colour starts at palette entry 0, or black when that entry is missing.
    const uint8_t* first = palette->GetEntry(0);
    if (first)
      m_current.SetColorBytes(first[0], first[1], first[2]);
    else
      m_current.SetColor(0, 0, 0, 1);
    m_fillState = 2;
  } else {
    for (int i = 0; i < kSlots; ++i)
      m_slots[i].SetColor(kSlotColours[i][0], kSlotColours[i][1], kSlotColours[i][2], kSlotColours[i][3]);
    m_current.SetColor(1, 0, 0, 1);
    m_fillState = 1;
  }
  for (CColorButton& slot : m_slots)
    if (slot.GetSafeHwnd()) slot.Invalidate();
  if (m_current.GetSafeHwnd()) m_current.Invalidate();
  m_redrawNeeded = 1;
  if (!m_user) return;
  float colour[4];
  m_current.GetColor(colour);
  // The current colour is pushed to the user after every refill.
  m_user->SetColor(colour);
}

void CTerrain2DDrawDlg::SelectColor(CColorButton& slot) {
  if (!m_user) return;
  float colour[4];
  slot.GetColor(colour);
  m_user->SetColor(colour);
  // The slot's colour becomes both the user's colour and the shown current colour.
  m_current.SetColor(colour[0], colour[1], colour[2], colour[3]);
  if (m_current.GetSafeHwnd()) m_current.Invalidate();
  m_redrawNeeded = 1;
}

void CTerrain2DDrawDlg::ChooseSlotColor(CColorButton& button) {
  if (!m_user) return;
  // Control values are read before the modal dialog, because WriteControls at the end writes the
  // members back.
  UpdateData(TRUE);
  float colour[4];
  button.GetColor(colour);
  BYTE r = ComponentByte(colour[0]), g = ComponentByte(colour[1]), b = ComponentByte(colour[2]);
  bool ok = false;
  if (const CImagePalette* palette = m_user->GetPalette()) {
    CPaletteColorDlg dialog(this);
    dialog.SetPalette(palette);
    // The palette dialog starts on the entry FindColor gives for the truncated bytes. After OK the
    // bytes come from the chosen entry.
    dialog.SetCurrentColor(r, g, b);
    if (dialog.DoModal() == IDOK) {
      dialog.GetColor(&r, &g, &b);
      ok = true;
    }
  } else {
    CColorDialog dialog(RGB(r, g, b), 275, this);
    if (dialog.DoModal() == IDOK) {
      const COLORREF chosen = dialog.GetColor();
      r = GetRValue(chosen), g = GetGValue(chosen), b = GetBValue(chosen);
      ok = true;
    }
  }
  if (ok) {
    button.SetColorBytes(r, g, b);
    if (button.GetSafeHwnd()) button.Invalidate();
    // Editing a slot also makes it the current colour. Editing the current colour changes only
    // that button.
    if (&button != &m_current) {
      m_current.SetColorBytes(r, g, b);
      if (m_current.GetSafeHwnd()) m_current.Invalidate();
      m_redrawNeeded = 1;
    }
    float current[4];
    m_current.GetColor(current);
    // After OK the user always receives the current colour, even when a slot other than the
    // current one was edited.
    m_user->SetColor(current);
  }
  // This runs on cancel too, restoring the controls from the members.
  WriteControls();
}

void CTerrain2DDrawDlg::OnButtonCurrentColor() { ChooseSlotColor(m_current); }

// --- Channels and tools --------------------------------------------------------------------

void CTerrain2DDrawDlg::OnChannelToggle(int button) {
  if (!m_user) return;
  const int flags = m_user->GetChannelFlags();
  // NextChannelFlags decides the new flags. The user is told only when they change, but the
  // buttons are refreshed either way.
  const int next = NextChannelFlags(button, flags);
  if (next != flags) m_user->SetChannelFlags(next);
  UpdateControls();
}

void CTerrain2DDrawDlg::OnButtonToolSet() {
  if (!m_user) return;
  m_user->OnFunctionChange("Set");
  UpdateControls();
}

void CTerrain2DDrawDlg::OnButtonToolMul() {
  if (!m_user) return;
  m_user->OnFunctionChange("Mul");
  UpdateControls();
}

// --- Extent, power, hardness, sliders --------------------------------------------------------

void CTerrain2DDrawDlg::ShowExtent() {
  if (!m_extentTarget) return;
  float world = 0;
  unsigned image = 0;
  if (m_user) m_user->GetSizes(&world, &image);
  const bool quiet = m_quiet;
  m_quiet = true;
  // The write is quiet, so OnChangeEditExtent ignores the text the dialog puts in the edit itself.
  m_extentEdit.SetWindowText(ExtentText(*m_extentTarget, m_cm != 0, image, world).c_str());
  m_quiet = quiet;
}

void CTerrain2DDrawDlg::SetExtentSlider() {
  if (!m_extentTarget) return;
  float world = 0;
  unsigned image = 0;
  if (m_user) m_user->GetSizes(&world, &image);
  m_extentSlider.SetPos(ExtentSliderPosition(*m_extentTarget, world));
}

void CTerrain2DDrawDlg::OnChangeEditExtent() {
  if (m_quiet || !m_extentTarget) return;
  float world = 0;
  unsigned image = 0;
  if (m_user) m_user->GetSizes(&world, &image);
  *m_extentTarget = ExtentFromText(m_extentEdit.GetWindowText().c_str(), m_cm != 0, image, world);
  SetExtentSlider();
}

void CTerrain2DDrawDlg::OnButtonCm() {
  // The new check state is read first, then the same extent is shown again in the new unit.
  UpdateData(TRUE);
  SetExtentSlider();
  ShowExtent();
}

void CTerrain2DDrawDlg::ChangeUnit(float* value, CSliderCtrl& slider, void (ITerrain2DDrawDlgUser::*store)(float)) {
  if (m_quiet || !m_user) return;
  m_quiet = true;
  UpdateData(TRUE);
  m_quiet = false;
  *value = ClampUnit(*value);
  WriteControls();
  slider.SetPos(UnitSliderPosition(*value));
  (m_user->*store)(*value);
}

void CTerrain2DDrawDlg::OnChangeEditPower() { ChangeUnit(&m_power, m_powerSlider, &ITerrain2DDrawDlgUser::SetPower); }

void CTerrain2DDrawDlg::OnChangeEditHardness() {
  ChangeUnit(&m_hardness, m_hardnessSlider, &ITerrain2DDrawDlgUser::SetHardness);
}

// The up-downs keep their reversed default range: the up arrow reports -1
// and raises the value.
void CTerrain2DDrawDlg::StepUnit(NMHDR* header, LRESULT* result, float* value, CSliderCtrl& slider,
                                 void (ITerrain2DDrawDlgUser::*store)(float)) {
  if (result) *result = 0;
  if (!m_user || !header) return;
  *value = ClampUnit(*value - 0.01f * static_cast<float>(reinterpret_cast<NMUPDOWN*>(header)->iDelta));
  WriteControls();
  (m_user->*store)(*value);
  slider.SetPos(UnitSliderPosition(*value));
}

void CTerrain2DDrawDlg::OnDeltaposSpinPower(NMHDR* header, LRESULT* result) {
  StepUnit(header, result, &m_power, m_powerSlider, &ITerrain2DDrawDlgUser::SetPower);
}

void CTerrain2DDrawDlg::OnDeltaposSpinHardness(NMHDR* header, LRESULT* result) {
  StepUnit(header, result, &m_hardness, m_hardnessSlider, &ITerrain2DDrawDlgUser::SetHardness);
}

void CTerrain2DDrawDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  UpdateData(TRUE);
  // The scroll bar pointer is only used for its window handle, which is matched against each
  // slider.
  CWnd* control = reinterpret_cast<CWnd*>(bar);
  const HWND handle = control ? control->m_hWnd : nullptr;
  CSliderCtrl* sliders[] = {&m_blendingSlider, &m_powerSlider, &m_hardnessSlider, &m_extentSlider};
  for (CSliderCtrl* slider : sliders) {
    if (!handle || slider->m_hWnd != handle) continue;
    const int low = slider->GetRangeMin(), high = slider->GetRangeMax();
    slider->SetPos(SliderStepPosition(*slider, code, position));
    const int p = slider->GetPos();
    if (slider == &m_blendingSlider) {
      // Position over range span: position 30 on 0..100 gives 0.3, and an empty range gives 0.
      m_blending = high != low ? static_cast<float>(p) / static_cast<float>(high - low) : 0.0f;
      IEditorApp* app = Plugin().GetApp();
      // The overlay's blending is set only while the mode is active.
      ITerrainOverlay* overlay = app && IsModeActive() ? app->GetTerrainOverlay() : nullptr;
      if (overlay) overlay->SetBlending(m_blending);
    } else if (slider == &m_extentSlider) {
      if (m_extentTarget) {
        float world = 0;
        unsigned image = 0;
        if (m_user) m_user->GetSizes(&world, &image);
        *m_extentTarget = ExtentFromSlider(p, world);
        ShowExtent();
      }
    } else if (m_user) {
      float* value = slider == &m_powerSlider ? &m_power : &m_hardness;
      *value = static_cast<float>(p) * 0.01f;
      if (slider == &m_powerSlider)
        m_user->SetPower(*value);
      else
        m_user->SetHardness(*value);
      WriteControls();
    }
    // At most one slider can match the handle, so the loop stops there.
    break;
  }
  CDialog::OnHScroll(code, position, bar);
  // The editor is redrawn after every scroll message, including ones from no known slider.
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

// --- Mode, files, undo ---------------------------------------------------------------------

void CTerrain2DDrawDlg::OnButtonEdit() {
  if (IsModeActive()) {
    // A mode id of -1 leaves the edit mode. Entering it also fills the colour slots.
    Plugin().SetMode(-1, 0);
  } else {
    Plugin().SetMode(Plugin().TerrainTypeModeId(), 0);
    FillColorSlots();
  }
  UpdateControls();
}

void CTerrain2DDrawDlg::OnButtonBitmapFile() {
  UpdateData(TRUE);
  // A save dialog with an overwrite prompt, because OnButtonSave writes the picture to this path.
  CTaviskFileDialog dialog(FALSE, nullptr, m_bitmapPath.c_str(), OFN_OVERWRITEPROMPT,
                           "Bitmap files (*.dds; *.png; *.jpg; *.tga)|*.dds;*.png;*.jpg;*.tga||", this);
  if (dialog.DoModal() != IDOK) return;
  m_bitmapPath = dialog.GetRelativePathName();
  WriteControls();
  UpdateControls();
}

void CTerrain2DDrawDlg::OnButtonSave() {
  UpdateData(TRUE);
  CModeEditTerrainType* mode = Plugin().TerrainTypeMode();
  // Nothing is shown when there is no mode or the save succeeds. Only a failed save reports.
  if (!mode || mode->SaveImage(m_bitmapPath.c_str())) return;
  const std::string text =
      "Failed to save picture " + CModeEditTerrainType::PictureFile(m_bitmapPath) + ".\nThe file is unchanged.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

void CTerrain2DDrawDlg::OnButtonMaterial() {
  if (!m_user) return;
  CTaviskFileDialog dialog(TRUE, "mat", m_materialPath.c_str(), OFN_FILEMUSTEXIST, "Material files (*.mat)|*.mat||",
                           this);
  if (dialog.DoModal() != IDOK) return;
  // The file name is shown in the dialog. The relative path is kept as the starting name for the
  // next browse.
  m_materialName = dialog.GetFileName();
  m_materialPath = dialog.GetRelativePathName();
  WriteControls();
  m_user->SetMaterialName(m_materialName.c_str());
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CTerrain2DDrawDlg::OnBnClickedTexelMapping() {
  if (!m_user) return;
  UpdateData(TRUE);
  m_user->SetTexelMapping(m_texelMapping != 0);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CTerrain2DDrawDlg::OnButtonUndo() {
  if (m_user) m_user->Undo();
}

void CTerrain2DDrawDlg::OnButtonRedo() {
  if (m_user) m_user->Redo();
}

LRESULT CTerrain2DDrawDlg::OnCloseMessage(WPARAM, LPARAM) {
  // Closing only hides the window, so its state stays for the next showing. The destructor
  // destroys it.
  ShowWindow(SW_HIDE);
  return 0;
}

}  // namespace Landrik
