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
#include "shared/log/log.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"

namespace {

const int kButtonWidth = 24;
const COLORREF kDefaultText = 0x969696;
const COLORREF kSeveralText = 0xC8C8C8;
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kKeyColour = 0xFF0000;

// Closes and frees an item's "..." button, if it has one.
void DropButton(CTreeListItem* item) {
  if (!item->m_button) return;
  item->m_button->DestroyWindow();
  delete item->m_button;
  item->m_button = nullptr;
}

// Item blocks of controls that went, taken by the next controls before
// fresh memory (a fresh page costs far more than reuse). They go with the
// module; a control that goes later frees its own.
bool g_spareItemBlocksGone = false;
struct SpareItemBlocks {
  ~SpareItemBlocks() { g_spareItemBlocksGone = true; }
  std::vector<std::unique_ptr<CTreeListItem[]>> blocks;
} g_spareItemBlocks;
const size_t kMaxSpareItemBlocks = 64;

bool IsEnumMember(const CMember& member) { return member.GetEnumKind() == 1 && member.GetType() == MEMBER_INT; }

std::string TypeNameOfElements(const CMember& list) { return list.GetTypeName(); }

}  // namespace

// --- CEditInPlace --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditInPlace, CEdit)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CEditInPlace::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_RETURN) return;
  Default();
}

// --- CButtonSelectObject -------------------------------------------------------

void CButtonSelectObject::OnClick() {
  CMember* member = m_item->m_member;
  if (!member || member->GetType() != MEMBER_FILEPATH) return;
  std::string current;
  member->GetValue().GetText(current);
  CTaviskFileDialog dialog(TRUE, nullptr, current.c_str(), OFN_FILEMUSTEXIST, "All files (*.*)|*.*||",
                           m_control);
  if (dialog.DoModal() != IDOK) return;
  const std::string relative = dialog.GetRelativePathName();
  member->SetState(MEMBER_STATE_OWN);
  member->GetValue().SetFromText(relative.c_str());
  m_control->UpdateItem(m_item);
}

// --- CTreeListCtrl -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeListCtrl, CListCtrl)
ON_WM_PAINT()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

CTreeListCtrl::CTreeListCtrl(UINT comboId, UINT editId, UINT buttonId)
    : m_comboId(comboId), m_editId(editId), m_buttonId(buttonId) {}

CTreeListCtrl::~CTreeListCtrl() {
  if (m_hWnd) DeleteAllItems();
  for (CTreeListItem* item : m_items) {
    delete item->m_button;
    if (item->m_ownsMember) delete item->m_member;
  }
  m_items.clear();
  // The blocks wait for the next control, emptied, up to a bound.
  for (auto& block : m_itemBlocks) {
    if (g_spareItemBlocksGone || g_spareItemBlocks.blocks.size() == kMaxSpareItemBlocks) break;
    std::fill(block.get(), block.get() + kItemBlock, CTreeListItem());
    g_spareItemBlocks.blocks.push_back(std::move(block));
  }
  delete m_combo;
  delete m_edit;
  delete m_comboFont;
  delete m_editFont;
  delete m_images;
}

void CTreeListCtrl::SetHost(IEditorApp* app, IEngineScene* scene) {
  m_app = app;
  m_scene = scene;
}

BOOL CTreeListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CListCtrl::Create(style, rect, parent, id)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

void CTreeListCtrl::PreSubclassWindow() {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CreateImages();
  EnableToolTips(TRUE);
}

bool CTreeListCtrl::CreateImages() {
  std::unique_ptr<CRawImage> image(CImageLib::Load("data/interface/state.png"));
  if (!image || image->width == 0 || image->height == 0 || !image->ConvertTo(IMG_A8R8G8B8) ||
      !image->levels[0][0]) {
    Log_Printf("[%s::CreateImages] unable to load bitmap file state.png\n", GetLogPrefix());
    return false;
  }
  const size_t count = static_cast<size_t>(image->width) * image->height;
  std::vector<uint32_t> pixels(count);
  const uint8_t* source = image->levels[0][0];
  for (size_t i = 0; i < count; ++i) {
    // Stored B, G, R, A: the swap of red and blue reads them the other way.
    const uint32_t b = source[i * 4], g = source[i * 4 + 1], r = source[i * 4 + 2];
    const uint32_t swapped = (b << 16) | (g << 8) | r;
    pixels[i] = swapped | (swapped == kKeyColour ? 0u : 0xFF000000u);
  }
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(static_cast<int>(image->width), static_cast<int>(image->height), 1, 32,
                           pixels.data())) {
    Log_Printf("[%s::CreateImages] cannot create bitmap\n", GetLogPrefix());
    return false;
  }
  std::unique_ptr<CImageList> images(new CImageList);
  if (!images->Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 3) || images->Add(&bitmap, kKeyColour) < 0) {
    Log_Printf("[%s::CreateImages] cannot create bitmap\n", GetLogPrefix());
    return false;
  }
  SetImageList(images.get(), LVSIL_SMALL);
  delete m_images;
  m_images = images.release();
  return true;
}

// --- Items ---------------------------------------------------------------------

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

CTreeListItem* CTreeListCtrl::FindItem(const CMember* member) const {
  FlushPending();
  return Lookup(member);
}

CTreeListItem* CTreeListCtrl::GetRowItem(int row) const {
  FlushPending();
  return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

CTreeListItem* CTreeListCtrl::ListRowItem(int row) const {
  LVITEMA data = {};
  data.mask = LVIF_PARAM;
  data.iItem = row;
  if (!GetItem(&data)) return nullptr;
  return reinterpret_cast<CTreeListItem*>(data.lParam);
}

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
    if (m_nextBlock == m_itemBlocks.size()) {
      if (!g_spareItemBlocksGone && !g_spareItemBlocks.blocks.empty()) {
        m_itemBlocks.push_back(std::move(g_spareItemBlocks.blocks.back()));
        g_spareItemBlocks.blocks.pop_back();
      } else {
        m_itemBlocks.emplace_back(new CTreeListItem[kItemBlock]);
      }
    }
    item = &m_itemBlocks[m_nextBlock][m_blockUsed++];
  }
  *item = CTreeListItem();
  return item;
}

void CTreeListCtrl::FreeItem(CTreeListItem* item) { m_freeItems.push_back(item); }

CTreeListItem* CTreeListCtrl::NewItemUnder(CTreeListItem* parent) {
  CTreeListItem* item = AllocItem();
  item->m_parent = parent;
  item->m_level = parent ? parent->m_level + 1 : 0;
  if (parent) parent->m_hasChildren = 1;
  m_items.push_back(item);
  return item;
}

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
  if (m_byMemberBuilt) m_byMember[shown] = item;
  ShowNewItem(item);
  return shown;
}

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
        element->SetTypeName(typeName.c_str());
        AddMember(element, member, false);
        AddSubMembers(element);
      }
    }
  }
  if (member->GetSubObjectFlag())
    if (CTreeListItem* item = Lookup(member)) Collapse(item);
}

void CTreeListCtrl::ShowNewItem(CTreeListItem* item) {
  CTreeListItem* parent = item->m_parent;
  if (parent) {
    if (parent->m_listIndex < 0 && !parent->m_waiting) return;  // shown with its parent later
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
    item->m_waiting = 1;
    m_pending.push_back(item);
  }
}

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
  if (!m_pending.empty() && !m_writingPending) const_cast<CTreeListCtrl*>(this)->WritePending();
}

void CTreeListCtrl::WritePending() {
  m_writingPending = true;
  const std::vector<CTreeListItem*> order = ShownOrder();
  // A few rows go in one by one; many rebuild the list in one pass.
  bool merged = m_pending.size() * 8 <= m_rows.size();
  if (merged) {
    SetRedraw(FALSE);
    for (size_t row = 0; row < order.size() && merged; ++row) {
      if (row < m_rows.size() && m_rows[row] == order[row]) continue;
      if (order[row]->m_waiting)
        InsertItem(order[row], static_cast<int>(row));
      else
        merged = false;  // the rows went out of step: rebuild them
    }
    SetRedraw(TRUE);
  }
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
    m_suppressClick = suppress;
  }
  ClearPending();
  Renumber();
  m_writingPending = false;
}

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
  row.state = INDEXTOSTATEIMAGEMASK(2);
  row.stateMask = LVIS_STATEIMAGEMASK;
  row.lParam = reinterpret_cast<LPARAM>(item);
  const int at = CListCtrl::InsertItem(&row);
  if (at < 0) return;
  m_rows.insert(m_rows.begin() + std::min(static_cast<size_t>(at), m_rows.size()), item);
  if (item->m_member && !item->m_button && WantsSelectButton(*item->m_member)) {
    auto* button = new CButtonSelectObject(item, this);
    if (button->Create("...", WS_CHILD, CRect(0, 0, kButtonWidth, LV_ROW_HEIGHT), this, m_buttonId)) {
      item->m_button = button;
    } else {
      delete button;
    }
  }
  item->m_listIndex = at;
  m_freshRow = item;
  UpdateItem(item);
  m_freshRow = nullptr;
}

bool CTreeListCtrl::WantsSelectButton(const CMember& member) const { return member.GetType() == MEMBER_FILEPATH; }

void CTreeListCtrl::Renumber() {
  for (CTreeListItem* item : m_items) item->m_listIndex = -1;
  for (size_t row = 0; row < m_rows.size(); ++row) m_rows[row]->m_listIndex = static_cast<int>(row);
  std::fill(std::begin(m_paintCache), std::end(m_paintCache), -1);
}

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
  const bool known = at < items.size() && items[at] == item;
  item->m_expandState = known && lists.first[at] != items.size() ? 1 : 2;
  int inserted = 0;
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
  if (CListCtrl::DeleteItem(row) && row >= 0 && static_cast<size_t>(row) < m_rows.size())
    m_rows.erase(m_rows.begin() + row);
}

void CTreeListCtrl::Collapse(CTreeListItem* item) {
  FlushPending();
  if (!item || item->m_expandState == 2) return;
  CancelEdit();
  item->m_expandState = 0;
  if (item->m_listIndex >= 0) {
    const int first = item->m_listIndex + 1;
    int last = first;
    for (const int count = GetItemCount(); last < count && IsDescendant(GetRowItem(last), item);) ++last;
    SetRedraw(FALSE);
    for (int row = last - 1; row >= first; --row) DeleteRow(row);
    SetRedraw(TRUE);
    Renumber();
    UpdateItem(item);
  }
}

void CTreeListCtrl::Toggle(CTreeListItem* item) {
  if (item->m_expandState == 1)
    Collapse(item);
  else
    Expand(item);
}

void CTreeListCtrl::ResetItemToDefault(CTreeListItem* item) {
  FlushPending();
  if (!item || !item->m_member) return;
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

// --- Row text and drawing -----------------------------------------------------

void CTreeListCtrl::ValueText(const CMember& member, std::string& text) const {
  const bool useDefault = member.GetValueState() == MEMBER_STATE_DEFAULT;
  const CMemberValue& value = useDefault ? member.GetDefault() : member.GetValue();
  text.clear();
  if (member.GetType() == MEMBER_OBJECTREF) {
    IEngineObject* object = m_app ? m_app->FindObjectById(value.GetInt()) : nullptr;
    if (object) {
      const char* name = object->GetName();
      const char* className = object->GetClassName();
      char number[16];
      std::snprintf(number, sizeof number, "%d", object->GetId());
      text = std::string(name ? name : "") + "(" + number + "):" + (className ? className : "");
    } else {
      text = "null";
    }
  } else if (member.GetType() == MEMBER_ENGINEENUM) {
    const char* name = m_scene ? m_scene->FindEnum(member.GetTypeName(), value.GetInt()) : nullptr;
    text = name ? name : "unknown";
  } else if (IsEnumMember(member)) {
    member.GetEnumString(value.GetInt(), text);
  } else {
    value.GetText(text);
  }
}

void CTreeListCtrl::UpdateItem(CTreeListItem* item) {
  FlushPending();
  if (!item || item->m_listIndex < 0) return;
  const int row = item->m_listIndex;
  std::string text;
  if (CMember* member = item->m_member) {
    assert(Lookup(member) == item && "a shown member was freed or moved without DeleteAllItems");
    const int state = member->GetValueState();
    if (state == MEMBER_STATE_SEVERAL) {
      text = "<multiple selected>";
    } else {
      ValueText(*member, text);
      if (state == MEMBER_STATE_DEFAULT) text = "<default:" + text + ">";
    }
  }
  if (item != m_freshRow) {
    std::string name;
    RowName(*item, name);
    LVITEMA data = {};
    data.mask = LVIF_TEXT | LVIF_IMAGE;
    data.iItem = row;
    data.pszText = &name[0];
    data.iImage = RowImage(*item);
    SetItem(&data);
  }
  m_freshRow = nullptr;
  SetItemText(row, 1, text.c_str());
  std::fill(std::begin(m_paintCache), std::end(m_paintCache), -1);
}

void CTreeListCtrl::RowName(const CTreeListItem& item, std::string& name) {
  if (const CMember* member = item.m_member) {
    const char* type = member->GetTypeName();
    name.assign(member->GetName()).append(" <").append(type).push_back('>');
  } else {
    name = item.m_categoryText;
  }
}

int CTreeListCtrl::RowImage(const CTreeListItem& item) {
  // A default value cannot open: it shows the leaf image.
  if (item.m_member && item.m_member->GetValueState() == MEMBER_STATE_DEFAULT) return kImageLeaf;
  return item.m_expandState;
}

void CTreeListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *result = CDRF_NOTIFYITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT:
      *result = CDRF_NOTIFYSUBITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      CTreeListItem* item = GetRowItem(static_cast<int>(draw->nmcd.dwItemSpec));
      if (draw->iSubItem != 1 || !item || !item->m_member) return;
      const int state = item->m_member->GetValueState();
      if (state == MEMBER_STATE_DEFAULT) {
        draw->clrText = kDefaultText;
        draw->clrTextBk = kWhite;
      } else if (state == MEMBER_STATE_SEVERAL) {
        draw->clrText = kSeveralText;
        draw->clrTextBk = kWhite;
      }
      return;
    }
    default:
      return;
  }
}

CRect CTreeListCtrl::ValueRect(int row) const {
  CRect rect;
  GetSubItemRect(row, 1, LVIR_BOUNDS, rect);
  return rect;
}

void CTreeListCtrl::OnPaint() {
  Default();
  const int top = GetTopIndex();
  const int bottom = top + GetCountPerPage();
  const int cache[4] = {top, bottom, GetColumnWidth(0), GetColumnWidth(1)};
  if (std::equal(std::begin(cache), std::end(cache), std::begin(m_paintCache))) return;
  for (CTreeListItem* item : m_items) {
    if (!item->m_button) continue;
    const int row = item->m_listIndex;
    if (row < top || row >= bottom) {
      item->m_button->ShowWindow(SW_HIDE);
      continue;
    }
    const CRect rect = ValueRect(row);
    item->m_button->MoveWindow(rect.right - kButtonWidth, rect.top, kButtonWidth, rect.bottom - rect.top);
    item->m_button->ShowWindow(SW_SHOW);
  }
  std::copy(std::begin(cache), std::end(cache), std::begin(m_paintCache));
}

// --- Mouse and keys -------------------------------------------------------------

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
  HitTest(CPoint(activate->ptAction.x, activate->ptAction.y), &flags);
  if (flags & LVHT_ONITEMICON) {
    Toggle(item);
    return;
  }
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
  if (item && activate->iSubItem == 1) BeginEdit(item);
}

void CTreeListCtrl::OnKeyDown(UINT key, UINT, UINT) {
  CTreeListItem* item = GetRowItem(GetNextItem(-1, LVNI_SELECTED));
  if (!item) {
    Default();
    return;
  }
  CMember* member = item->m_member;
  switch (key) {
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
      if (item->m_parent && item->m_parent->m_member && item->m_parent->m_member->GetType() == MEMBER_LIST)
        DeleteListElement(item);
      else
        ResetItemToDefault(item);
      return;
    default:
      Default();
  }
}

// --- Member lists ---------------------------------------------------------------

namespace {

// A new element of `list`: a sub-object member named "[index]" without a
// sub-object, in the default state.
CMember* NewListElement(const CMember& list, size_t index) {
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
  for (CMember* element : elements) element->SetName(("[" + std::to_string(index++) + "]").c_str());
}

}  // namespace

// The item of the member list `item`'s member is an element of, or null.
static CTreeListItem* ListItemOf(const CTreeListItem* item) {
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
  item->m_expandState = -1;
  AddSubMembers(item->m_member);
  UpdateItem(item);
}

void CTreeListCtrl::InsertListElement(CTreeListItem* item) {
  CMember* member = item->m_member;
  if (member->GetType() == MEMBER_LIST) {
    CancelEdit();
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
    member->SetStateFlags(member->GetStateFlags() & ~MEMBER_SHOWN_DEFAULT);
    UpdateItem(item);
    AddMember(element, member, false);
    return;
  }
  if (member->GetType() != MEMBER_SUBOBJECT) return;
  CTreeListItem* listItem = ListItemOf(item);
  if (!listItem) return;
  std::list<CMember*>* elements = listItem->m_member->GetValue().GetList();
  auto at = std::find(elements->begin(), elements->end(), member);
  elements->insert(at, NewListElement(*listItem->m_member, 0));
  RenameElements(*elements);
  RebuildSubRows(listItem);
}

void CTreeListCtrl::DeleteListElement(CTreeListItem* item) {
  CTreeListItem* listItem = ListItemOf(item);
  if (!listItem) return;
  CMember* element = item->m_member;
  RemoveDescendants(item);
  if (item->m_listIndex >= 0) DeleteRow(item->m_listIndex);
  RemoveItems({item});
  std::list<CMember*>* elements = listItem->m_member->GetValue().GetList();
  elements->remove(element);
  delete element;
  RenameElements(*elements);
  Renumber();
  for (CMember* each : *elements) UpdateItem(Lookup(each));
  UpdateItem(listItem);
}

// --- In-place editing -------------------------------------------------------------

BOOL CTreeListCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  FlushPending();
  const BOOL handled = HandleMessage(message, wParam, lParam, result);
  FlushPending();  // rows a handler added
  return handled;
}

BOOL CTreeListCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if ((header->code == TTN_NEEDTEXTA || header->code == TTN_NEEDTEXTW) &&
        OnToolTipText(static_cast<UINT>(header->idFrom), header, result))
      return TRUE;
  }
  if (message == WM_COMMAND && lParam) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    const UINT code = HIWORD(wParam);
    if (m_edit && from == m_edit->m_hWnd && code == EN_KILLFOCUS) {
      EndTextEdit();
      *result = 0;
      return TRUE;
    }
    if (m_combo && from == m_combo->m_hWnd && (code == CBN_CLOSEUP || code == CBN_SELENDOK)) {
      EndComboEdit();
      *result = 0;
      return TRUE;
    }
  }
  return CListCtrl::OnWndMsg(message, wParam, lParam, result);
}

void CTreeListCtrl::CancelEdit() {
  m_editItem = nullptr;
  if (m_edit && m_edit->m_hWnd) m_edit->ShowWindow(SW_HIDE);
  if (m_combo && m_combo->m_hWnd) {
    m_combo->ShowDropDown(FALSE);
    m_combo->ShowWindow(SW_HIDE);
  }
}

void CTreeListCtrl::BeginEdit(CTreeListItem* item) {
  FlushPending();
  if (!item || !item->m_member || item->m_listIndex < 0) return;
  const CMember& member = *item->m_member;
  switch (member.GetType()) {
    case MEMBER_OBJECTREF:
    case MEMBER_TEXT13:
    case MEMBER_LIST:
    case MEMBER_FILEPATH:
      return;
    case MEMBER_BOOL:
    case MEMBER_SUBOBJECT:
    case MEMBER_ENGINEENUM:
    case MEMBER_TEXTCHOICE:
      BeginComboEdit(item);
      return;
    default:
      if (IsEnumMember(member))
        BeginComboEdit(item);
      else
        BeginTextEdit(item);
  }
}

void CTreeListCtrl::BeginTextEdit(CTreeListItem* item) {
  FlushPending();
  if (!item || !item->m_member || item->m_listIndex < 0) return;
  CancelEdit();
  const CRect rect = ValueRect(item->m_listIndex);
  if (!m_edit) {
    auto* edit = new CEditInPlace;
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, this, m_editId)) {
      delete edit;
      return;
    }
    m_edit = edit;
    m_edit->SetLimitText(260);
    if (!m_editFont) {
      m_editFont = new CFont;
      m_editFont->CreateStockObject(DEFAULT_GUI_FONT);
    }
    m_edit->SetFont(m_editFont);
  }
  std::string text;
  item->m_member->GetValue().GetText(text);
  m_edit->MoveWindow(&rect);
  m_edit->SetWindowText(text.c_str());
  m_editItem = item;
  m_edit->ShowWindow(SW_SHOW);
  m_edit->SetFocus();
  m_edit->SetSel(0, -1);
}

void CTreeListCtrl::EndTextEdit() {
  FlushPending();
  CTreeListItem* item = m_editItem;
  if (!item || !m_edit) return;
  m_editItem = nullptr;
  const std::string text = m_edit->GetWindowText();
  m_edit->ShowWindow(SW_HIDE);
  CMember* member = item->m_member;
  member->SetState(MEMBER_STATE_OWN);
  member->GetValue().SetFromText(text.c_str());
  member->RefreshStateFlags();
  UpdateItem(item);
}

void CTreeListCtrl::FillCombo(CTreeListItem* item) {
  CMember& member = *item->m_member;
  CMemberValue& value = member.GetValue();
  m_comboValues.clear();
  switch (member.GetType()) {
    case MEMBER_SUBOBJECT: {
      m_combo->SetCurSel(m_combo->AddString(" null"));
      CClassRegistry* registry = Props_GetClassRegistry();
      if (!registry) return;
      const CClassDefinition* current = value.GetObject();
      const std::string base = member.GetTypeName();
      for (const CClassDefinition* definition : registry->GetClasses()) {
        const char* name = definition->GetName().c_str();
        if (!registry->IsDerivedFrom(name, base.c_str())) continue;
        if (m_scene && !m_scene->FilterListName(name)) continue;
        const int index = m_combo->AddString(name);
        if (current && current->GetName() == definition->GetName()) m_combo->SetCurSel(index);
      }
      return;
    }
    case MEMBER_BOOL:
      m_combo->AddString("false");
      m_combo->AddString("true");
      m_combo->SetCurSel(value.GetBool() ? 1 : 0);
      return;
    case MEMBER_ENGINEENUM: {
      if (!m_scene) return;
      const std::string type = member.GetTypeName();
      // The values of an engine enumeration run from 0 without gaps.
      for (int v = 0; v < kMaxEngineEnumValues; ++v) {
        const char* name = m_scene->FindEnum(type.c_str(), v);
        if (!name) break;
        const int index = m_combo->AddString(name);
        m_comboValues.push_back(v);
        if (v == value.GetInt()) m_combo->SetCurSel(index);
      }
      return;
    }
    case MEMBER_TEXTCHOICE:
      m_combo->SetCurSel(m_combo->AddString(" null"));
      return;
    default:
      for (int i = 0; i < member.GetEnumCount(); ++i) {
        std::string name;
        member.GetEnumString(i, name);
        m_combo->AddString(name.c_str());
      }
      m_combo->SetCurSel(value.GetInt());
  }
}

void CTreeListCtrl::BeginComboEdit(CTreeListItem* item) {
  FlushPending();
  if (!item || !item->m_member || item->m_listIndex < 0) return;
  CancelEdit();
  const CRect rect = ValueRect(item->m_listIndex);
  if (!m_combo) {
    auto* combo = new CComboBox;
    if (!combo->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, rect, this, m_comboId)) {
      delete combo;
      return;
    }
    m_combo = combo;
    if (!m_comboFont) {
      m_comboFont = new CFont;
      m_comboFont->CreateStockObject(DEFAULT_GUI_FONT);
    }
    m_combo->SetFont(m_comboFont);
  }
  m_combo->MoveWindow(&rect);
  m_combo->SetItemHeight(-1, static_cast<UINT>(rect.bottom - rect.top));
  m_combo->ResetContent();
  FillCombo(item);
  m_editItem = item;
  m_combo->ShowWindow(SW_SHOW);
  m_combo->SetFocus();
  m_combo->ShowDropDown(TRUE);
}

void CTreeListCtrl::EndComboEdit() {
  FlushPending();
  CTreeListItem* item = m_editItem;
  if (!item || !m_combo) return;
  m_editItem = nullptr;
  const int selection = m_combo->GetCurSel();
  const std::string text = m_combo->GetLBText(selection);
  m_combo->ShowDropDown(FALSE);
  m_combo->ShowWindow(SW_HIDE);
  if (selection < 0) return;
  CMember* member = item->m_member;
  CMemberValue& value = member->GetValue();
  switch (member->GetType()) {
    case MEMBER_BOOL:
      value.SetValue(selection != 0 ? 1 : 0, 0, 0);
      break;
    case MEMBER_ENGINEENUM:
      if (static_cast<size_t>(selection) >= m_comboValues.size()) return;
      value.SetValue(static_cast<uintptr_t>(static_cast<uint32_t>(m_comboValues[static_cast<size_t>(selection)])), 0, 0);
      break;
    case MEMBER_SUBOBJECT: {
      const CClassDefinition* current = value.GetObject();
      if (selection != 0 && current && current->GetName() == text &&
          member->GetValueState() == MEMBER_STATE_OWN) {
        if (item->m_expandState != 1) Expand(item);
        return;
      }
      RemoveDescendants(item);
      value.SetFromText(selection == 0 ? "null" : text.c_str());
      member->SetState(MEMBER_STATE_OWN);
      member->RefreshStateFlags();
      item->m_expandState = -1;
      AddSubMembers(member);
      break;
    }
    case MEMBER_TEXTCHOICE:
      value.SetFromText(selection == 0 ? "" : text.c_str());
      break;
    default:
      member->SetEnumIndex(selection);
  }
  member->SetState(MEMBER_STATE_OWN);
  member->RefreshStateFlags();
  UpdateItem(item);
}

std::string CTreeListCtrl::GetSetValueMenuText(float firstHeight, float secondHeight) {
  CTreeListItem* item = GetRowItem(GetNextItem(-1, LVNI_SELECTED));
  if (!item || !item->m_member) return std::string();
  const std::string& name = item->m_member->GetName();
  float height;
  if (name == "altitude max" || name == "altitude min")
    height = firstHeight;
  else if (name == "max slope [deg]")
    height = secondHeight;
  else
    return std::string();
  char number[64];
  std::snprintf(number, sizeof number, "%5.2f", static_cast<double>(height));
  return "Set \"" + name + "\" to " + number;
}

// --- Tooltips -------------------------------------------------------------------

INT_PTR CTreeListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT || !info) return -1;
  LVHITTESTINFO hit = {};
  hit.pt = point;
  if (SubItemHitTest(&hit) < 0 || hit.iItem < 0 || hit.iSubItem < 0 || hit.iSubItem >= (1 << 10)) return -1;
  CRect rect;
  GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_BOUNDS, rect);
  CRect client;
  GetClientRect(&client);
  rect.right = std::min(rect.right, client.right);
  info->hwnd = m_hWnd;
  info->uId = static_cast<UINT_PTR>((hit.iItem << 10 | hit.iSubItem) + 1);
  info->rect = rect;
  info->lpszText = LPSTR_TEXTCALLBACK;
  return static_cast<INT_PTR>(info->uId);
}

std::string CTreeListCtrl::ToolTipText(int row, int column) const {
  const CTreeListItem* item = GetRowItem(row);
  if (!item || !item->m_member) return std::string();
  const CMember& member = *item->m_member;
  if (column == 0) return member.GetDescription();
  if (column != 1 || member.GetValueState() != MEMBER_STATE_OWN) return std::string();
  if (member.GetType() == MEMBER_SUBOBJECT) {
    const CClassDefinition* definition = member.GetValue().GetObject();
    return definition ? definition->GetName() + ": " + definition->GetSecondText() : std::string();
  }
  std::string text;
  if (member.GetType() == MEMBER_ENGINEENUM) {
    const char* name = m_scene ? m_scene->FindEnum(member.GetTypeName(), member.GetDefault().GetInt()) : nullptr;
    text = name ? name : "unknown";
  } else {
    member.GetDefault().GetText(text);
  }
  return "<default:" + text + ">";
}

BOOL CTreeListCtrl::OnToolTipText(UINT id, NMHDR* header, LRESULT* result) {
  if (!header || id == 0) return FALSE;
  const UINT tool = id - 1;
  std::string text = ToolTipText(static_cast<int>(tool >> 10), static_cast<int>(tool & 0x3FF));
  if (text.size() > 79) text.resize(79);
  if (header->hwndFrom &&
      std::find(m_tipWindows.begin(), m_tipWindows.end(), header->hwndFrom) == m_tipWindows.end()) {
    ::SendMessageA(header->hwndFrom, TTM_SETDELAYTIME, TTDT_AUTOPOP, 60000);
    m_tipWindows.push_back(header->hwndFrom);
  }
  if (header->code == TTN_NEEDTEXTA) {
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(header);
    std::copy(text.begin(), text.end(), request->szText);
    request->szText[text.size()] = '\0';
    request->lpszText = request->szText;
  } else {
    auto* request = reinterpret_cast<NMTTDISPINFOW*>(header);
    for (size_t i = 0; i < text.size(); ++i) request->szText[i] = static_cast<unsigned char>(text[i]);
    request->szText[text.size()] = L'\0';
    request->lpszText = request->szText;
  }
  *result = 0;
  return TRUE;
}
