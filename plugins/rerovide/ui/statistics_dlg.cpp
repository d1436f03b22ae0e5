/*
 * Lists how many tree instances or grass patches the engine holds for each plug-in type, and
 * writes those rows to a text file. OnInitDialog subclasses the list control, makes its two
 * columns and fills it once through FillList, which asks the tree or grass manager for each type.
 * The dump button asks for a path and hands it to DumpTo, which reads the rows back out of the
 * list control, so a dump holds what was last filled, not a fresh count.
 */
#include "plugins/rerovide/ui/statistics_dlg.h"

#include "platform/filesystem/filesystem.h"
#include "platform/host/engine.h"
#include "platform/host/vegetation.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/file/file.h"
#include "shared/log/log.h"

namespace Rerovide {

BEGIN_MESSAGE_MAP(CRerovideStatisticsDlg, CDialog)
ON_BN_CLICKED(IDC_BUTTON_DUMP, OnBnClickedButtonDump)
END_MESSAGE_MAP()

BOOL CRerovideStatisticsDlg::OnInitDialog() {
  m_list.SubclassDlgItem(IDC_LIST_STATISTICS, this);
  RECT client{0, 0, 0, 0};
  m_list.GetClientRect(&client);
  // The name column gets the client width less the 80 pixels given to the count column.
  m_list.InsertColumn(0, "Object name", LVCFMT_LEFT, client.right - client.left - 80);
  m_list.InsertColumn(1, "Count", LVCFMT_LEFT, 80);
  FillList();
  return TRUE;
}

void CRerovideStatisticsDlg::FillList() {
  IPluginImpl& plugin = Plugin();
  IEngineTreeManager* trees = plugin.TreeManager();
  IEngineGrassManager* grass = plugin.GrassManager();
  m_list.DeleteAllItems();
  for (IRerovideObject* type : plugin.Types()) {
    // Null entries and types whose engine index is 255 get no row.
    if (!type || type->GetEngineIndex() == 255) continue;
    int count = -1;
    if (type->IsTree())
      count = trees ? trees->CountInstances(type->GetEngineIndex()) : -1;
    else
      count = grass ? grass->CountPatches(type->GetEngineIndex()) : -1;
    // A count of -1 comes from a missing manager or from the manager itself; either way the type
    // is left out, so there can be fewer rows than types.
    if (count == -1) continue;
    // Each row is appended at the end, which keeps the plug-in's type order.
    const int row = m_list.InsertItem(m_list.GetItemCount(), type->GetName());
    m_list.SetItemText(row, 1, std::to_string(count).c_str());
  }
}

bool CRerovideStatisticsDlg::DumpTo(const std::string& path) {
  fs::file file(FS_open(path.c_str(), 1));
  // A zero handle means the open failed.
  if (file.Handle() == 0) {
    Console_Printf("[CRerovideStatisticsDlg::OnBnClickedButtonDump] failed to open file %s\n", path.c_str());
    return false;
  }
  // A failed write or commit throws fs::file_exception; the file is then closed and false
  // returned.
  try {
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      file.Printf("%s  --  %s\n", m_list.GetItemText(row, 0).c_str(), m_list.GetItemText(row, 1).c_str());
    file.Commit();
  } catch (const fs::file_exception&) {
    file.Close();
    Console_Printf("[CRerovideStatisticsDlg::OnBnClickedButtonDump] failed to write file %s\n", path.c_str());
    return false;
  }
  return true;
}

void CRerovideStatisticsDlg::OnBnClickedButtonDump() {
  CTaviskFileDialog dialog(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT, "Text files (*.txt)|*.txt||", this);
  if (dialog.DoModal() != IDOK) return;
  // DumpTo's result is not checked, so a failure shows only as its console line.
  DumpTo(dialog.GetRelativePathName());
}

}  // namespace Rerovide
