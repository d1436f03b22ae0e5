// The tree list control: inserting and deleting elements of member lists.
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

namespace {

// A new element of `list`: a sub-object member named "[index]" without a
// sub-object, in the default state.
CMember* NewListElement(const CMember& list, size_t index) {
  // The new element is in the default state, so it has no sub-rows until it is given a value.
  auto* element = new CMember;
  element->SetType(MEMBER_SUBOBJECT);
  element->SetTypeName(TypeNameOfElements(list).c_str());
  element->SetCategory("");
  element->SetName(("[" + std::to_string(index) + "]").c_str());
  element->SetState(MEMBER_STATE_DEFAULT);
  return element;
}

void RenameElements(std::list<CMember*>& elements) {
  size_t index = 0;
  // Renames elements to their positions. Inserting before [1] of three gives [0], new, [1], [2],
  // which become [0] to [3].
  for (CMember* element : elements) element->SetName(("[" + std::to_string(index++) + "]").c_str());
}

}  // namespace

// The item of the member list `item`'s member is an element of, or null.
static CTreeListItem* ListItemOf(const CTreeListItem* item) {
  // Walks up past category rows. The first ancestor with a member must be a list that holds this
  // item's member, or the result is null.
  if (!item->m_member) return nullptr;
  for (CTreeListItem* up = item->m_parent; up; up = up->m_parent) {
    if (!up->m_member) continue;  // a category row between
    if (up->m_member->GetType() != MEMBER_LIST) return nullptr;
    std::list<CMember*>* elements = up->m_member->GetValue().GetList();
    if (!elements || std::find(elements->begin(), elements->end(), item->m_member) == elements->end()) return nullptr;
    return up;
  }
  return nullptr;
}

void CTreeListCtrl::RebuildSubRows(CTreeListItem* item) {
  RemoveDescendants(item);
  // After RemoveDescendants the item has no children, and state -1 is not open. So the first
  // re-added child makes ShowNewItem call Expand, which writes it, and later children then queue
  // behind it.
  item->m_expandState = -1;
  AddSubMembers(item->m_member);
  UpdateItem(item);
}

void CTreeListCtrl::InsertListElement(CTreeListItem* item) {
  CMember* member = item->m_member;
  if (member->GetType() == MEMBER_LIST) {
    CancelEdit();
    // A default or unset list gets an empty list, with its old rows dropped, before the first
    // element is added.
    if (member->GetValueState() == MEMBER_STATE_DEFAULT || !member->GetValue().GetList()) {
      RemoveDescendants(item);
      std::list<CMember*> empty;
      member->GetValue().SetValue(reinterpret_cast<uintptr_t>(&empty), 0, 0);
    }
    std::list<CMember*>* elements = member->GetValue().GetList();
    if (!elements) return;
    CMember* element = NewListElement(*member, elements->size());
    elements->push_back(element);
    member->SetState(MEMBER_STATE_OWN);
    // The list is now its own value, so the shown-as-default flag is cleared to let its elements
    // get rows.
    member->SetStateFlags(member->GetStateFlags() & ~MEMBER_SHOWN_DEFAULT);
    UpdateItem(item);
    AddMember(element, member, false);
    return;
  }
  // On an element row, Insert puts a new element before that element in its list.
  if (member->GetType() != MEMBER_SUBOBJECT) return;
  CTreeListItem* listItem = ListItemOf(item);
  if (!listItem) return;
  std::list<CMember*>* elements = listItem->m_member->GetValue().GetList();
  auto at = std::find(elements->begin(), elements->end(), member);
  // The placeholder index 0 is corrected by RenameElements.
  elements->insert(at, NewListElement(*listItem->m_member, 0));
  RenameElements(*elements);
  RebuildSubRows(listItem);
}

void CTreeListCtrl::DeleteListElement(CTreeListItem* item) {
  CTreeListItem* listItem = ListItemOf(item);
  if (!listItem) return;
  CMember* element = item->m_member;
  // Rows and items go before the element is deleted, because the item still points at the member.
  RemoveDescendants(item);
  if (item->m_listIndex >= 0) DeleteRow(item->m_listIndex);
  RemoveItems({item});
  std::list<CMember*>* elements = listItem->m_member->GetValue().GetList();
  elements->remove(element);
  delete element;
  RenameElements(*elements);
  Renumber();
  // The remaining elements were renamed, so each row is refreshed.
  for (CMember* each : *elements) UpdateItem(Lookup(each));
  UpdateItem(listItem);
}
