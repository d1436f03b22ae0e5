/*
 * Implements the mixed state for an edit box and a check box. The allowed flag lives in CDVCtrl.
 * The edit shows mixed as empty text, and the check box keeps its own state from 0 to 2 and sends
 * it to the window with BM_SETCHECK after each change.
 */
#include "shared/controls/dv_controls.h"

#include <cstdio>
#include <cstdlib>

BOOL CDVCtrl::SetIndeterminate(BOOL on) {
  const BOOL previous = m_bIndeterminate;
  m_bIndeterminate = static_cast<BYTE>(on);
  return previous;
}

// Text typed in after SetIndeterminate ends the mixed state even though the flag stays set.
BOOL CDVEdit::IsIndeterminate() const { return m_bIndeterminate && GetWindowText().empty(); }

BOOL CDVEdit::SetIndeterminate(BOOL on) {
  SetWindowText("");
  return CDVCtrl::SetIndeterminate(on);
}

// atof, so empty or non-numeric text reads as 0.
float CDVEdit::GetFloatValue() const { return static_cast<float>(std::atof(GetWindowText().c_str())); }

int CDVEdit::GetIntValue() const { return std::atoi(GetWindowText().c_str()); }

float CDVEdit::SetFloatValue(float value) {
  const float previous = GetFloatValue();
  char text[64];
  // Two decimals: 2.5 shows as 2.50.
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  SetWindowText(text);
  return previous;
}

int CDVEdit::SetIntValue(int value) {
  const int previous = GetIntValue();
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetWindowText(text);
  return previous;
}

// Reflected notifications let the box handle its own clicks.
BEGIN_MESSAGE_MAP(CDVCheckBox, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
ON_CONTROL_REFLECT(BN_DOUBLECLICKED, OnDoubleClicked)
END_MESSAGE_MAP()

BOOL CDVCheckBox::IsIndeterminate() const { return m_bIndeterminate && m_nState == 2; }

BOOL CDVCheckBox::SetIndeterminate(BOOL on) {
  m_nState = on ? 2 : 0;
  Show();
  return CDVCtrl::SetIndeterminate(on);
}

int CDVCheckBox::SetCheck(int state) {
  const int previous = m_nState;
  m_nState = state;
  Show();
  return previous;
}

void CDVCheckBox::OnClicked() {
  // With mixed allowed a click steps 0, 1, 2, 0; without it, 0, 1, 0.
  m_nState = (m_nState + 1) % StateCount();
  Show();
}

void CDVCheckBox::OnDoubleClicked() {
  // Two steps: with three states 0 goes to 2, 1 to 0 and 2 to 1; with two states the state stays
  // as it was.
  m_nState = (m_nState + 2) % StateCount();
  Show();
}
