#include "plugins/rerovide/ui/auto_tool_dlg.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/mfc/data_exchange.h"
#include "platform/win32/clock.h"
#include "platform/win32/messages.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_brush.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
#include "shared/controls/job_list_message.h"
#include "shared/log/log.h"
#include "shared/plugin/message_pump.h"

namespace Rerovide {

namespace {

// The brush's extents and bitmap as they were, on every way out.
class BrushRestore {
 public:
  BrushRestore(CRerovideBrush& brush, std::string bitmap)
      : m_brush(brush), m_bitmap(std::move(bitmap)), m_extents(brush.GetExtents()) {}
  ~BrushRestore() {
    m_brush.SetExtents(m_extents);
    if (!m_bitmap.empty()) m_brush.LoadBitmap(m_bitmap.c_str());
  }
  BrushRestore(const BrushRestore&) = delete;
  BrushRestore& operator=(const BrushRestore&) = delete;

 private:
  CRerovideBrush& m_brush;
  std::string m_bitmap;
  float m_extents;
};

void Enable(CWnd* dialog, int id, bool on) {
  if (CWnd* control = dialog->GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

uint32_t CellBudgetMilliseconds(float workTime) {
  if (std::isnan(workTime)) return 0;
  const double ms = std::fabs(static_cast<double>(workTime)) * 1000.0;
  if (ms >= 2147483647.0) return 2147483647u;
  return static_cast<uint32_t>(ms);
}

BEGIN_MESSAGE_MAP(CAutoToolDlg, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_START_NOW, OnStartNow)
ON_BN_CLICKED(IDC_BUTTON_RUN_CANCEL, OnButtonCancel)
ON_BN_CLICKED(IDC_BUTTON_ADD_TO_JOB_LIST, OnAddToJobList)
END_MESSAGE_MAP()

CAutoToolDlg::CAutoToolDlg(CWnd* parent) : CDialog(IDD_AUTO_TOOL, parent) {}

void CAutoToolDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Control(exchange, IDC_PROGRESS_AUTO, m_progress);
  DDX_Text(exchange, IDC_EDIT_WORK_TIME, workTime);
}

BOOL CAutoToolDlg::OnInitDialog() {
  m_status = GetDlgItem(IDC_STATIC_AUTO_STATUS);
  UpdateData(FALSE);
  UpdateControls();
  if (autoStart) SetTimer(1, 500, nullptr);
  return TRUE;
}

void CAutoToolDlg::OnTimer(UINT_PTR id) {
  if (id != 1) return;
  KillTimer(1);
  PostMessageA(m_hWnd, WM_COMMAND, IDC_BUTTON_START_NOW, 0);
}

void CAutoToolDlg::OnStartNow() {
  if (running) return;
  RunAutomaticTool();
  // An auto-started dialog whose sweep did not start closes here.
  if (autoStart && !m_ended) {
    m_ended = true;
    EndDialog(IDCANCEL);
  }
}

void CAutoToolDlg::OnButtonCancel() { cancelRequested = 1; }

void CAutoToolDlg::OnCancel() {
  if (running) {
    cancelRequested = 1;
  } else {
    m_ended = true;
    EndDialog(IDCANCEL);
  }
}

void CAutoToolDlg::OnAddToJobList() { ShowJobListNotAccessible(); }

void CAutoToolDlg::UpdateControls() {
  Enable(this, IDC_BUTTON_START_NOW, !running && !cancelRequested);
  Enable(this, IDC_EDIT_WORK_TIME, !running && !cancelRequested);
  Enable(this, IDC_BUTTON_ADD_TO_JOB_LIST, !running);
  Enable(this, IDC_BUTTON_RUN_CANCEL, running != 0);
}

void CAutoToolDlg::ShowEstimate(float seconds) {
  char text[96];
  std::snprintf(text, sizeof text, "%s%5.1fs", "Estimated end in : ", static_cast<double>(seconds));
  if (m_status) m_status->SetWindowText(text);
}

void CAutoToolDlg::RunAutomaticTool() {
  if (!UpdateData(TRUE)) return;
  result = 0;
  IPluginImpl& plugin = Plugin();
  CRerovideBrush* brush = tool ? tool->GetBrush() : nullptr;
  IEngineTerrain* terrain = plugin.Terrain();
  IRerovideBitmap* bitmap = brush ? brush->GetBitmap() : nullptr;
  const char* missing = !tool      ? "no tool"
                        : !brush   ? "no brush"
                        : !terrain ? "no terrain"
                        : !bitmap  ? "no brush bitmap"
                                   : nullptr;
  if (missing) {
    Log_Printf("[CAutoToolDlg::RunAutomaticTool] nothing done: %s\n", missing);
    return;
  }
  const std::string oldBitmap = bitmap->GetFileName() ? bitmap->GetFileName() : "";
  // A white bitmap makes every point of the square equally likely.
  if (!brush->LoadBitmap("data/brushes/white.png")) {
    if (!oldBitmap.empty()) brush->LoadBitmap(oldBitmap.c_str());
    return;
  }
  Vector3 size{0, 0, 0};
  terrain->GetSize(&size);
  const float cell = size.x * 0.1f;
  const float half = cell * 0.5f;
  {
    BrushRestore restore(*brush, oldBitmap);
    brush->SetExtents(cell);
    const uint32_t budget = CellBudgetMilliseconds(workTime);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    ShowEstimate(workTime * 100);
    Vector3 point{half, 0, half};
    int column = 0, row = 0;
    running = 1;
    cancelRequested = 0;
    UpdateControls();
    DWORD start = GetTickCount();
    int remaining = 100, done = 0;
    while (running) {
      tool->DoOperation(&point);
      const DWORD now = GetTickCount();
      if (static_cast<uint32_t>(now - start) > budget) {
        --remaining;
        ++done;
        m_progress.SetPos(done);
        ShowEstimate(static_cast<float>(remaining) * workTime);
        if (++column == 10) {
          column = 0;
          if (++row == 10) running = 0;
        }
        start = now;
        point.x = static_cast<float>(column) * cell + half;
        point.z = static_cast<float>(row) * cell + half;
      }
      if (PumpMessages() == EPumpEnd::kQuit) cancelRequested = 1;
      if (cancelRequested) running = 0;
    }
  }
  running = 0;
  m_ended = true;
  if (cancelRequested) {
    result = 2;
    EndDialog(IDCANCEL);
  } else {
    result = 1;
    EndDialog(IDOK);
  }
}

}  // namespace Rerovide
