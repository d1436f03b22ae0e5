/*
 * Runs the Light tab. FillFromSelection merges the values of every selected light found in the
 * plugin's light container into the controls. Where the lights differ, it shows blank text, an
 * indeterminate check or an undefined colour. ApplyChanges writes back only the fields that hold a
 * value, so a blank or indeterminate field leaves each light's own value. The combo's empty third
 * entry stands for mixed or nothing and changes no type. The flag set by the clear-model button
 * lasts until the next fill or apply.
 */
#include "plugins/raylet/light_spec_tab.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/mfc/color_dialog.h"
#include "platform/mfc/msgbox.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/resources.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/number_text.h"

namespace Raylet {

namespace {

// These indices follow the order of the AddString calls in OnInitDialog.
enum { TYPE_OMNI_ENTRY = 0, TYPE_SPOT_ENTRY = 1, TYPE_MIXED_ENTRY = 2 };

std::string Format(const char* format, float value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return text;
}

std::vector<CLightEdObject*> SelectedLights(CPooledList* selection) {
  std::vector<CLightEdObject*> lights;
  // Selection cells that name no editor light are skipped; a null selection gives no lights.
  for (CPooledListCell* cell = selection ? selection->GetHead() : nullptr; cell; cell = cell->next)
    if (CLightEdObject* light = Plugin().EditorLights().FindByObject(static_cast<IEngineObject*>(cell->value)))
      lights.push_back(light);
  return lights;
}

// One merged field: the first value, and whether a later one differed.
template <typename T>
struct Merged {
  T value{};
  bool mixed = false;
  // Each value is compared with the first one using exact equality, so floats that differ in their
  // last bit count as mixed.
  void Add(const T& next, bool first) {
    if (first)
      value = next;
    else if (!(next == value))
      mixed = true;
  }
};

void ShowCheck(CDVCheckBox& box, const Merged<int>& merged) {
  // A mixed field leaves the check state as it was and only shows it as indeterminate.
  box.SetIndeterminate(merged.mixed);
  if (!merged.mixed) box.SetCheck(merged.value ? 1 : 0);
}

}  // namespace

bool ReadTypedField(const std::string& text, float* value, bool* refused) {
  if (text.empty()) return false;
  // `refused` is set here and never cleared, so several bad fields bring one message.
  if (Props_ReadTypedFloat(text.c_str(), value)) return true;
  *refused = true;
  return false;
}

void RefuseTypedValue() { AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION); }

BEGIN_MESSAGE_MAP(CLightSpecTab, CDialog)
// Both notifications of a choice (the handler does the same twice).
ON_CBN_SELCHANGE(IDC_COMBO_TYPE, OnCbnSelchangeComboType)
ON_CBN_SELENDOK(IDC_COMBO_TYPE, OnCbnSelchangeComboType)
ON_BN_CLICKED(IDC_BUTTON_LIGHT_COLOR, OnButtonColor)
ON_BN_CLICKED(IDC_BUTTON_CLEAR_MODEL_FLAG, OnButtonClearModelFlag)
END_MESSAGE_MAP()

CLightSpecTab::CLightSpecTab() : CDialog(IDD_LIGHT_SPEC) {}

BOOL CLightSpecTab::OnInitDialog() {
  m_type.SubclassDlgItem(IDC_COMBO_TYPE, this);
  m_color.SubclassDlgItem(IDC_BUTTON_LIGHT_COLOR, this);
  m_attenuation.SubclassDlgItem(IDC_CHECK_ATTENUATION, this);
  m_enabled.SubclassDlgItem(IDC_CHECK_ENABLED, this);
  m_renderRange.SubclassDlgItem(IDC_CHECK_RENDER_RANGE, this);
  m_negative.SubclassDlgItem(IDC_CHECK_NEGATIVE, this);
  m_range.SubclassDlgItem(IDC_EDIT_RANGE, this);
  m_hotSpot.SubclassDlgItem(IDC_EDIT_HOTSPOT, this);
  m_fallOff.SubclassDlgItem(IDC_EDIT_FALLOFF, this);
  m_type.AddString("Omni");
  m_type.AddString("Spot");
  // The empty entry is shown for a mixed type or an empty selection.
  m_type.AddString("");
  return TRUE;
}

void CLightSpecTab::FillFromSelection(CPooledList* selection) {
  Merged<int> type, attenuation, enabled, renderRange, negative;
  Merged<float> range, hotSpot, fallOff;
  Merged<float> colour[3];
  m_modelLight = false;
  bool first = true;
  for (CLightEdObject* light : SelectedLights(selection)) {
    type.Add(light->type, first);
    attenuation.Add(light->attenuationOn, first);
    enabled.Add(light->enabled, first);
    renderRange.Add(light->renderRange, first);
    negative.Add(light->isNegative, first);
    range.Add(light->range, first);
    hotSpot.Add(light->hotSpot, first);
    fallOff.Add(light->fallOff, first);
    for (int c = 0; c < 3; ++c) colour[c].Add(light->colour[c], first);
    IEngineObjectInfo* info = light->object ? light->object->GetEditorInfo() : nullptr;
    // The clear button is enabled when any selected light carries the lighting-model flag.
    if (info && (info->GetFlags() & LIGHTING_MODEL_FLAG)) m_modelLight = true;
    first = false;
  }
  // `first` is still true only when the loop saw no light.
  if (first) {  // nothing selected
    m_range.SetWindowText("0.00");
    m_hotSpot.SetWindowText("");
    m_fallOff.SetWindowText("");
    m_type.SetCurSel(TYPE_MIXED_ENTRY);
  } else {
    m_range.SetWindowText(range.mixed ? "" : Format("%.2f", range.value).c_str());
    const bool omni = !type.mixed && type.value == LIGHT_OMNI;
    // An omni-only selection shows blank angles, which ApplyChanges reads as "leave as is".
    m_hotSpot.SetWindowText(hotSpot.mixed || omni ? "" : Format("%.1f", hotSpot.value).c_str());
    m_fallOff.SetWindowText(fallOff.mixed || omni ? "" : Format("%.1f", fallOff.value).c_str());
    int entry = TYPE_MIXED_ENTRY;
    if (!type.mixed && type.value == LIGHT_OMNI) entry = TYPE_OMNI_ENTRY;
    if (!type.mixed && type.value == LIGHT_SPOT) entry = TYPE_SPOT_ENTRY;
    m_type.SetCurSel(entry);
  }
  ShowCheck(m_attenuation, attenuation);
  ShowCheck(m_enabled, enabled);
  ShowCheck(m_renderRange, renderRange);
  ShowCheck(m_negative, negative);
  // If any one channel differs, the button shows an undefined colour, and ApplyChanges skips the
  // colour.
  if (colour[0].mixed || colour[1].mixed || colour[2].mixed)
    m_color.SetColor(-1, -1, -1);
  else
    m_color.SetColor(colour[0].value, colour[1].value, colour[2].value);
  m_color.Invalidate();
  // A clear request from before this fill is dropped.
  m_clearModelFlag = false;
  UpdateEnables();
}

void CLightSpecTab::UpdateEnables() {
  // The angle fields are enabled only for the spot entry, not for omni or mixed.
  const bool spot = m_type.GetCurSel() == TYPE_SPOT_ENTRY;
  m_hotSpot.EnableWindow(spot);
  m_fallOff.EnableWindow(spot);
  if (CWnd* clear = GetDlgItem(IDC_BUTTON_CLEAR_MODEL_FLAG)) clear->EnableWindow(m_modelLight);
}

void CLightSpecTab::OnCbnSelchangeComboType() {
  const int entry = m_type.GetCurSel();
  if (entry == TYPE_SPOT_ENTRY) {
    // Switching to spot resets both angles to 0, which the next ApplyChanges writes to every
    // light. The mixed entry leaves the texts as they are.
    m_hotSpot.SetWindowText("0.0");
    m_fallOff.SetWindowText("0.0");
  } else if (entry == TYPE_OMNI_ENTRY) {
    m_hotSpot.SetWindowText("");
    m_fallOff.SetWindowText("");
  }
  UpdateEnables();
}

void CLightSpecTab::OnButtonColor() {
  CColorDialog dialog(m_color.GetColorRef(), CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF chosen = dialog.GetColor();
  m_color.SetColorBytes(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen));
  m_color.Invalidate();
}

void CLightSpecTab::OnButtonClearModelFlag() { m_clearModelFlag = true; }

void CLightSpecTab::ApplyChanges(CPooledList* selection) {
  const std::string rangeText = m_range.GetWindowText();
  const std::string hotText = m_hotSpot.GetWindowText();
  const std::string fallText = m_fallOff.GetWindowText();
  // A text that is not a number changes nothing; a negative range is refused too.
  bool refused = false;
  float range = 0.0f, fallOff = 0.0f, hotSpot = 0.0f;
  // All three texts are read before any light changes; an empty text gives false without a
  // refusal.
  bool setRange = ReadTypedField(rangeText, &range, &refused);
  // A negative range is dropped and reported, while the other fields still apply.
  if (setRange && range < 0.0f) setRange = false, refused = true;
  const bool setFallOff = ReadTypedField(fallText, &fallOff, &refused);
  const bool setHotSpot = ReadTypedField(hotText, &hotSpot, &refused);
  // The fall off is clamped once for all lights; the hot spot is clamped per light further down.
  fallOff = std::clamp(fallOff, 0.0f, 180.0f);
  float rgba[4];
  m_color.GetColor(rgba);
  // The chosen colour is always applied with an alpha of 1.
  rgba[3] = 1.0f;
  const int entry = m_type.GetCurSel();
  for (CLightEdObject* light : SelectedLights(selection)) {
    if (setRange) {
      light->range = range;
      light->transformDirty = 1;
    }
    if (!m_color.IsUndefined()) light->SetColor(rgba);
    if (!m_attenuation.IsIndeterminate()) light->attenuationOn = m_attenuation.GetCheck();
    if (!m_enabled.IsIndeterminate()) light->enabled = m_enabled.GetCheck();
    if (!m_renderRange.IsIndeterminate()) light->renderRange = m_renderRange.GetCheck();
    // The mixed entry keeps each light's type.
    if (entry == TYPE_OMNI_ENTRY || entry == TYPE_SPOT_ENTRY)
      light->SetLightType(entry == TYPE_OMNI_ENTRY ? LIGHT_OMNI : LIGHT_SPOT);
    // The fall off is set before the hot spot, so the hot spot is bounded by the new value.
    // Example: typed 30 and 45 give a hot spot of 30.
    if (setFallOff) {
      light->fallOff = fallOff;
      light->transformDirty = 1;
    }
    if (setHotSpot) {
      // Against the light's own fall off when the fall-off text is mixed.
      light->hotSpot = std::clamp(hotSpot, 0.0f, std::max(light->fallOff, 0.0f));
      light->transformDirty = 1;
    }
    if (!m_negative.IsIndeterminate()) light->isNegative = static_cast<uint8_t>(m_negative.GetCheck());
    // The flag is cleared on the editor info of every selected light's object.
    if (m_clearModelFlag && light->object)
      if (IEngineObjectInfo* info = light->object->GetEditorInfo()) info->SetFlags(LIGHTING_MODEL_FLAG, false);
  }
  m_clearModelFlag = false;
  // The message comes after the valid fields have been applied.
  if (refused) RefuseTypedValue();
}

}  // namespace Raylet
