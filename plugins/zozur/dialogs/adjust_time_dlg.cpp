#include "plugins/zozur/dialogs/adjust_time_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/scenario_dlg.h"

namespace Zozur {

namespace {

std::string ThreeDecimals(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The scenario window's timeline as the dialog's target.
class MainCtrlTarget : public IAdjustTimeTarget {
 public:
  explicit MainCtrlTarget(CZozurMainCtrl* main) : m_main(main) {}
  float CurrentTime() override { return m_main->CurrentFilmTime(); }
  float TimeAxisEnd() override { return m_main->GetTimeAxisEnd(); }
  void InsertTime(float at, float length) override { m_main->InsertTime(at, length); }
  void AdjustTime(float at, float oldLength, float newLength) override {
    m_main->AdjustTime(at, oldLength, newLength);
  }
  void BeginTimeEdit() override { m_began = m_main->BeginTimeEdit(); }
  void EndTimeEdit() override {
    if (m_began) m_main->EndTimeEdit();
    m_began = false;
  }

 private:
  CZozurMainCtrl* m_main;
  bool m_began = false;
};

}  // namespace

BEGIN_MESSAGE_MAP(CAdjustTimeDlg, CDialog)
ON_BN_CLICKED(IDC_ADJUST_INSERT, OnInsert)
ON_BN_CLICKED(IDC_ADJUST_END, OnEndClicked)
END_MESSAGE_MAP()

CAdjustTimeDlg::CAdjustTimeDlg(CWnd* parent) : CDialog(IDD_ADJUST_TIME, parent) {}

CAdjustTimeDlg::~CAdjustTimeDlg() = default;

void CAdjustTimeDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_ADJUST_FROM, fromEdit);
  DDX_Control(exchange, IDC_ADJUST_END, endCheck);
  DDX_Text(exchange, IDC_ADJUST_LENGTH, lengthText);
  DDX_Text(exchange, IDC_ADJUST_CURRENT, currentTimeText);
  DDV_MaxChars(exchange, currentTimeText, 10);
  DDX_Text(exchange, IDC_ADJUST_FROM, fromText);
  DDX_Text(exchange, IDC_ADJUST_TO, toText);
  DDX_Check(exchange, IDC_ADJUST_END, end);
}

IAdjustTimeTarget* CAdjustTimeDlg::Target() {
  if (m_target) return m_target;
  CScenarioDlg* scenario = WindowsLink().GetScenarioDlg();
  CZozurMainCtrl* main = scenario ? scenario->GetMainCtrl() : nullptr;
  m_mainTarget.reset(main ? new MainCtrlTarget(main) : nullptr);
  return m_mainTarget.get();
}

void CAdjustTimeDlg::ApplyEndState() {
  const bool checked = endCheck.GetCheck() == BST_CHECKED;
  fromEdit.EnableWindow(checked ? FALSE : TRUE);
  end = checked ? 1 : 0;
}

BOOL CAdjustTimeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (IAdjustTimeTarget* target = Target()) currentTime = target->CurrentTime();
  currentTimeText = ThreeDecimals(currentTime);
  lengthText = ThreeDecimals(length);
  fromText = ThreeDecimals(from);
  toText = ThreeDecimals(to);
  ApplyEndState();
  UpdateData(FALSE);
  return TRUE;
}

void CAdjustTimeDlg::OnEndClicked() { ApplyEndState(); }

void CAdjustTimeDlg::OnInsert() {
  IAdjustTimeTarget* target = Target();
  if (!UpdateData(TRUE)) return;
  currentTime = static_cast<float>(std::atof(currentTimeText.c_str()));
  length = static_cast<float>(std::atof(lengthText.c_str()));
  from = static_cast<float>(std::atof(fromText.c_str()));
  to = static_cast<float>(std::atof(toText.c_str()));
  // No timeline (its window went meanwhile): nothing to change.
  if (!target) {
    EndDialog(IDCANCEL);
    return;
  }
  if (end == 1) from = target->TimeAxisEnd() - currentTime;
  target->BeginTimeEdit();
  if (from != 0.0f || to != 0.0f) target->AdjustTime(currentTime, from, to);
  target->InsertTime(currentTime, length);
  target->EndTimeEdit();
  EndDialog(IDOK);
}

}  // namespace Zozur
