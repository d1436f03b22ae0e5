// The panel's type grid: a row per vegetation type with a check box (the
// current tool plants it) and a column per shown generation attribute,
// edited in place.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/dc.h"
#include "platform/mfc/list_ctrl.h"
#include "platform/mfc/tooltip_ctrl.h"

class CMember;

namespace Rerovide {

class IRerovideObject;
class IRerovideTool;
struct GenerationAttribute;

class CRerovideObjectsListCtrl : public CListCtrl {
 public:
  // The style of the in-place edit box: child, automatic scrolling both
  // ways, selection kept without the focus.
  static constexpr DWORD kEditStyle = 0x400001C0;

  CRerovideObjectsListCtrl() = default;
  ~CRerovideObjectsListCtrl() override;
  CRerovideObjectsListCtrl(const CRerovideObjectsListCtrl&) = delete;
  CRerovideObjectsListCtrl& operator=(const CRerovideObjectsListCtrl&) = delete;

  // Column 0 "Object" and one column per enabled attribute.
  void BuildColumns(const std::vector<GenerationAttribute>& attributes);
  // A row per type of the plug-in's list, ticked when `tool` plants it.
  void FillList(IRerovideTool* tool);
  // The tool plants exactly the ticked rows' types.
  void SyncToolTypes(IRerovideTool* tool);
  // The member a cell shows, or null (out-of-range cells are reported).
  CMember* GetAttrib(int row, int column);
  IRerovideObject* GetItemType(int row) const;
  const std::vector<std::string>& ColumnNames() const { return m_columnNames; }
  const std::string& ValidChars() const { return m_validChars; }
  CToolTipCtrl& HeaderTips() { return m_tips; }

  // Mouse messages of the list and its header go to the header's tips first.
  BOOL PreTranslateMessage(MSG* message) override;

  // Message handlers.
  void OnLButtonDown(UINT flags, CPoint point);
  void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  void OnEndLabelEdit(NMHDR* header, LRESULT* result);

 private:
  // The cell under a client point; false for none.
  bool CellAt(CPoint point, int* row, int* column) const;
  void StartCellEdit(int row, int column);
  // Column `column`'s header tip: its header text over its header item.
  void AddHeaderTip(CHeaderCtrl& header, int column);
  // The tips follow their items after a divider drag.
  void PlaceHeaderTips();
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  std::vector<std::string> m_columnNames;
  CBitmap m_bitmaps[10];  // the known attributes' header pictures
  std::string m_validChars;
  CToolTipCtrl m_tips;
  std::vector<int> m_tipColumns;  // columns with a header tip (tool id = column + 1)
  int m_tipIds = 0;               // the highest tool id given so far
  unsigned char m_initialised = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Rerovide
