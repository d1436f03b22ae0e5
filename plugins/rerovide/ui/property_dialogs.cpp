#include "plugins/rerovide/ui/property_dialogs.h"

#include <algorithm>

#include "platform/mfc/data_exchange.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/props/member.h"

namespace Rerovide {

// --- What both dialogs share ------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertyListDlg, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CPropertyListDlg::CPropertyListDlg(UINT templateId, UINT listId) : CDialog(templateId), m_listId(listId) {}

CPropertyListDlg::~CPropertyListDlg() {
  if (m_list.GetSafeHwnd()) m_list.DeleteAllItems();
  DeleteCopies();
}

void CPropertyListDlg::DeleteCopies() {
  for (CMember* copy : m_copies) delete copy;
  m_copies.clear();
}

BOOL CPropertyListDlg::OnInitDialog() {
  if (!m_list.GetSafeHwnd() && m_list.SubclassDlgItem(m_listId, this)) {
    m_list.SetHost(Plugin().GetApp(), Plugin().GetScene());
    m_list.PreSubclassWindow();
  }
  CDialog::OnInitDialog();
  m_initialised = 1;
  m_resizer.Init(this);
  m_resizer.MakeResizableY(m_list.GetSafeHwnd());
  m_resizer.MakeResizableX(m_list.GetSafeHwnd());
  // "Attribute" takes three fifths of the list's right edge, "Value" the rest.
  RECT rect{0, 0, 0, 0}, client{0, 0, 0, 0};
  for (const CDlgResizeHelper::Record& record : m_resizer.Records())
    if (record.window == m_list.GetSafeHwnd()) rect = record.rect;
  m_list.GetClientRect(&client);
  const int first = static_cast<int>(rect.right) * 3 / 5;
  m_list.InsertColumn(0, "Attribute", LVCFMT_LEFT, first);
  m_list.InsertColumn(1, "Value", LVCFMT_LEFT, std::max(0, static_cast<int>(client.right) - first));
  return TRUE;
}

void CPropertyListDlg::OnClose() { Hide(); }

void CPropertyListDlg::OnSize(UINT type, int cx, int cy) {
  if (m_initialised) m_resizer.OnSize(cx, cy);
  CDialog::OnSize(type, cx, cy);
  Invalidate();
}

void CPropertyListDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  CDialog::OnGetMinMaxInfo(info);
  if (!m_initialised || !info) return;
  info->ptMinTrackSize.x = m_resizer.WindowWidth();
  info->ptMinTrackSize.y = m_resizer.WindowHeight();
}

void CPropertyListDlg::ShowCopies(const std::list<CMember*>* members) {
  if (!m_list.GetSafeHwnd()) return;
  m_list.SetRedraw(FALSE);
  m_list.DeleteAllItems();
  DeleteCopies();
  if (members) {
    for (const CMember* member : *members) {
      if (!member) continue;
      auto* copy = new CMember;
      copy->CopyFrom(*member);
      m_copies.push_back(copy);
      m_list.AddMember(copy, nullptr, false);
    }
  }
  m_list.SetRedraw(TRUE);
}

// The value only, when both are of one type (they are copies of each other).
void CPropertyListDlg::GiveCopiesBack(const std::function<CMember*(const char*)>& find) {
  for (const CMember* copy : m_copies) {
    CMember* member = find(copy->GetName().c_str());
    if (member && member != copy && member->GetType() == copy->GetType())
      member->GetValue().CopyFrom(copy->GetValue());
  }
}

// --- Object properties ------------------------------------------------------------

void CRerovideObjectPropertiesDlg::DoDataExchange(CDataExchange* exchange) {
  CPropertyListDlg::DoDataExchange(exchange);
  DDX_Text(exchange, IDC_OBJECT_NAME, m_name);
}

void CRerovideObjectPropertiesDlg::SetObject(IRerovideObject* type) {
  m_object = type;
  m_name = type ? type->GetName() : "";
  ShowCopies(type ? &type->GetMemberList() : nullptr);
  if (GetSafeHwnd()) UpdateData(FALSE);
}

void CRerovideObjectPropertiesDlg::OnOK() {
  if (!m_object || !UpdateData(TRUE)) return;
  m_object->SetName(m_name.c_str());
  IRerovideObject* type = m_object;
  GiveCopiesBack([type](const char* name) { return type->FindMember(name); });
  Plugin().OnObjectChanged(type, true);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CRerovideObjectPropertiesDlg::ApplyPickedValue(float height, float slope) {
  if (!m_list.GetSafeHwnd()) return;
  CTreeListItem* item = m_list.GetRowItem(m_list.GetNextItem(-1, LVNI_SELECTED));
  if (!item || !item->m_member) return;
  const std::string& name = item->m_member->GetName();
  if (name == "altitude max" || name == "altitude min")
    item->m_member->GetValue().SetFromData(&height);
  else if (name == "max slope [deg]")
    item->m_member->GetValue().SetFromData(&slope);
  else
    return;
  m_list.UpdateItem(item);
}

void CRerovideObjectPropertiesDlg::FocusName() {
  if (!m_initialised) return;
  CWnd* name = GetDlgItem(IDC_OBJECT_NAME);
  if (!name) return;
  name->SendMessage(EM_SETSEL, 0, -1);
  name->SendMessage(EM_SCROLLCARET);
  name->SetFocus();
}

void CRerovideObjectPropertiesDlg::Hide() { Plugin().ShowObjectProperties(false); }

// --- Tool properties ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRerovideToolPropertiesDlg, CPropertyListDlg)
ON_BN_CLICKED(IDC_TOOL_APPLY, OnApply)
END_MESSAGE_MAP()

void CRerovideToolPropertiesDlg::SetTool(IRerovideTool* tool) {
  m_tool = tool;
  ShowCopies(tool ? &tool->GetMembers() : nullptr);
  if (GetSafeHwnd()) UpdateData(FALSE);
}

void CRerovideToolPropertiesDlg::OnApply() {
  if (!m_tool) return;
  IRerovideTool* tool = m_tool;
  GiveCopiesBack([tool](const char* name) { return tool->GetMember(name); });
}

void CRerovideToolPropertiesDlg::Hide() { Plugin().ShowToolProperties(false); }

}  // namespace Rerovide
