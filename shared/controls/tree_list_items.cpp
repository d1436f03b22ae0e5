// The tree list control: items, rows, expanding and collapsing.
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
#include "shared/controls/tree_list_item_pool.h"
#include "shared/log/log.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"

using namespace tree_list;

namespace {

// Closes and frees an item's "..." button, if it has one.
void DropButton(CTreeListItem* item) {
  // The window is destroyed before the object is deleted. The pointer is cleared so that a second
  // call does nothing.
  if (!item->m_button) return;
  item->m_button->DestroyWindow();
  delete item->m_button;
  item->m_button = nullptr;
}

}  // namespace

// The map and its built flag are mutable state, filled on the first call. After that, AddMember
// adds entries and RemoveItems erases them. DeleteAllItems marks the map unbuilt so the next call
// fills it again.
std::unordered_map<const CMember*, CTreeListItem*>& CTreeListCtrl::MemberIndex() const {
  if (!m_byMemberBuilt) {
    // Items are only added until the index is built: the last item of a
    // member is the one it names.
    m_byMember.reserve(m_items.size());
    for (CTreeListItem* item : m_items)
      if (item->m_member) m_byMember[item->m_member] = item;
    m_byMemberBuilt = true;
  }
  return m_byMember;
}

CTreeListItem* CTreeListCtrl::Lookup(const CMember* member) const {
  const auto& index = MemberIndex();
  auto found = index.find(member);
  return found == index.end() ? nullptr : found->second;
}

// Unlike Lookup, this writes waiting rows first, so the item it returns has a current m_listIndex.
CTreeListItem* CTreeListCtrl::FindItem(const CMember* member) const {
  FlushPending();
  return Lookup(member);
}

// m_rows matches the list rows only after waiting rows are written, hence the flush. Out-of-range
// rows, including the -1 GetNextItem gives with no selection, return null.
CTreeListItem* CTreeListCtrl::GetRowItem(int row) const {
  FlushPending();
  return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

// Reads the item pointer from the row's lParam in the list control itself, without flushing.
// CheckConsistency compares it with m_rows.
CTreeListItem* CTreeListCtrl::ListRowItem(int row) const {
  LVITEMA data = {};
  data.mask = LVIF_PARAM;
  data.iItem = row;
  if (!GetItem(&data)) return nullptr;
  return reinterpret_cast<CTreeListItem*>(data.lParam);
}

// Reuses a freed item first. Otherwise it hands out the next slot of the current block. When
// m_blockUsed has reached kItemBlock, m_nextBlock moves on (0 to 1, say) and slot 0 of that block
// is used. Blocks are never released here, so item pointers stay valid until DeleteAllItems.
CTreeListItem* CTreeListCtrl::AllocItem() {
  CTreeListItem* item;
  if (!m_freeItems.empty()) {
    item = m_freeItems.back();
    m_freeItems.pop_back();
  } else {
    if (m_blockUsed == kItemBlock) {
      ++m_nextBlock;
      m_blockUsed = 0;
    }
    // This holds only when every existing block is used up. After DeleteAllItems, m_nextBlock
    // restarts at 0 and the existing blocks are handed out again before any new block is taken.
    if (m_nextBlock == m_itemBlocks.size()) {
      std::unique_ptr<CTreeListItem[]> spare = TakeSpareItemBlock();
      m_itemBlocks.push_back(spare ? std::move(spare) : std::unique_ptr<CTreeListItem[]>(new CTreeListItem[kItemBlock]));
    }
    item = &m_itemBlocks[m_nextBlock][m_blockUsed++];
  }
  *item = CTreeListItem();
  return item;
}

// The item stays in its block and returns through AllocItem. m_blockUsed is not lowered.
void CTreeListCtrl::FreeItem(CTreeListItem* item) { m_freeItems.push_back(item); }

// The item is one level below its parent, marks the parent as having children and is appended to
// m_items. So a parent made earlier always precedes its children, which BuildChildLists relies on.
CTreeListItem* CTreeListCtrl::NewItemUnder(CTreeListItem* parent) {
  CTreeListItem* item = AllocItem();
  item->m_parent = parent;
  item->m_level = parent ? parent->m_level + 1 : 0;
  if (parent) parent->m_hasChildren = 1;
  m_items.push_back(item);
  return item;
}

// Returns the item new rows go under: the parent member's item when there is no category.
// Otherwise it is one category item per parent item and category name, made and shown on first
// use. For example, two members in category X under the same parent share one X row.
CTreeListItem* CTreeListCtrl::ItemForNewRow(CMember* parent, const std::string& category) {
  CTreeListItem* parentItem = parent ? Lookup(parent) : nullptr;
  if (category.empty()) return parentItem;
  auto key = std::make_pair(static_cast<const CTreeListItem*>(parentItem), category);
  auto found = m_categories.find(key);
  if (found != m_categories.end()) return found->second;
  CTreeListItem* item = NewItemUnder(parentItem);
  item->m_categoryText = category;
  m_categories[key] = item;
  ShowNewItem(item);
  return item;
}

// A copy gets a new member with refreshed flags, owned and later deleted by its item. A member
// under a parent that is not in its own state takes the parent's state. A top-level member is set
// to its own state. Returns the member actually shown, which is the copy when copy is true.
CMember* CTreeListCtrl::AddMember(CMember* member, CMember* parent, bool copy) {
  if (!member) return nullptr;
  CMember* shown = member;
  if (copy) {
    shown = new CMember;
    shown->CopyFrom(*member);
    shown->RefreshStateFlags();
  } else if (parent && parent->GetValueState() != MEMBER_STATE_OWN) {
    shown->SetState(parent->GetValueState());
  } else if (parent) {
    shown->RefreshStateFlags();
  } else {
    shown->SetState(MEMBER_STATE_OWN);
  }
  CTreeListItem* under = ItemForNewRow(parent, shown->GetCategory());
  CTreeListItem* item = NewItemUnder(under);
  item->m_member = shown;
  item->m_ownsMember = copy ? 1 : 0;
  // Keeps a built index current. An unbuilt index picks the item up when it is first built.
  if (m_byMemberBuilt) m_byMember[shown] = item;
  ShowNewItem(item);
  return shown;
}

// Adds rows depth first, so each member's sub-rows follow it in m_items. Sub-object members and
// second members are added, or a list's elements. Members shown as default or as several values
// get no sub-rows.
void CTreeListCtrl::AddSubMembers(CMember* member) {
  if (!member || (member->GetStateFlags() & (MEMBER_SHOWN_DEFAULT | MEMBER_SHOWN_SEVERAL))) return;
  if (member->GetType() == MEMBER_SUBOBJECT) {
    if (CClassDefinition* definition = member->GetValue().GetObject()) {
      for (CMember* sub : definition->GetMembers()) {
        AddMember(sub, member, false);
        AddSubMembers(sub);
      }
      for (CMember* sub : definition->GetSecondMembers()) {
        AddMember(sub, member, false);
        AddSubMembers(sub);
      }
    }
  } else if (member->GetType() == MEMBER_LIST) {
    if (std::list<CMember*>* elements = member->GetValue().GetList()) {
      const std::string typeName = TypeNameOfElements(*member);
      for (CMember* element : *elements) {
        // Each element takes the list's element type name before its row is made.
        element->SetTypeName(typeName.c_str());
        AddMember(element, member, false);
        AddSubMembers(element);
      }
    }
  }
  // Collapsing happens after all sub-rows exist, so members with the sub-object flag end up
  // closed.
  if (member->GetSubObjectFlag())
    if (CTreeListItem* item = Lookup(member)) Collapse(item);
}

void CTreeListCtrl::ShowNewItem(CTreeListItem* item) {
  CTreeListItem* parent = item->m_parent;
  if (parent) {
    if (parent->m_listIndex < 0 && !parent->m_waiting) return;  // shown with its parent later
    // A member row in the default state cannot open. A category row, having no member, always can.
    const bool canOpen =
        !parent->m_member || parent->m_member->GetValueState() != MEMBER_STATE_DEFAULT;
    if (parent->m_waiting && canOpen) {
      // The parent's row is not written yet either: it goes in open, with
      // this row below it, as Expand would leave them.
      parent->m_expandState = 1;
    } else if (parent->m_expandState != 1) {
      FlushPending();
      Expand(parent);  // shows the new item too when the parent can open
      return;
    }
  }
  // Its row goes after the parent's last shown descendant (at the end
  // without a parent) when the waiting rows are written.
  if (!item->m_waiting) {
    // m_waiting keeps an item from being queued twice and marks it for the merge in WritePending.
    item->m_waiting = 1;
    m_pending.push_back(item);
  }
}

// Builds child lists by index. first[p] is item p's first child and next[i] is the sibling after
// i, with n as the end and first[n] the top-level items. For A, B (child of A), C: first[n]=0,
// next[0]=2, next[2]=n, first[0]=1, next[1]=n. Walking backwards and pushing at the head keeps
// siblings in m_items order. Each item's m_order is also set, which Expand reads.
void CTreeListCtrl::BuildChildLists(const std::vector<CTreeListItem*>& items, ChildLists& lists) {
  // A parent comes before its children in the items.
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) items[i]->m_order = i;
  lists.first.assign(n + 1, n);
  lists.next.resize(n);
  for (size_t i = n; i-- > 0;) {
    const CTreeListItem* parent = items[i]->m_parent;
    size_t& head = lists.first[parent ? parent->m_order : n];
    lists.next[i] = head;
    head = i;
  }
}

// Gives the rows the list should show, top to bottom. It is a depth-first preorder that descends
// only into items whose m_expandState is 1. The mutable m_orderLists and m_orderStack are reused
// between calls.
std::vector<CTreeListItem*> CTreeListCtrl::ShownOrder() const {
  BuildChildLists(m_items, m_orderLists);
  const size_t n = m_items.size();
  std::vector<CTreeListItem*> order;
  order.reserve(n);
  std::vector<size_t>& stack = m_orderStack;
  stack.clear();
  auto push = [&](size_t parent) {
    const size_t first = stack.size();
    for (size_t child = m_orderLists.first[parent]; child != n; child = m_orderLists.next[child])
      stack.push_back(child);
    // Each family is pushed reversed so its first child is popped first.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  };
  push(n);
  while (!stack.empty()) {
    CTreeListItem* item = m_items[stack.back()];
    stack.pop_back();
    order.push_back(item);
    if (item->m_expandState == 1) push(item->m_order);
  }
  return order;
}

void CTreeListCtrl::ClearPending() {
  for (CTreeListItem* item : m_pending) item->m_waiting = 0;
  m_pending.clear();
}

void CTreeListCtrl::FlushPending() const {
  // m_writingPending keeps the InsertItem calls made inside WritePending from starting another
  // write.
  if (!m_pending.empty() && !m_writingPending) const_cast<CTreeListCtrl*>(this)->WritePending();
}

void CTreeListCtrl::WritePending() {
  m_writingPending = true;
  const std::vector<CTreeListItem*> order = ShownOrder();
  // A few rows go in one by one; many rebuild the list in one pass.
  bool merged = m_pending.size() * 8 <= m_rows.size();
  if (merged) {
    SetRedraw(FALSE);
    // Compares the wanted order with the current rows. Each mismatch must be a waiting item, which
    // InsertItem puts at that row, shifting m_rows into step. Any other mismatch falls back to the
    // rebuild.
    for (size_t row = 0; row < order.size() && merged; ++row) {
      if (row < m_rows.size() && m_rows[row] == order[row]) continue;
      if (order[row]->m_waiting)
        InsertItem(order[row], static_cast<int>(row));
      else
        merged = false;  // the rows went out of step: rebuild them
    }
    SetRedraw(TRUE);
  }
  // The rebuild saves selection and focus by item, since rows move, deletes every row, inserts all
  // of them in order and then restores those states.
  if (!merged) {
    const UINT kept = LVIS_SELECTED | LVIS_FOCUSED;
    std::unordered_map<const CTreeListItem*, UINT> states;
    for (const int flag : {LVNI_SELECTED, LVNI_FOCUSED})
      for (int row = GetNextItem(-1, flag); row >= 0; row = GetNextItem(row, flag))
        if (CTreeListItem* item = ListRowItem(row)) states[item] = GetItemState(row, kept);
    SetRedraw(FALSE);
    CListCtrl::DeleteAllItems();
    m_rows.clear();
    SetItemCount(static_cast<int>(order.size()));
    m_rows.reserve(order.size());
    for (size_t row = 0; row < order.size(); ++row) {
      // Rows go in shown order, which strides across the items and members:
      // fetch them a few rows ahead.
      if (row + 16 < order.size()) __builtin_prefetch(order[row + 16]);
      if (row + 8 < order.size())
        if (const CMember* member = order[row + 8]->m_member)
          for (size_t at = 0; at < sizeof(CMember); at += 64) __builtin_prefetch(reinterpret_cast<const char*>(member) + at);
      InsertItem(order[row], static_cast<int>(m_rows.size()));
    }
    SetRedraw(TRUE);
    // Selecting the same rows again is no new selection for the click rule.
    const unsigned char suppress = m_suppressClick;
    for (size_t row = 0; row < m_rows.size(); ++row) {
      auto found = states.find(m_rows[row]);
      if (found != states.end()) SetItemState(static_cast<int>(row), found->second, kept);
    }
    // OnItemChanged sets the flag during the reselections above, and restoring the saved value
    // undoes that.
    m_suppressClick = suppress;
  }
  ClearPending();
  // Sets m_listIndex from the final rows, which also clears the indexes of items no longer shown.
  Renumber();
  m_writingPending = false;
}

// Strict: an item is not its own descendant, and a null item has none.
bool CTreeListCtrl::IsDescendant(const CTreeListItem* item, const CTreeListItem* ancestor) const {
  for (const CTreeListItem* up = item ? item->m_parent : nullptr; up; up = up->m_parent)
    if (up == ancestor) return true;
  return false;
}

void CTreeListCtrl::InsertItem(CTreeListItem* item, int index) {
  FlushPending();
  // The row goes in with its name and image; UpdateItem adds the value.
  std::string name;
  RowName(*item, name);
  LVITEMA row = {};
  row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_STATE | LVIF_PARAM;
  row.iItem = index;
  row.pszText = &name[0];
  row.iImage = RowImage(*item);
  row.iIndent = item->m_level;
  // Each row gets the same state image, INDEXTOSTATEIMAGEMASK(2).
  row.state = INDEXTOSTATEIMAGEMASK(2);
  row.stateMask = LVIS_STATEIMAGEMASK;
  row.lParam = reinterpret_cast<LPARAM>(item);
  const int at = CListCtrl::InsertItem(&row);
  // If the control refuses the row, m_rows and the item are left unchanged.
  if (at < 0) return;
  // The item goes into m_rows where the control actually put the row, clamped to the end.
  m_rows.insert(m_rows.begin() + std::min(static_cast<size_t>(at), m_rows.size()), item);
  if (item->m_member && !item->m_button && WantsSelectButton(*item->m_member)) {
    auto* button = new CButtonSelectObject(item, this);
    // The button is made without WS_VISIBLE and is one row high. If it cannot be created, the row
    // simply has no button.
    if (button->Create("...", WS_CHILD, CRect(0, 0, kButtonWidth, LV_ROW_HEIGHT), this, m_buttonId)) {
      item->m_button = button;
    } else {
      delete button;
    }
  }
  // Later rows' indexes are not shifted here. Renumber brings them back in line.
  item->m_listIndex = at;
  // m_freshRow marks the item as just inserted for the duration of UpdateItem.
  m_freshRow = item;
  UpdateItem(item);
  m_freshRow = nullptr;
}

bool CTreeListCtrl::WantsSelectButton(const CMember& member) const { return member.GetType() == MEMBER_FILEPATH; }

// Every item is set to -1, then each shown item gets its row in m_rows, and every m_paintCache
// entry is reset to -1.
void CTreeListCtrl::Renumber() {
  for (CTreeListItem* item : m_items) item->m_listIndex = -1;
  for (size_t row = 0; row < m_rows.size(); ++row) m_rows[row]->m_listIndex = static_cast<int>(row);
  std::fill(std::begin(m_paintCache), std::end(m_paintCache), -1);
}

// Returns all rows inserted, open descendants included. For a parent whose first of two children
// is open with 3 children: 1 + 3 + 1 = 5.
int CTreeListCtrl::InsertChildren(const std::vector<CTreeListItem*>& items, const ChildLists& lists, size_t parent,
                                  int index) {
  int inserted = 0;
  for (size_t child = lists.first[parent]; child != items.size(); child = lists.next[child]) {
    CTreeListItem* each = items[child];
    InsertItem(each, index + inserted);
    ++inserted;
    if (each->m_expandState == 1) inserted += InsertChildren(items, lists, child, index + inserted);
  }
  return inserted;
}

// Returns the number of rows inserted. An item without children gets state 2 and only a new image.
// State 1 is set only when the item has children in the copy.
int CTreeListCtrl::Expand(CTreeListItem* item) {
  FlushPending();
  if (!item) return 0;
  if (item->m_member && item->m_member->GetValueState() == MEMBER_STATE_DEFAULT) return 0;
  // Already open: its rows are there.
  if (item->m_expandState == 1) return 0;
  if (!item->m_hasChildren) {
    item->m_expandState = 2;
    if (item->m_listIndex >= 0) {
      // Only the image changes.
      LVITEMA data = {};
      data.mask = LVIF_IMAGE;
      data.iItem = item->m_listIndex;
      data.iImage = RowImage(*item);
      SetItem(&data);
    }
    return 0;
  }
  // The items as they stand now: rows written below may add items.
  const std::vector<CTreeListItem*> items = m_items;
  ChildLists lists;
  BuildChildLists(items, lists);
  const size_t at = item->m_order;
  // m_order is trusted only if the item really sits at that position in the copy.
  const bool known = at < items.size() && items[at] == item;
  item->m_expandState = known && lists.first[at] != items.size() ? 1 : 2;
  int inserted = 0;
  // An item without a row just records its state. Its children are shown with it later.
  if (item->m_listIndex >= 0) {
    SetRedraw(FALSE);
    if (known) inserted = InsertChildren(items, lists, at, item->m_listIndex + 1);
    SetRedraw(TRUE);
    if (inserted) Renumber();
    UpdateItem(item);
  }
  return inserted;
}

void CTreeListCtrl::DeleteRow(int row) {
  if (CTreeListItem* item = GetRowItem(row)) {
    DropButton(item);
    item->m_listIndex = -1;
  }
  // The m_rows entry is erased only when the control actually deleted the row, which keeps the two
  // in step.
  if (CListCtrl::DeleteItem(row) && row >= 0 && static_cast<size_t>(row) < m_rows.size())
    m_rows.erase(m_rows.begin() + row);
}

void CTreeListCtrl::Collapse(CTreeListItem* item) {
  FlushPending();
  // State 2 means there is nothing to close.
  if (!item || item->m_expandState == 2) return;
  CancelEdit();
  item->m_expandState = 0;
  if (item->m_listIndex >= 0) {
    const int first = item->m_listIndex + 1;
    int last = first;
    // An item's shown descendants are the rows directly after it, so the range ends at the first
    // row that is not one of them.
    for (const int count = GetItemCount(); last < count && IsDescendant(GetRowItem(last), item);) ++last;
    SetRedraw(FALSE);
    // Rows are deleted from the bottom up so that lower row numbers stay valid.
    for (int row = last - 1; row >= first; --row) DeleteRow(row);
    SetRedraw(TRUE);
    Renumber();
    UpdateItem(item);
  }
}

void CTreeListCtrl::Toggle(CTreeListItem* item) {
  // item must not be null; it is dereferenced before any check.
  if (item->m_expandState == 1)
    Collapse(item);
  else
    Expand(item);
}

void CTreeListCtrl::ResetItemToDefault(CTreeListItem* item) {
  FlushPending();
  if (!item || !item->m_member) return;
  // The item is collapsed before it is marked default, since a default member cannot open again to
  // show those rows.
  Collapse(item);
  item->m_member->SetState(MEMBER_STATE_DEFAULT);
  item->m_member->RefreshStateFlags();
  UpdateItem(item);
}

// Takes the items out of the vector and the lookups and deletes them; their
// rows must be gone.
void CTreeListCtrl::RemoveItems(const std::vector<CTreeListItem*>& doomed) {
  if (doomed.empty()) return;
  MemberIndex();  // built from the items before they go
  // The doomed items are kept in a map so that each membership test below is a lookup.
  std::unordered_map<const CTreeListItem*, bool> gone;
  for (CTreeListItem* item : doomed) gone[item] = true;
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                 [&](CTreeListItem* item) { return gone.count(item) != 0; }),
                  m_pending.end());
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                               [&](CTreeListItem* item) { return gone.count(item) != 0; }),
                m_items.end());
  for (auto it = m_categories.begin(); it != m_categories.end();)
    it = gone.count(it->second) || gone.count(it->first.first) ? m_categories.erase(it) : std::next(it);
  for (CTreeListItem* item : doomed) {
    if (item->m_member) m_byMember.erase(item->m_member);
    DropButton(item);
    // Only members copied by AddMember are deleted. Others belong to their owners.
    if (item->m_ownsMember) delete item->m_member;
    FreeItem(item);
  }
}

// Deletes the rows and the items below `item`.
void CTreeListCtrl::RemoveDescendants(CTreeListItem* item) {
  CancelEdit();
  if (item->m_listIndex >= 0) {
    const int first = item->m_listIndex + 1;
    int last = first;
    for (const int count = GetItemCount(); last < count && IsDescendant(GetRowItem(last), item);) ++last;
    for (int row = last - 1; row >= first; --row) DeleteRow(row);
  }
  std::vector<CTreeListItem*> doomed;
  for (CTreeListItem* each : m_items)
    if (IsDescendant(each, item)) doomed.push_back(each);
  RemoveItems(doomed);
  // Until new children are added, Expand on this item sets state 2 instead of opening.
  item->m_hasChildren = 0;
  Renumber();
}

BOOL CTreeListCtrl::DeleteAllItems() {
  CancelEdit();
  for (CTreeListItem* item : m_items) {
    DropButton(item);
    if (item->m_ownsMember) delete item->m_member;
  }
  m_items.clear();
  // Every item is free again: the blocks are handed out from the start.
  m_freeItems.clear();
  m_nextBlock = 0;
  m_blockUsed = 0;
  m_byMember.clear();
  m_byMemberBuilt = false;
  m_categories.clear();
  m_pending.clear();  // its items are gone
  m_rows.clear();
  std::fill(std::begin(m_paintCache), std::end(m_paintCache), -1);
  return CListCtrl::DeleteAllItems();
}

// Returns an empty string when rows and items agree, or else text naming the first mismatch found.
// It checks the row count against ShownOrder, each row in both the control and m_rows, each
// m_listIndex, and each member's lookup.
std::string CTreeListCtrl::CheckConsistency() const {
  FlushPending();
  const std::vector<CTreeListItem*> shown = ShownOrder();
  const int count = GetItemCount();
  if (static_cast<size_t>(count) != shown.size())
    return "rows " + std::to_string(count) + ", shown items " + std::to_string(shown.size());
  for (int row = 0; row < count; ++row) {
    if (ListRowItem(row) != shown[static_cast<size_t>(row)] || GetRowItem(row) != shown[static_cast<size_t>(row)])
      return "row " + std::to_string(row) + " holds another item";
    if (shown[static_cast<size_t>(row)]->m_listIndex != row) return "row " + std::to_string(row) + " has a wrong index";
  }
  size_t hidden = 0;
  for (const CTreeListItem* item : m_items) hidden += item->m_listIndex < 0 ? 1 : 0;
  if (hidden + shown.size() != m_items.size()) return "a hidden item keeps a row index";
  for (const CTreeListItem* item : m_items)
    if (item->m_member && Lookup(item->m_member) != item) return "a member lost its row";
  return std::string();
}
