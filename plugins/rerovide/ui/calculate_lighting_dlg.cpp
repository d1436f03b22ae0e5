#include "plugins/rerovide/ui/calculate_lighting_dlg.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/mfc/controls.h"
#include "platform/mfc/msgbox.h"
#include "shared/controls/job_list_message.h"
#include "shared/log/log.h"
#include "shared/plugin/message_pump.h"

namespace Rerovide {

namespace {

int ClampToInt(int64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int>(value); }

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

void CCalculateLightingDlg::Begin(int64_t total) {
  m_progress.SetRange32(0, ClampToInt(total));
  m_progress.SetPos(0);
  running = 1;
  UpdateControls();
}

bool CCalculateLightingDlg::Step(int64_t done, int64_t total) {
  if (PumpMessages() == EPumpEnd::kQuit) {
    running = 0;
    cancelRequested = 1;
  }
  if (!running) return false;
  m_progress.SetPos(ClampToInt(done));
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId64 " / %" PRId64, done, total);
  status = text;
  WriteControls();
  return true;
}

void CCalculateLightingDlg::CalculateLighting() {
  ReadControls();
  result = 0;
  bool doTrees = treesLighting != 0, doGrass = grassLighting != 0;
  const bool fewTreeSamples = doTrees && samplesPerTree < 1, fewGrassSamples = doGrass && samplesPerGrass < 1;
  if (!autoStart) {
    // The user is told why nothing starts.
    if (fewTreeSamples || fewGrassSamples) {
      AfxMessageBox(fewTreeSamples && fewGrassSamples ? "Samples per tree and per grass must be above 0."
                    : fewTreeSamples                  ? "Samples per tree must be above 0."
                                                      : "Samples per grass must be above 0.",
                    MB_ICONEXCLAMATION);
      return;
    }
  } else {
    if (fewTreeSamples) Log_Printf("[CCalculateLightingDlg::CalculateLighting] trees skipped: no samples\n");
    if (fewGrassSamples) Log_Printf("[CCalculateLightingDlg::CalculateLighting] grass skipped: no samples\n");
    doTrees = doTrees && !fewTreeSamples;
    doGrass = doGrass && !fewGrassSamples;
  }
  LightingChoice choice;
  choice.trees = doTrees;
  choice.grass = doGrass;
  choice.samplesPerTree = samplesPerTree;
  choice.samplesPerGrass = samplesPerGrass;
  choice.alphaTrees = alphaTrees != 0;
  choice.alphaGrass = alphaGrass != 0;
  const LightingEnd end = CalculatePlantLighting(choice, *this);
  running = 0;
  result = end == LightingEnd::kNotStarted ? 0 : end == LightingEnd::kStopped ? 2 : 1;
  EndDialog(end == LightingEnd::kNotStarted || end == LightingEnd::kStopped ? IDCANCEL : IDOK);
}

}  // namespace Rerovide
