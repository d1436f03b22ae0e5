/*
 * Implements the panel's attribute list on the shared tree list. UpdateItem forwards each row
 * change to the parent CLandrikView unless ShowMembers is filling rows. CollectMembers reads the
 * members back out of the current rows.
 */
#include "plugins/landrik/ui/ldk_tree_list_ctrl.h"

#include <cstdio>

#include "plugins/landrik/ui/landrik_view.h"
#include "shared/props/member.h"

namespace Landrik {

// Only the first selected row is examined, and only the exact names "Delta height" and "Height"
// get text. The second height is ignored, and the %5.2f format pads to width 5: 3.14159 gives "Set
// "Height" to  3.14".
std::string CLDKTreeListCtrl::GetSetValueMenuText(float firstHeight, float) {
  CTreeListItem* item = GetRowItem(GetNextItem(-1, LVNI_SELECTED));
  if (!item || !item->m_member) return std::string();
  const std::string& name = item->m_member->GetName();
  if (name != "Delta height" && name != "Height") return std::string();
  char text[512];
  std::snprintf(text, sizeof text, "Set \"%s\" to %5.2f", name.c_str(), static_cast<double>(firstHeight));
  return text;
}

void CLDKTreeListCtrl::UpdateItem(CTreeListItem* item) {
  CTreeListCtrl::UpdateItem(item);
  // m_filling suppresses the callback, so rows written by ShowMembers do not hand the attributes
  // back to the view while filling.
  if (m_filling) return;
  if (auto* view = dynamic_cast<CLandrikView*>(GetParent())) view->OnAttribsControlChange();
}

// The rows are written here, at once, so filling hands nothing back.
void CLDKTreeListCtrl::ShowMembers(const std::list<CMember*>& members) {
  m_filling = true;
  for (CMember* member : members) AddMember(member, nullptr, true);
  GetItems();
  m_filling = false;
}

std::list<CMember*>& CLDKTreeListCtrl::CollectMembers() {
  m_members.clear();
  for (CTreeListItem* item : GetItems()) {
    if (!item->m_member) continue;
    // The sub-object flag is set on every row with a member, nested rows included, and is true
    // whenever the expand state is not 1.
    item->m_member->SetSubObjectFlag(item->m_expandState != 1);
    // Only rows whose parent has no parent are refreshed and returned. The list is cleared on each
    // call, so an earlier returned reference sees the new contents.
    if (item->m_parent && !item->m_parent->m_parent) {
      item->m_member->RefreshStateFlags();
      m_members.push_back(item->m_member);
    }
  }
  return m_members;
}

}  // namespace Landrik
