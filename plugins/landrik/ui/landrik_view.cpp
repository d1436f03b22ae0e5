/*
 * Implements the terrain panel, a form view that shows the plugin's current brush in edit fields,
 * up-down controls and sliders, and writes the user's changes back to that brush. Edits follow one
 * path: UpdateData(TRUE) reads the controls into the members, the value is clamped or restored
 * from the brush, UpdateData(FALSE) shows it again, and then the brush setter and the slider
 * follow. UpdateBrushControls reloads every control from the current brush, and
 * EnableBrushControls disables them while no brush is current. The view registers itself as the
 * plugin's panel when it is constructed and owns the attribute copies shown in its list. It also
 * runs the tool buttons, the preset list and its file, the height map resolution, undo and the
 * mask.
 */
#include "plugins/landrik/ui/landrik_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/crt/paths.h"
#include "platform/host/engine.h"
#include "platform/mfc/data_exchange.h"
#include "platform/mfc/msgbox.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/modes/mode_terraforming.h"
#include "plugins/landrik/plugin/file_copy.h"
#include "plugins/landrik/plugin/plugin.h"
#include "shared/controls/slider_step.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/math/float_to_int.h"
#include "shared/props/member.h"

namespace Landrik {
namespace {

// Relative to the current folder.
const char kPresetsFile[] = ".\\PredefinedBrushes.ini";
// Fade and extent sliders span a quarter of the terrain's x size.
const float kSizeSteps = 128000.0f;
const int kSizeSliderMax = 32000;

// Controls switched with the current brush (besides the attribute list).
const int kBrushControls[] = {IDC_BITMAP,        IDC_EDIT_POWER,    IDC_SPIN_POWER,     IDC_SLIDER_POWER,
                              IDC_EDIT_DENSITY,  IDC_SPIN_DENSITY,  IDC_SLIDER_DENSITY, IDC_EDIT_FADE,
                              IDC_SPIN_FADE,     IDC_SLIDER_FADE,   IDC_ADD_TO_DEFINED, IDC_SLIDER_EXTENT,
                              IDC_EDIT_EXTENT,   IDC_EDIT_HARDNESS, IDC_SPIN_HARDNESS,  IDC_SLIDER_HARDNESS,
                              IDC_MASK_BROWSE,   IDC_MASK};

// Pairs a tool button with the brush function name used to find the brush and to tick the button.
struct Tool {
  int id;
  const char* function;
};
const Tool kTools[] = {{IDC_TOOL_BLUR, "BlurFunction"},
                       {IDC_TOOL_POINT_HEIGHT, "PointHeightFunction"},
                       {IDC_TOOL_RELATIVE_HEIGHT, "RelativeHeightFunction"},
                       {IDC_TOOL_SET_HEIGHT, "SetHeightFunction"},
                       {IDC_TOOL_POSTERIZE, "PosterizeFunction"},
                       {IDC_TOOL_RAMP, "RampFunction"}};

// `file` with `tag` inserted before its extension.
std::string BesideName(const char* file, const char* tag) {
  // Inserts the tag only at a dot after the last separator that does not directly follow it.
  // ".\\PredefinedBrushes.ini" becomes ".\\PredefinedBrushes__Copy.ini", while "dir\\.x" becomes
  // "dir\\.x__Copy".
  std::string name = file;
  const size_t dot = name.rfind('.');
  const size_t folder = name.find_last_of("\\/");
  if (dot != std::string::npos && (folder == std::string::npos || dot > folder + 1))
    name.insert(dot, tag);
  else
    name += tag;
  return name;
}

// Callers check that the value is finite before clamping it.
float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }


}  // namespace

IMPLEMENT_DYNCREATE(CLandrikView, CFormView)

BEGIN_MESSAGE_MAP(CLandrikView, CFormView)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_UNDO, OnButtonUndo)
ON_BN_CLICKED(IDC_REDO, OnButtonRedo)
ON_EN_CHANGE(IDC_EDIT_POWER, OnChangeEditPower)
ON_EN_CHANGE(IDC_EDIT_DENSITY, OnEnChangeEditDensity)
ON_EN_CHANGE(IDC_EDIT_FADE, OnEnChangeEditFade)
ON_EN_CHANGE(IDC_EDIT_HARDNESS, OnEnChangeEditHardness)
ON_EN_CHANGE(IDC_EDIT_EXTENT, OnChangeEditExtent)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_POWER, OnDeltaposSpinPower)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_DENSITY, OnDeltaposSpinDensity)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_FADE, OnDeltaposSpinFade)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_HARDNESS, OnDeltaposSpinHardness)
ON_BN_CLICKED(IDC_SAVE_BRUSHES, SaveBrushes)
ON_BN_CLICKED(IDC_ADD_TO_DEFINED, OnButtonAddToDefinedBrushes)
ON_LBN_SELCHANGE(IDC_LIST_BRUSHES, OnLbnSelchangeListBrushes)
ON_BN_CLICKED(IDC_SAVE_HEIGHT_MAP_AS, OnButtonSaveHeightMapAs)
ON_BN_CLICKED(IDC_UPDATE_NORMALS, OnButtonUpdateNormals)
ON_BN_CLICKED(IDC_TOOL_BLUR, OnButtonToolBlur)
ON_BN_CLICKED(IDC_TOOL_POINT_HEIGHT, OnButtonToolPointHeight)
ON_BN_CLICKED(IDC_TOOL_RELATIVE_HEIGHT, OnButtonToolRelativeHeight)
ON_BN_CLICKED(IDC_TOOL_SET_HEIGHT, OnButtonToolSetHeight)
ON_BN_CLICKED(IDC_TOOL_RAMP, OnButtonToolRamp)
ON_BN_CLICKED(IDC_TOOL_POSTERIZE, OnButtonToolPosterize)
ON_CBN_SELCHANGE(IDC_COMBO_RESOLUTION, OnCbnSelchangeComboResolution)
ON_BN_CLICKED(IDC_AUTO_UPDATE, OnBnClickedAutoUpdate)
ON_BN_CLICKED(IDC_MATERIAL_BROWSE, OnButtonMaterial)
ON_BN_CLICKED(IDC_MASK_BROWSE, OnButtonMask)
ON_BN_CLICKED(IDC_MASK, OnBnClickedMask)
END_MESSAGE_MAP()

CLandrikView::CLandrikView() : CFormView(IDD_LANDRIK_VIEW) { Plugin().SetPanel(this); }

// Clears the plugin's panel only if it is still this view, so a newer panel stays registered.
CLandrikView::~CLandrikView() {
  if (Plugin().Panel() == this) Plugin().SetPanel(nullptr);
  DeleteAttributeCopies();
}

// The view owns the members filled by GetFunctionAttributes until the next refresh or its
// destruction.
void CLandrikView::DeleteAttributeCopies() {
  for (CMember* member : m_attributeCopies) delete member;
  m_attributeCopies.clear();
}

void CLandrikView::DoDataExchange(CDataExchange* exchange) {
  CFormView::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_COMBO_RESOLUTION, m_resolution);
  DDX_Control(exchange, IDC_SLIDER_POWER, m_powerSlider);
  DDX_Control(exchange, IDC_SLIDER_FADE, m_fadeSlider);
  DDX_Control(exchange, IDC_SLIDER_DENSITY, m_densitySlider);
  DDX_Control(exchange, IDC_SPIN_POWER, m_powerSpin);
  DDX_Control(exchange, IDC_SPIN_FADE, m_fadeSpin);
  DDX_Control(exchange, IDC_SPIN_DENSITY, m_densitySpin);
  // This runs on every UpdateData. The attribute list is attached, given its host and prepared
  // only the first time.
  if (!m_attributes.GetSafeHwnd()) {
    DDX_Control(exchange, IDC_ATTRIBUTES, m_attributes);
    m_attributes.SetHost(Plugin().GetApp(), Plugin().GetScene());
    m_attributes.PreSubclassWindow();
  }
  DDX_Control(exchange, IDC_LIST_BRUSHES, m_presets);
  DDX_Control(exchange, IDC_BITMAP, m_bitmap);
  DDX_Control(exchange, IDC_SLIDER_EXTENT, m_extentSlider);
  DDX_Control(exchange, IDC_SLIDER_HARDNESS, m_hardnessSlider);
  DDX_Control(exchange, IDC_SPIN_HARDNESS, m_hardnessSpin);
  DDX_Text(exchange, IDC_EDIT_DENSITY, m_density);
  DDX_Text(exchange, IDC_EDIT_POWER, m_power);
  DDX_Text(exchange, IDC_EDIT_FADE, m_fade);
  DDX_Text(exchange, IDC_EDIT_EXTENT, m_extent);
  DDX_Check(exchange, IDC_AUTO_UPDATE, m_autoUpdate);
  DDX_Text(exchange, IDC_MATERIAL_NAME, m_materialName);
  DDX_Text(exchange, IDC_MASK_NAME, m_maskName);
  DDX_Text(exchange, IDC_EDIT_HARDNESS, m_hardness);
  DDX_Check(exchange, IDC_MASK, m_mask);
}

void CLandrikView::OnInitialUpdate() { CFormView::OnInitialUpdate(); }

void CLandrikView::OnUpdate(CWnd*, LPARAM, CObject*) {
  // Done once: the first column takes 3/5 of the width and the second the rest. A width of 250
  // gives 150 and 100.
  if (!m_columnsInserted) {
    CRect client;
    m_attributes.GetClientRect(&client);
    const int first = client.Width() * 3 / 5;
    m_attributes.InsertColumn(0, "Attribute", LVCFMT_LEFT, first);
    m_attributes.InsertColumn(1, "Value", LVCFMT_LEFT, client.Width() - first);
    m_columnsInserted = true;
  }
  CSpinButtonCtrl* spins[] = {&m_powerSpin, &m_densitySpin, &m_fadeSpin};
  int buddies[] = {IDC_EDIT_POWER, IDC_EDIT_DENSITY, IDC_EDIT_FADE};
  for (int i = 0; i < 3; ++i) {
    spins[i]->SetRange32(0, 100);
    spins[i]->SetBuddy(GetDlgItem(buddies[i]));
  }
  FillResolutionCombo();
  AddBrushToList();
  UpdateBrushControls();
  EnableBrushControls();
  m_autoUpdate = Plugin().NormalsAutoUpdate() ? 1 : 0;
  m_materialName = Plugin().TerrainMaterial();
  UpdateData(FALSE);
}

// --- Values, sliders, up-downs ---------------------------------------------------------

float CLandrikView::TerrainSizeX() {
  // Returns 0 without a terrain, which sends the size sliders to 0.
  IEngineTerrain* terrain = Plugin().GetTerrain();
  if (!terrain) return 0.0f;
  Vector3 size;
  terrain->GetSize(&size);
  return std::fabs(size.x);
}

// Fade and extent map through the terrain's x size. Other values map as value * 100 within 0..100,
// so a power of 0.37 gives 37.
int CLandrikView::PositionFor(UINT sliderId, float value) {
  if (sliderId == IDC_SLIDER_FADE || sliderId == IDC_SLIDER_EXTENT) {
    const float x = TerrainSizeX();
    if (x == 0.0f) return 0;
    return ClampedInt(value / x * kSizeSteps, 0, kSizeSliderMax, 0);
  }
  return ClampedInt(value * 100.0f, 0, 100, 0);
}

// The inverse of PositionFor. Position 16000 on a 2000-wide terrain gives 250, and power position
// 37 gives 0.37.
float CLandrikView::ValueFor(UINT sliderId, int position) {
  if (sliderId == IDC_SLIDER_FADE || sliderId == IDC_SLIDER_EXTENT) {
    const float x = TerrainSizeX();
    if (x == 0.0f || position == 0) return 0.0f;
    return static_cast<float>(position) * x / kSizeSteps;
  }
  return static_cast<float>(position) * 0.01f;
}

void CLandrikView::SetSlider(CSliderCtrl& slider, UINT sliderId, float value) {
  const bool size = sliderId == IDC_SLIDER_FADE || sliderId == IDC_SLIDER_EXTENT;
  // Redraw stays off while the range and position change, then the slider is repainted once.
  slider.SendMessage(WM_SETREDRAW, FALSE);
  slider.SetRange(0, size ? kSizeSliderMax : 100);
  slider.SetPos(PositionFor(sliderId, value));
  slider.SendMessage(WM_SETREDRAW, TRUE);
  slider.Invalidate();
}

void CLandrikView::SetSliders() {
  SetSlider(m_extentSlider, IDC_SLIDER_EXTENT, m_extent);
  SetSlider(m_powerSlider, IDC_SLIDER_POWER, m_power);
  SetSlider(m_densitySlider, IDC_SLIDER_DENSITY, m_density);
  SetSlider(m_fadeSlider, IDC_SLIDER_FADE, m_fade);
  SetSlider(m_hardnessSlider, IDC_SLIDER_HARDNESS, m_hardness);
}

// A value that is no finite number never reaches the brush: the field shows
// the brush's value again.
void CLandrikView::EditChanged(float& value, float low, float high, float (ILandrikBrush::*load)(),
                               void (ILandrikBrush::*store)(float), CSliderCtrl& slider, UINT sliderId,
                               const char* noBrush) {
  // Without a brush only `noBrush` is logged and the field is left as typed.
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (!brush) {
    Log_Printf("%s", noBrush);
    return;
  }
  // If the dialog data exchange rejects the text, nothing is stored.
  if (!UpdateData(TRUE)) return;
  // Power 1.5 becomes 1.0, and infinity is replaced by the brush's own value.
  value = std::isfinite(value) ? Clamp(value, low, high) : (brush->*load)();
  UpdateData(FALSE);
  (brush->*store)(value);
  SetSlider(slider, sliderId, value);
}

void CLandrikView::OnChangeEditPower() {
  EditChanged(m_power, 0.0f, 1.0f, &ILandrikBrush::GetPower, &ILandrikBrush::SetPower, m_powerSlider,
              IDC_SLIDER_POWER, "[CLandrikView::OnChangeEditPower] no current brush\n");
}

void CLandrikView::OnEnChangeEditDensity() {
  EditChanged(m_density, 0.0f, 100.0f, &ILandrikBrush::GetUsageDensity, &ILandrikBrush::SetUsageDensity,
              m_densitySlider, IDC_SLIDER_DENSITY, "[CLandrikView::OnEnChangeEditDensity] no current brush\n");
}

void CLandrikView::OnEnChangeEditFade() {
  EditChanged(m_fade, 0.0f, 1000000.0f, &ILandrikBrush::GetFadeFactor, &ILandrikBrush::SetFadeFactor, m_fadeSlider,
              IDC_SLIDER_FADE, "[CLandrikView::OnEnChangeEditFade] no current brush\n");
}

void CLandrikView::OnEnChangeEditHardness() {
  EditChanged(m_hardness, 0.0f, 100.0f, &ILandrikBrush::GetHardness, &ILandrikBrush::SetHardness, m_hardnessSlider,
              IDC_SLIDER_HARDNESS, "[CLandrikView::OnEnChangeEditHardness] no current brush\n");
}

// Unlike the other fields, extent is not clamped, and its slider follows even without a brush. A
// non-finite value falls back to the brush's extent or 0.
void CLandrikView::OnChangeEditExtent() {
  if (!UpdateData(TRUE)) return;
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (!std::isfinite(m_extent)) {
    m_extent = brush ? brush->GetExtent() : 0.0f;
    UpdateData(FALSE);
  }
  SetSlider(m_extentSlider, IDC_SLIDER_EXTENT, m_extent);
  if (brush) brush->SetExtent(m_extent);
}

void CLandrikView::Step(NMHDR* header, LRESULT* result, float& value, float step,
                        void (CLandrikView::*changed)()) {
  *result = 0;
  if (!UpdateData(TRUE)) return;
  // Power 0.5 with iDelta 1 becomes 0.51. The edit handler then clamps the value and stores it.
  value += step * static_cast<float>(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
  UpdateData(FALSE);
  (this->*changed)();
}

void CLandrikView::OnDeltaposSpinPower(NMHDR* header, LRESULT* result) {
  Step(header, result, m_power, 0.01f, &CLandrikView::OnChangeEditPower);
}

void CLandrikView::OnDeltaposSpinDensity(NMHDR* header, LRESULT* result) {
  Step(header, result, m_density, 1.0f, &CLandrikView::OnEnChangeEditDensity);
}

void CLandrikView::OnDeltaposSpinFade(NMHDR* header, LRESULT* result) {
  Step(header, result, m_fade, 1.0f, &CLandrikView::OnEnChangeEditFade);
}

// The default reversed range reports -1 for the up arrow: subtracting
// raises the value.
void CLandrikView::OnDeltaposSpinHardness(NMHDR* header, LRESULT* result) {
  Step(header, result, m_hardness, -0.01f, &CLandrikView::OnEnChangeEditHardness);
}

// Finds the slider whose window sent the message, turns its new position into a value and stores
// that in the field and the brush.
void CLandrikView::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  if (!UpdateData(TRUE)) return;
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (!brush) {
    Log_Printf("[CLandrikView::OnHScroll] no current brush\n");
    return;
  }
  // A null bar means the message came from the view's own scroll bar, which no slider matches.
  CWnd* control = reinterpret_cast<CWnd*>(bar);
  const HWND handle = control ? control->m_hWnd : nullptr;
  struct Slider {
    CSliderCtrl* slider;
    UINT id;
    float* value;
    void (ILandrikBrush::*store)(float);
  } sliders[] = {
      {&m_powerSlider, IDC_SLIDER_POWER, &m_power, &ILandrikBrush::SetPower},
      {&m_densitySlider, IDC_SLIDER_DENSITY, &m_density, &ILandrikBrush::SetUsageDensity},
      {&m_fadeSlider, IDC_SLIDER_FADE, &m_fade, &ILandrikBrush::SetFadeFactor},
      {&m_extentSlider, IDC_SLIDER_EXTENT, &m_extent, &ILandrikBrush::SetExtent},
      {&m_hardnessSlider, IDC_SLIDER_HARDNESS, &m_hardness, &ILandrikBrush::SetHardness},
  };
  for (const Slider& s : sliders) {
    if (!handle || s.slider->m_hWnd != handle) continue;
    const int p = SliderStepPosition(*s.slider, code, position);
    s.slider->SetPos(p);
    *s.value = ValueFor(s.id, p);
    (brush->*s.store)(*s.value);
    UpdateData(FALSE);
    return;
  }
}

// --- Loading from the brush ---------------------------------------------------------------

void CLandrikView::UpdateBrushControls() {
  // With no current brush every field is zeroed and the mask is cleared.
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (brush) {
    m_density = brush->GetUsageDensity();
    m_power = brush->GetPower();
    m_fade = brush->GetFadeFactor();
    m_extent = brush->GetExtent();
    m_hardness = brush->GetHardness();
    m_maskName = brush->GetMaskPath();
    m_mask = brush->IsMaskEnabled() ? 1 : 0;
  } else {
    m_density = m_power = m_fade = m_extent = m_hardness = 0.0f;
    m_maskName.clear();
    m_mask = 0;
  }
  // SetBrush drops the cached preview, so the button redraws from the new brush's bitmap.
  m_bitmap.SetBrush(brush);
  m_bitmap.Invalidate();
  SetSliders();
  UpdateAttributes();
  UpdateToolButtons();
  UpdateData(FALSE);
}

void CLandrikView::EnableBrushControls() {
  // Controls are enabled exactly while a brush is current.
  const BOOL on = Plugin().CurrentBrush() != nullptr;
  for (int id : kBrushControls)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  m_attributes.EnableWindow(on);
}

void CLandrikView::UpdateToolButtons() {
  ILandrikBrush* brush = Plugin().CurrentBrush();
  const char* name = brush ? brush->GetFunctionName() : nullptr;
  for (const Tool& tool : kTools)
    if (CWnd* button = GetDlgItem(tool.id))
      button->SendMessage(BM_SETCHECK, name && std::strcmp(name, tool.function) == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// --- Tools ---------------------------------------------------------------------------------

void CLandrikView::OnButtonToolBlur() { ToolClicked("BlurFunction"); }
void CLandrikView::OnButtonToolPointHeight() { ToolClicked("PointHeightFunction"); }
void CLandrikView::OnButtonToolRelativeHeight() { ToolClicked("RelativeHeightFunction"); }
void CLandrikView::OnButtonToolSetHeight() { ToolClicked("SetHeightFunction"); }
void CLandrikView::OnButtonToolRamp() { ToolClicked("RampFunction"); }
void CLandrikView::OnButtonToolPosterize() { ToolClicked("PosterizeFunction"); }

void CLandrikView::ToolClicked(const char* functionName) {
  if (!functionName) {
    Console_Printf("[CLandrikView::ToolClicked] null ptr passed to function\n");
    return;
  }
  ILandrikBrush* brush = Plugin().CurrentBrush();
  const char* current = brush ? brush->GetFunctionName() : nullptr;
  // Clicking the active tool during terraforming stops it; any other click starts the tool.
  if (current && std::strcmp(current, functionName) == 0 && Plugin().IsTerraforming())
    StopTool();
  else
    StartTool(functionName);
}

void CLandrikView::StopTool() {
  // Terraforming is disabled before the current brush is cleared.
  Plugin().EnableTerraforming(false);
  Plugin().SetCurrentBrush(nullptr);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CLandrikView::StartTool(const char* functionName) {
  ILandrikBrush* brush = Plugin().Brushes().FindBrushByFunction(functionName);
  if (!brush) {
    Console_Printf("[CLandrikView::StartTool] cannot find brush: %s\n", functionName);
    return;
  }
  Plugin().SetCurrentBrush(brush);
  // Starts terraforming if it is off; otherwise only the views are refreshed for the new brush.
  if (!Plugin().IsTerraforming())
    Plugin().EnableTerraforming(true);
  else if (IEditorApp* app = Plugin().GetApp())
    app->UpdateAll();
}

// --- Predefined brushes ---------------------------------------------------------------------

void CLandrikView::AddBrushToList() {
  // Each entry carries its brush pointer as item data. Null brushes are logged and skipped.
  m_presets.SetRedraw(FALSE);
  m_presets.ResetContent();
  for (ILandrikBrush* brush : Plugin().Brushes().Predefined()) {
    if (!brush) {
      Log_Printf("[CLandrikView::AddBrushToList] no brush\n");
      continue;
    }
    const char* name = brush->GetName();
    const int index = m_presets.AddString(name ? name : "");
    m_presets.SetItemDataPtr(index, brush);
  }
  m_presets.SetRedraw(TRUE);
}

void CLandrikView::OnLbnSelchangeListBrushes() {
  const int index = m_presets.GetCurSel();
  // Without a selection terraforming stops and no brush is current.
  if (index == LB_ERR) {
    if (Plugin().IsTerraforming()) Plugin().EnableTerraforming(false);
    Plugin().SetCurrentBrush(nullptr);
    return;
  }
  auto* selected = static_cast<ILandrikBrush*>(m_presets.GetItemDataPtr(index));
  // Also ignores the LB_ERR value returned by GetItemDataPtr.
  if (!selected || selected == reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR))) return;
  ILandrikBrush* copy = selected->Clone();
  // Brushes keeps the clone when SetBrush accepts it; otherwise it is deleted here.
  if (copy && !Plugin().Brushes().SetBrush(copy)) delete copy;
  // The current brush is whatever the container holds for the preset's function, which is the
  // clone when it was accepted.
  Plugin().SetCurrentBrush(Plugin().Brushes().FindBrushByFunction(selected->GetFunctionName()));
  // The mode is available only once a brush is current.
  if (!Plugin().IsTerraforming()) Plugin().EnableTerraforming(true);
}

void CLandrikView::OnButtonAddToDefinedBrushes() {
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (!brush) {
    Log_Printf("[CLandrikView::OnButtonAddToDefinedBrushes] no current brush\n");
    return;
  }
  // The list is rebuilt only when the brush was added.
  if (Plugin().AddBrushToPredefined(brush)) AddBrushToList();
}

// The old file is copied to "<name>__Copy<ext>": it stays in place, with its
// permission bits, until the new one replaces it, and the copy is put back
// when writing fails. A file that did not parse at start-up (its brushes
// are not in the library) is first kept aside as "<name>__Unread<ext>". An
// old file that cannot be copied (not a regular file, a full disk) is not
// saved over.
void CLandrikView::SaveBrushes() {
  CBrushContainer& brushes = Plugin().Brushes();
  const std::string backup = BesideName(kPresetsFile, "__Copy");
  if (brushes.PresetsFileUnread()) {
    const std::string kept = BesideName(kPresetsFile, "__Unread");
    // An existing "__Unread" file is never overwritten, and in that case the save is refused.
    if (FileReadable(kept.c_str()) || !CopyWholeFile(kPresetsFile, kept.c_str())) {
      Log_Printf("[CLandrikView::SaveBrushes] %s did not parse and cannot be kept as %s\n", kPresetsFile,
                 kept.c_str());
      AfxMessageBox("Failed to save brushes");
      return;
    }
    Log_Printf("[CLandrikView::SaveBrushes] %s did not parse; kept as %s\n", kPresetsFile, kept.c_str());
    // Clears the unread flag so later saves do not keep the file aside again.
    brushes.ForgetUnreadPresetsFile();
  }
  // `copied` is false when no old file exists, so there is no backup to delete or restore.
  const bool copied = FileReadable(kPresetsFile);
  if (copied && !CopyWholeFile(kPresetsFile, backup.c_str())) {
    Log_Printf("[CLandrikView::SaveBrushes] cannot copy %s to %s\n", kPresetsFile, backup.c_str());
    AfxMessageBox("Failed to save brushes");
    return;
  }
  bool saved = false;
  try {
    // A file exception counts as a failed save.
    saved = brushes.SavePredefinedBrushesToFile(kPresetsFile);
  } catch (const fs::file_exception&) {
    saved = false;
  }
  if (saved) {
    // After a successful save the backup is deleted. A failure to delete it is only logged.
    if (copied && std::remove(crt::TranslatePath(backup.c_str()).c_str()) != 0)
      Log_Printf("[CLandrikView::SaveBrushes] cannot delete %s\n", backup.c_str());
    return;
  }
  AfxMessageBox("Failed to save brushes");
  // On failure the backup is moved back over the presets file.
  if (copied && !crt::ReplaceFile(backup.c_str(), kPresetsFile))
    Log_Printf("[CLandrikView::SaveBrushes] cannot restore %s\n", kPresetsFile);
}

// --- Height map, normals, undo, material, mask ------------------------------------------------

void CLandrikView::FillResolutionCombo() {
  m_resolution.SendMessage(WM_SETREDRAW, FALSE);
  m_resolution.ResetContent();
  // Each size is 2n - 1 of the previous one: 33, 65, 129, 257, 513, 1025, 2049, 4097. The next
  // one, 8193, ends the loop.
  for (int n = 33; n < 5000; n = 2 * n - 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", n, n);
    m_resolution.AddString(text);
  }
  if (IEngineTerrain* terrain = Plugin().GetTerrain()) {
    char wanted[32];
    // Vertices are cells + 1, computed in long long so adding 1 cannot overflow. If no entry
    // matches, the selection is left unchanged.
    const long long n = static_cast<long long>(terrain->GetCellCountX()) + 1;
    std::snprintf(wanted, sizeof wanted, "%lldx%lld", n, n);
    for (int i = 0; i < m_resolution.GetCount(); ++i)
      if (m_resolution.GetLBText(i) == wanted) m_resolution.SetCurSel(i);
  }
  m_resolution.SendMessage(WM_SETREDRAW, TRUE);
}

void CLandrikView::OnCbnSelchangeComboResolution() {
  const int index = m_resolution.GetCurSel();
  if (index < 0) return;
  // "257x257" is cut to "257". atoi returns 0 for text that is not a number, and the code then
  // refills the combo.
  std::string text = m_resolution.GetLBText(index);
  const size_t x = text.find('x');
  if (x != std::string::npos) text.resize(x);
  const int target = std::atoi(text.c_str());
  // A change not made leaves the resolution in force selected.
  if (target == 0 || !Plugin().ChangeHeightMapResolution(target)) FillResolutionCombo();
}

void CLandrikView::OnButtonSaveHeightMapAs() { Plugin().SaveHeightMap(""); }

void CLandrikView::OnButtonUpdateNormals() { Plugin().UpdateTerrainNormals(); }

void CLandrikView::OnBnClickedAutoUpdate() {
  if (!UpdateData(TRUE)) return;
  Plugin().SetNormalsAutoUpdate(m_autoUpdate != 0);
}

void CLandrikView::OnButtonUndo() { UndoStep(false); }

void CLandrikView::OnButtonRedo() { UndoStep(true); }

void CLandrikView::UndoStep(bool redo) {
  IEngineTerrain* terrain = Plugin().GetTerrain();
  if (!terrain) {
    // The message names whichever button handler called this step.
    Log_Printf(redo ? "[CLandrikView::OnButtonRedo] no terrain interface\n"
                    : "[CLandrikView::OnButtonUndo] no terrain interface\n");
    return;
  }
  if (redo)
    Plugin().Undo().MakeRedo(terrain);
  else
    Plugin().Undo().MakeUndo(terrain);
  // Normals are recomputed only while auto-update is on, and then every view is refreshed.
  if (Plugin().NormalsAutoUpdate()) Plugin().UpdateTerrainNormals();
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CLandrikView::OnButtonMaterial() {
  CTaviskFileDialog dialog(TRUE, "mat", m_materialPath.c_str(), OFN_FILEMUSTEXIST, "Material files (*.mat)|*.mat||",
                           this);
  if (dialog.DoModal() != IDOK) return;
  // The field shows the file name only; the relative path is kept for the next dialog's start.
  m_materialName = dialog.GetFileName();
  m_materialPath = dialog.GetRelativePathName();
  UpdateData(FALSE);
  if (CModeTerraforming* mode = Plugin().TerraformingMode()) mode->SetTerrainMaterial(m_materialName.c_str());
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CLandrikView::OnButtonMask() {
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (!brush) return;
  CTaviskFileDialog dialog(TRUE, nullptr, m_maskPath.c_str(), OFN_FILEMUSTEXIST,
                           "Bitmap files (*.dds; *.png; *.jpg; *.tga)|*.dds;*.png;*.jpg;*.tga||", this);
  if (dialog.DoModal() != IDOK) return;
  m_maskName = dialog.GetFileName();
  m_maskPath = dialog.GetRelativePathName();
  // The chosen file itself, by the path relative to the program folder
  // that the editor's files resolve from.
  brush->LoadMask(m_maskPath.c_str());
  // Loading counts as successful only when the brush reports the chosen path back. Otherwise the
  // name is cleared and the mask is turned off.
  const char* loaded = brush->GetMaskPath();
  if (!loaded || m_maskPath != loaded) {  // logged by the brush
    m_maskName.clear();
    brush->EnableMask(false);
    m_mask = 0;
  } else if (!m_mask) {
    brush->EnableMask(true);
    m_mask = 1;
  }
  if (CModeTerraforming* mode = Plugin().TerraformingMode()) mode->ShowBrushDisplay(true);
  UpdateData(FALSE);
}

void CLandrikView::OnBnClickedMask() {
  if (!UpdateData(TRUE)) return;
  // Only the checked state, 1, enables the mask.
  if (ILandrikBrush* brush = Plugin().CurrentBrush()) brush->EnableMask(m_mask == 1);
}

// --- Attribute list ------------------------------------------------------------------------------

void CLandrikView::UpdateAttributes() {
  // Frees the previous copies, then fills new ones from the current brush, which the view owns.
  DeleteAttributeCopies();
  m_attributes.SetRedraw(FALSE);
  m_attributes.DeleteAllItems();
  if (ILandrikBrush* brush = Plugin().CurrentBrush()) {
    brush->GetFunctionAttributes(&m_attributeCopies);
    m_attributes.ShowMembers(m_attributeCopies);
  }
  m_attributes.SetRedraw(TRUE);
}

void CLandrikView::OnAttribsControlChange() {
  ILandrikBrush* brush = Plugin().CurrentBrush();
  if (!brush) {
    Log_Printf("[CLandrikView::OnAttribsControlChange] no current brush\n");
    return;
  }
  if (!brush->SetFunctionAttributes(&m_attributes.CollectMembers())) {
    Log_Printf("[CLandrikView::OnAttribsControlChange] failed to set attributes\n");
    // A refused change reloads the list from the brush, so it shows the values the brush kept.
    UpdateAttributes();
  }
}

std::string& CLandrikView::GetSetValueMenuText(std::string& out, float height) {
  out = m_attributes.GetSetValueMenuText(height, height);
  return out;
}

// Only a float height row takes the picked height.
int CLandrikView::SetSelectedAttributeValue(float height) {
  // Takes the first selected row; with no selection the item lookup receives -1.
  CTreeListItem* item = m_attributes.GetRowItem(m_attributes.GetNextItem(-1, LVNI_SELECTED));
  if (!item || !item->m_member) return 0;
  CMember* member = item->m_member;
  // Only float members named "Height" or "Delta height" take the value, and then the method
  // returns 1.
  if (member->GetType() != MEMBER_FLOAT || (member->GetName() != "Height" && member->GetName() != "Delta height"))
    return 0;
  member->GetValue().SetFromData(&height);
  m_attributes.UpdateItem(item);
  return 1;
}

}  // namespace Landrik
