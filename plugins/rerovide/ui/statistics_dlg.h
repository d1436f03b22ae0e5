// The vegetation statistics: plants per linked type, listed and dumped to a
// text file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/mfc/list_ctrl.h"

namespace Rerovide {

enum { IDD_STATISTICS = 2248, IDC_BUTTON_DUMP = 2262, IDC_LIST_STATISTICS = 2270 };

class CRerovideStatisticsDlg : public CDialog {
 public:
  explicit CRerovideStatisticsDlg(CWnd* parent = nullptr) : CDialog(IDD_STATISTICS, parent) {}

  BOOL OnInitDialog() override;
  // One row per type in list order with an engine index and a manager.
  void FillList();
  void OnBnClickedButtonDump();
  // Writes each row as "name  --  count"; false (one console line) when the
  // file cannot be opened or written.
  bool DumpTo(const std::string& path);

  CListCtrl m_list;
  DECLARE_MESSAGE_MAP()
};

}  // namespace Rerovide
