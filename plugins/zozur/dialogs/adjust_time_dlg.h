// The modal "Adjust time" dialog (template 1772): inserts time into the film
// at the timeline's current time, and stretches or shrinks the span that
// begins there. The timeline holds one for its whole life, so the values
// typed stay for the next opening.
#pragma once

#include <memory>
#include <string>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"

namespace Zozur {

enum {
  IDD_ADJUST_TIME = 1772,
  IDC_ADJUST_LENGTH = 1818,
  IDC_ADJUST_INSERT = 1819,
  IDC_ADJUST_FROM = 1820,
  IDC_ADJUST_TO = 1821,
  IDC_ADJUST_END = 1822,
  IDC_ADJUST_CURRENT = 1823,
};

// What the dialog reads of and asks of the timeline.
class IAdjustTimeTarget {
 public:
  virtual ~IAdjustTimeTarget() = default;
  virtual float CurrentTime() = 0;
  virtual float TimeAxisEnd() = 0;
  virtual void InsertTime(float at, float length) = 0;
  virtual void AdjustTime(float at, float oldLength, float newLength) = 0;
  // The edits between these make one undo step.
  virtual void BeginTimeEdit() = 0;
  virtual void EndTimeEdit() = 0;
};

class CAdjustTimeDlg : public CDialog {
 public:
  explicit CAdjustTimeDlg(CWnd* parent = nullptr);
  ~CAdjustTimeDlg() override;

  void DoDataExchange(CDataExchange* exchange) override;
  // The current time anew, the four values as "%.3f"; From disabled while
  // "End" is checked.
  BOOL OnInitDialog() override;
  void OnEndClicked();
  // Adjusts the span when from or to is not 0, then inserts the length
  // (also 0), as one undo step, and closes.
  void OnInsert();
  // The timeline asked; null: the scenario window's.
  void SetTarget(IAdjustTimeTarget* target) { m_target = target; }

  float length = 0.0f;
  float currentTime = 0.0f;
  float from = 0.0f;
  float to = 0.0f;
  CEdit fromEdit;
  CButton endCheck;
  std::string lengthText;
  std::string currentTimeText;
  std::string fromText;
  std::string toText;
  int end = 0;

 private:
  IAdjustTimeTarget* Target();
  void ApplyEndState();

  IAdjustTimeTarget* m_target = nullptr;
  std::unique_ptr<IAdjustTimeTarget> m_mainTarget;  // the scenario window's timeline, found anew
  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
