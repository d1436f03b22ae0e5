// The tree list control: mouse and keys.
#include "shared/controls/tree_list_ctrl.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <list>
#include <memory>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/controls/tree_list_ctrl_internal.h"
#include "shared/log/log.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"

using namespace tree_list;

// A state change that makes a row selected sets m_suppressClick, so OnClick does not also start an
// edit for the click that selected that row.
void CTreeListCtrl::OnItemChanged(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState & LVIS_SELECTED) m_suppressClick = 1;
  *result = 0;
}

void CTreeListCtrl::OnClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  *result = 0;
  CTreeListItem* item = GetRowItem(activate->iItem);
  if (!item) return;
  UINT flags = 0;
  // The click point is hit-tested so that a click on the row's icon toggles the item, whichever
  // column was clicked.
  HitTest(CPoint(activate->ptAction.x, activate->ptAction.y), &flags);
  if (flags & LVHT_ONITEMICON) {
    Toggle(item);
    return;
  }
  // Only clicks in the second column edit. The flag is read and cleared on each such click, so the
  // first click after a selection is swallowed and the next one edits.
  if (activate->iSubItem == 1) {
    const bool suppressed = m_suppressClick != 0;
    m_suppressClick = 0;
    if (!suppressed) BeginEdit(item);
  }
}

void CTreeListCtrl::OnDblClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  *result = 0;
  CTreeListItem* item = GetRowItem(activate->iItem);
  // A double click edits without the suppress rule, because the selecting click may have swallowed
  // the edit.
  if (item && activate->iSubItem == 1) BeginEdit(item);
}

void CTreeListCtrl::OnKeyDown(UINT key, UINT, UINT) {
  // Keys act on the first selected row. With no selected item, GetRowItem gives null and the list
  // view handles the key.
  CTreeListItem* item = GetRowItem(GetNextItem(-1, LVNI_SELECTED));
  if (!item) {
    Default();
    return;
  }
  CMember* member = item->m_member;
  switch (key) {
    // Enter toggles only member rows. Category rows have no member and ignore it.
    case VK_RETURN:
      if (member) Toggle(item);
      return;
    case VK_LEFT:
    case VK_SUBTRACT:
      Collapse(item);
      return;
    case VK_RIGHT:
    case VK_ADD:
      Expand(item);
      return;
    case VK_F2:
      BeginEdit(item);
      return;
    case VK_INSERT:
      if (member) InsertListElement(item);
      return;
    case VK_DELETE:
      if (!member) return;
      // Delete removes the row as a list element when its parent's member is a list. Otherwise it
      // puts the member back to its default.
      if (item->m_parent && item->m_parent->m_member && item->m_parent->m_member->GetType() == MEMBER_LIST)
        DeleteListElement(item);
      else
        ResetItemToDefault(item);
      return;
    default:
      Default();
  }
}
