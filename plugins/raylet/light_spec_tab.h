// The "Light" property tab: the selected editor lights' values, merged, and
// written back on commit.
#pragma once

#include "platform/mfc/dialog.h"
#include "shared/controls/color_button.h"
#include "shared/controls/dv_controls.h"

class CPooledList;

namespace Raylet {

class CLightSpecTab : public CDialog {
 public:
  CLightSpecTab();

  BOOL OnInitDialog() override;
  void FillFromSelection(CPooledList* selection);
  void ApplyChanges(CPooledList* selection);

  void OnCbnSelchangeComboType();
  void OnButtonColor();
  void OnButtonClearModelFlag();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateEnables();

  CComboBox m_type;
  CColorButton m_color;
  CDVCheckBox m_attenuation, m_enabled, m_renderRange, m_negative;
  CEdit m_range, m_hotSpot, m_fallOff;
  bool m_clearModelFlag = false;
  bool m_modelLight = false;
};

// A typed field of the tabs: false for an empty text (left as it is) and for
// a text that is not a finite number, which also sets `refused`.
bool ReadTypedField(const std::string& text, float* value, bool* refused);
// The framework's "Please enter a number." for a refused typed value.
void RefuseTypedValue();

}  // namespace Raylet
