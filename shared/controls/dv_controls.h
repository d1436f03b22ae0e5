// Data-value controls: an edit box and a three-state check box that can
// show "mixed" (indeterminate) when the objects being edited disagree.
#pragma once

#include "platform/mfc/controls.h"

// Mix-in adding the indeterminate state to a control.
class CDVCtrl {
 public:
  CDVCtrl() = default;
  virtual BOOL IsIndeterminate() const { return FALSE; }
  // Stores whether the mixed state is allowed; returns the previous flag.
  virtual BOOL SetIndeterminate(BOOL on);
  virtual ~CDVCtrl() = default;

 protected:
  BYTE m_bIndeterminate = 0;  // the mixed state is allowed
};

// An edit box of one number; mixed is an empty text.
class CDVEdit : public CEdit, public CDVCtrl {
 public:
  BOOL IsIndeterminate() const override;
  // Empties the text.
  BOOL SetIndeterminate(BOOL on) override;
  float GetFloatValue() const;
  int GetIntValue() const;
  // Show "%.2f" / "%d"; return the value the text had before.
  float SetFloatValue(float value);
  int SetIntValue(int value);
};

// A check box (BS_3STATE | BS_NOTIFY) with states 0 clear, 1 checked and,
// when allowed, 2 mixed.
class CDVCheckBox : public CButton, public CDVCtrl {
 public:
  BOOL IsIndeterminate() const override;
  // State 2 when on, else 0.
  BOOL SetIndeterminate(BOOL on) override;
  // Returns the previous state.
  int SetCheck(int state);
  int GetCheck() const { return m_nState; }

  void OnClicked();
  void OnDoubleClicked();
  DECLARE_MESSAGE_MAP()

 private:
  // States the clicks cycle through: 2, or 3 when mixed is allowed.
  int StateCount() const { return m_bIndeterminate ? 3 : 2; }
  void Show() { SendMessage(BM_SETCHECK, static_cast<WPARAM>(m_nState), 0); }

  int m_nState = 0;
};
