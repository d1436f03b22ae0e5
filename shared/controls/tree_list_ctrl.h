// The property list: typed members (CMember) as a two-column tree in a
// report-view list control. Column 0 holds name and type or a category,
// column 1 the value; sub-objects and member lists unfold into indented
// rows, values are edited in place.
//
// Lifetime: members added without copy are shown, not copied. The caller
// must call DeleteAllItems before freeing them (debug builds check that a
// member used by the control is still owned by a row).
//
// Rows that AddMember shows under open rows, or under a new row whose own
// row waits too (that parent then goes in open), are written to the list in
// one pass on the next call or message that needs the rows, so filling a
// large list costs time in proportion to its rows.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/list_ctrl.h"
#include "shared/controls/simple_button.h"

class CMember;
class CTreeListCtrl;
class IEditorApp;
class IEngineScene;
class CButtonSelectObject;

// One row, shown or hidden.
struct CTreeListItem {
  CMember* m_member = nullptr;  // null for a category row
  CTreeListItem* m_parent = nullptr;
  CButtonSelectObject* m_button = nullptr;
  std::string m_categoryText;
  size_t m_order = 0;  // position in the control's items, set while ordering rows
  int m_expandState = -1;  // 0 collapsed, 1 expanded, 2 leaf
  int m_ownsMember = 0;
  int m_level = 0;
  int m_listIndex = -1;  // -1 while hidden
  unsigned char m_hasChildren = 0;
  unsigned char m_waiting = 0;  // shown, row not written yet
};

// An edit box that leaves Enter to its owner.
class CEditInPlace : public CEdit {
 public:
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

// The "..." button of a file-path row.
class CButtonSelectObject : public CSimpleButton {
 public:
  CButtonSelectObject(CTreeListItem* item, CTreeListCtrl* control) : m_item(item), m_control(control) {}
  void OnClick() override;
  CTreeListItem* GetItem() const { return m_item; }

 private:
  CTreeListItem* m_item;
  CTreeListCtrl* m_control;
};

class CTreeListCtrl : public CListCtrl {
 public:
  enum { kImageCollapsed = 0, kImageExpanded = 1, kImageLeaf = 2 };

  explicit CTreeListCtrl(UINT comboId = 2218, UINT editId = 2219, UINT buttonId = 2220);
  ~CTreeListCtrl() override;

  // The editor and the scene the rows ask for object names, engine
  // enumerations and class filtering; without them those rows show "null"
  // and "unknown" and every derived class is offered.
  void SetHost(IEditorApp* app, IEngineScene* scene);
  // Creates the list and sets it up (PreSubclassWindow).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Styles and images of a list that has just been created or attached.
  void PreSubclassWindow();

  CMember* AddMember(CMember* member, CMember* parent, bool copy);
  void AddSubMembers(CMember* member);
  BOOL DeleteAllItems();

  virtual void UpdateItem(CTreeListItem* item);
  void InsertItem(CTreeListItem* item, int index);
  // Rows inserted.
  int Expand(CTreeListItem* item);
  void Collapse(CTreeListItem* item);
  void ResetItemToDefault(CTreeListItem* item);
  void BeginEdit(CTreeListItem* item);
  void BeginTextEdit(CTreeListItem* item);
  void EndTextEdit();
  void BeginComboEdit(CTreeListItem* item);
  void EndComboEdit();
  virtual bool CreateImages();
  virtual std::string GetSetValueMenuText(float firstHeight, float secondHeight);
  virtual bool WantsSelectButton(const CMember& member) const;

  const std::vector<CTreeListItem*>& GetItems() const {
    FlushPending();
    return m_items;
  }
  CTreeListItem* FindItem(const CMember* member) const;
  // The item of list row `row`, or null.
  CTreeListItem* GetRowItem(int row) const;
  // Empty when the list rows are exactly the shown items in item order and
  // every item knows its row; else what is wrong.
  std::string CheckConsistency() const;
  CComboBox* GetCombo() const { return m_combo; }
  CEditInPlace* GetEdit() const { return m_edit; }
  CTreeListItem* GetEditItem() const { return m_editItem; }
  CImageList* GetImages() const { return m_images; }

  // The cell under the point as a tool: id (row << 10 | column) + 1, text
  // by callback.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;
  // Answers TTN_NEEDTEXTA/W for a cell: column 0 the description, column 1
  // of an own value its default; cut to 79 characters.
  BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

  // Message handlers.
  void OnPaint();
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnClick(NMHDR* header, LRESULT* result);
  void OnDblClick(NMHDR* header, LRESULT* result);
  void OnCustomDraw(NMHDR* header, LRESULT* result);
  void OnItemChanged(NMHDR* header, LRESULT* result);
  void OnComboCloseUp();
  void OnEditKillFocus();

 protected:
  // The prefix of the image loading log lines.
  virtual const char* GetLogPrefix() const { return "CRerovideTreeListCtrl"; }
  IEditorApp* m_app = nullptr;
  IEngineScene* m_scene = nullptr;
  std::vector<CTreeListItem*> m_items;

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  DECLARE_MESSAGE_MAP()

 private:
  // The engine enumeration values a combo box offers at most.
  static constexpr int kMaxEngineEnumValues = 4096;
  CTreeListItem* ItemForNewRow(CMember* parent, const std::string& category);
  // Items are carved from blocks the control keeps until it goes; the next
  // control takes them again.
  static constexpr size_t kItemBlock = 256;
  CTreeListItem* AllocItem();
  void FreeItem(CTreeListItem* item);
  // A new item under `parent` (null: top level), added to the items.
  CTreeListItem* NewItemUnder(CTreeListItem* parent);
  void ShowNewItem(CTreeListItem* item);
  // Writes the rows waiting to be shown (a const reader may need them).
  void FlushPending() const;
  void WritePending();
  void ClearPending();
  // The shown items in row order: depth first in item order, below open items.
  std::vector<CTreeListItem*> ShownOrder() const;
  static int RowImage(const CTreeListItem& item);
  // Column 0's text: name and type, or the category.
  static void RowName(const CTreeListItem& item, std::string& name);
  // The item of `member`, without writing waiting rows.
  CTreeListItem* Lookup(const CMember* member) const;
  // The item data the list itself holds for a row.
  CTreeListItem* ListRowItem(int row) const;
  // Each item's children in item order as linked lists: `first[i]` is item
  // i's first child, `next[i]` its next sibling; the item count ends a list
  // and slot `first[count]` heads the top level. Sets the items' m_order.
  struct ChildLists {
    std::vector<size_t> first, next;
  };
  static void BuildChildLists(const std::vector<CTreeListItem*>& items, ChildLists& lists);
  // Writes the rows of item `parent`'s shown descendants from row `index`;
  // the rows written.
  int InsertChildren(const std::vector<CTreeListItem*>& items, const ChildLists& lists, size_t parent, int index);
  void Renumber();
  bool IsDescendant(const CTreeListItem* item, const CTreeListItem* ancestor) const;
  void DeleteRow(int row);
  void RemoveItems(const std::vector<CTreeListItem*>& doomed);
  void RemoveDescendants(CTreeListItem* item);
  void CancelEdit();
  void Toggle(CTreeListItem* item);
  void InsertListElement(CTreeListItem* item);
  void DeleteListElement(CTreeListItem* item);
  void RebuildSubRows(CTreeListItem* item);
  void FillCombo(CTreeListItem* item);
  void ValueText(const CMember& member, std::string& text) const;
  CRect ValueRect(int row) const;
  BOOL HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  std::string ToolTipText(int row, int column) const;

  UINT m_comboId, m_editId, m_buttonId;
  CImageList* m_images = nullptr;
  int m_paintCache[4] = {-1, -1, -1, -1};
  CFont* m_comboFont = nullptr;
  CFont* m_editFont = nullptr;
  CComboBox* m_combo = nullptr;
  CEditInPlace* m_edit = nullptr;
  CTreeListItem* m_editItem = nullptr;
  std::vector<int> m_comboValues;  // the engine enumeration value of each entry
  unsigned char m_suppressClick = 1;
  std::vector<CTreeListItem*> m_rows;  // the item of each list row
  CTreeListItem* m_freshRow = nullptr;  // just inserted with its name and image
  std::vector<CTreeListItem*> m_pending;  // shown, row not written yet
  bool m_writingPending = false;
  // ShownOrder's scratch, kept between calls.
  mutable ChildLists m_orderLists;
  mutable std::vector<size_t> m_orderStack;
  std::vector<std::unique_ptr<CTreeListItem[]>> m_itemBlocks;
  size_t m_nextBlock = 0, m_blockUsed = 0;  // where the next fresh item comes from
  std::vector<CTreeListItem*> m_freeItems;
  std::vector<HWND> m_tipWindows;  // tooltips whose hide delay is set
  // Each member's item, built on the first look-up and kept from then on.
  std::unordered_map<const CMember*, CTreeListItem*>& MemberIndex() const;
  mutable std::unordered_map<const CMember*, CTreeListItem*> m_byMember;
  mutable bool m_byMemberBuilt = false;
  // The category row of each (parent, category text).
  struct CategoryKeyHash {
    size_t operator()(const std::pair<const CTreeListItem*, std::string>& key) const {
      return std::hash<std::string>()(key.second) ^ std::hash<const CTreeListItem*>()(key.first);
    }
  };
  std::unordered_map<std::pair<const CTreeListItem*, std::string>, CTreeListItem*, CategoryKeyHash> m_categories;
};
