#include "plugins/rerovide/ui/calculate_lighting_dlg.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/mfc/controls.h"
#include "shared/controls/job_list_message.h"

namespace Rerovide {

namespace {

bool Checked(CWnd* dialog, int id) {
  CWnd* control = dialog->GetDlgItem(id);
  return control && SendMessageA(control->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(CWnd* dialog, int id, bool on) {
  if (CWnd* control = dialog->GetDlgItem(id))
    SendMessageA(control->GetSafeHwnd(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The edit's number, clamped into int; text that is no number gives 0.
int ReadInt(CWnd* dialog, int id) {
  CWnd* control = dialog->GetDlgItem(id);
  if (!control) return 0;
  const std::string text = control->GetWindowText();
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void WriteInt(CWnd* dialog, int id, int value) {
  if (CWnd* control = dialog->GetDlgItem(id)) control->SetWindowText(std::to_string(value).c_str());
}

void Enable(CWnd* dialog, int id, bool on) {
  if (CWnd* control = dialog->GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCalculateLightingDlg, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_START_NOW, OnStartNow)
ON_BN_CLICKED(IDC_BUTTON_RUN_CANCEL, OnButtonCancel)
ON_BN_CLICKED(IDC_CHECK_TREES_LIGHTING, OnCheckKind)
ON_BN_CLICKED(IDC_CHECK_GRASS_LIGHTING, OnCheckKind)
ON_BN_CLICKED(IDC_BUTTON_ADD_TO_JOB_LIST, OnAddToJobList)
END_MESSAGE_MAP()

CCalculateLightingDlg::CCalculateLightingDlg(CWnd* parent) : CDialog(IDD_CALCULATE_LIGHTING, parent) {}

BOOL CCalculateLightingDlg::OnInitDialog() {
  m_progress.SubclassDlgItem(IDC_PROGRESS_LIGHTING, this);
  m_status = GetDlgItem(IDC_STATIC_LIGHTING_STATUS);
  WriteControls();
  UpdateControls();
  if (autoStart) SetTimer(1, 500, nullptr);
  return TRUE;
}

void CCalculateLightingDlg::OnTimer(UINT_PTR id) {
  if (id != 1) return;
  KillTimer(1);
  PostMessageA(m_hWnd, WM_COMMAND, IDC_BUTTON_START_NOW, 0);
}

void CCalculateLightingDlg::OnStartNow() {
  if (!running) CalculateLighting();
}

void CCalculateLightingDlg::OnButtonCancel() {
  if (running) {
    running = 0;
    cancelRequested = 1;
  } else {
    EndDialog(IDCANCEL);
  }
}

void CCalculateLightingDlg::OnCheckKind() { UpdateControls(); }

void CCalculateLightingDlg::OnAddToJobList() { ShowJobListNotAccessible(); }

void CCalculateLightingDlg::ReadControls() {
  treesLighting = Checked(this, IDC_CHECK_TREES_LIGHTING) ? 1 : 0;
  grassLighting = Checked(this, IDC_CHECK_GRASS_LIGHTING) ? 1 : 0;
  samplesPerTree = ReadInt(this, IDC_EDIT_TREE_SAMPLES);
  samplesPerGrass = ReadInt(this, IDC_EDIT_GRASS_SAMPLES);
  alphaTrees = Checked(this, IDC_CHECK_TREES_ALPHA) ? 1 : 0;
  alphaGrass = Checked(this, IDC_CHECK_GRASS_ALPHA) ? 1 : 0;
}

void CCalculateLightingDlg::WriteControls() {
  SetChecked(this, IDC_CHECK_TREES_LIGHTING, treesLighting != 0);
  SetChecked(this, IDC_CHECK_GRASS_LIGHTING, grassLighting != 0);
  WriteInt(this, IDC_EDIT_TREE_SAMPLES, samplesPerTree);
  WriteInt(this, IDC_EDIT_GRASS_SAMPLES, samplesPerGrass);
  SetChecked(this, IDC_CHECK_TREES_ALPHA, alphaTrees != 0);
  SetChecked(this, IDC_CHECK_GRASS_ALPHA, alphaGrass != 0);
  if (m_status) m_status->SetWindowText(status.c_str());
}

void CCalculateLightingDlg::UpdateControls() {
  ReadControls();
  Enable(this, IDC_BUTTON_START_NOW, !running);
  Enable(this, IDC_BUTTON_ADD_TO_JOB_LIST, !running);
  Enable(this, IDC_EDIT_TREE_SAMPLES, !running && treesLighting);
  Enable(this, IDC_CHECK_TREES_ALPHA, !running && treesLighting);
  Enable(this, IDC_EDIT_GRASS_SAMPLES, !running && grassLighting);
  Enable(this, IDC_CHECK_GRASS_ALPHA, !running && grassLighting);
}

}  // namespace Rerovide
