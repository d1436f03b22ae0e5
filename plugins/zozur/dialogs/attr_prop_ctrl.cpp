#include "plugins/zozur/dialogs/attr_prop_ctrl.h"

#include <cstdio>
#include <cstdlib>

#include "platform/mfc/dc.h"
#include "plugins/zozur/dialogs/attr_colour.h"

namespace Zozur {

namespace {

const COLORREF kFill = 0xF0F0F0;
const COLORREF kSelectedFill = 0xC0C0C0;
const COLORREF kValuePen = 0xFF0000;

bool IsEnum(const CMember& member) { return member.GetEnumKind() == 1; }

bool UsesEdit(int type) { return (type >= MEMBER_CHAR && type <= MEMBER_STRING) || type == MEMBER_OBJECTREF; }

void Raise(CWnd& window) {
  ::SetWindowPos(window.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

// --- Editors ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKeyAttrInPlaceEdit, CEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
END_MESSAGE_MAP()

void CKeyAttrInPlaceEdit::OnSetFocus(CWnd*) {
  Default();
  const std::string text = GetWindowText().substr(0, 255);
  number = static_cast<float>(std::strtod(text.c_str(), nullptr));
}

void CKeyAttrInPlaceEdit::OnKillFocus(CWnd*) {
  Default();
  if (list) list->CommitEdit();
}

LRESULT CKeyAttrInPlaceEdit::OnMouseWheel(WPARAM wParam, LPARAM) {
  if (!list || list->ActiveRowHasButton()) return Default();
  const int delta = static_cast<short>(HIWORD(wParam));
  number += delta >= 1 ? wheelStep : -wheelStep;
  char text[512];
  std::snprintf(text, sizeof text, "%.3f", number);
  SetWindowText(text);
  list->CommitEdit();
  if (IAttrListOwner* owner = list->GetOwner()) {
    owner->ApplyPage();
    owner->ShowKeyChange();
  }
  return Default();
}

BEGIN_MESSAGE_MAP(CInPlaceCombobox, CComboBox)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CInPlaceCombobox::OnKillFocus(CWnd*) {
  Default();
  if (list) list->CommitEdit();
}

BEGIN_MESSAGE_MAP(CInPlaceButton, CButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CInPlaceButton::OnLButtonDown(UINT, CPoint) {
  Default();
  if (!handler) return;
  AttrButtonRequest request;
  request.text = text;
  request.object = object;
  request.fxType = fxType;
  handler(&request);
  text = request.text;
  if (list) list->ApplyButtonResult();
}

// --- The list ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAttrPropCtrl, CListBox)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CAttrPropCtrl::CreateEditors() {
  const CRect small(0, 0, 10, 10);
  m_edit.list = this;
  m_combo.list = this;
  m_button.list = this;
  m_edit.Create(WS_CHILD | ES_AUTOHSCROLL, small, this, IDC_EDITOR_EDIT);
  m_combo.Create(WS_CHILD | CBS_DROPDOWNLIST, small, this, IDC_EDITOR_COMBO);
  m_button.Create("...", WS_CHILD | BS_PUSHBUTTON, small, this, IDC_EDITOR_BUTTON);
  CFont* font = GetFont();
  m_edit.SetFont(font);
  m_combo.SetFont(font);
  m_button.SetFont(font);
  m_edit.SetLimitText(kEditLimit);
  SetItemHeight(0, kItemHeight);
}

AttrRow* CAttrPropCtrl::RowAt(int index) const {
  if (!m_hWnd || index < 0 || index >= GetCount()) return nullptr;
  return static_cast<AttrRow*>(GetItemDataPtr(index));
}

int CAttrPropCtrl::IndexOfRow(const AttrRow* row) const {
  if (!row) return -1;
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (RowAt(i) == row) return i;
  return -1;
}

void CAttrPropCtrl::Refill(const std::vector<AttrRow*>& rows) {
  if (!m_hWnd) return;
  const AttrRow* selected = SelectedRow();
  const AttrRow* active = RowAt(m_activeRow);
  SetRedraw(FALSE);
  ResetContent();
  for (AttrRow* row : rows) {
    const int index = AddString(row->member->GetName().c_str());
    if (index >= 0) SetItemDataPtr(index, row);
  }
  if (const int index = IndexOfRow(selected); index >= 0) SetCurSel(index);
  m_activeRow = IndexOfRow(active);
  if (active && m_activeRow < 0) {
    HideCurrentEditor();
    m_button.ShowWindow(SW_HIDE);
  }
  SetRedraw(TRUE);
  Invalidate();
}

CRect CAttrPropCtrl::ItemRect(int index) const {
  RECT rect = {0, 0, 0, 0};
  GetItemRect(index, &rect);
  return CRect(rect);
}

std::string CAttrPropCtrl::ValueText(const CMember& member) {
  std::string text;
  if (IsEnum(member))
    member.GetEnumText(text);
  else
    member.GetValue().GetText(text);
  return text;
}

void CAttrPropCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  AttrRow* row = RowAt(static_cast<int>(item->itemID));
  if (!row) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  const RECT& r = item->rcItem;
  const int middle = (r.left + r.right) / 2;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;

  CPen black(PS_SOLID, 1, 0);
  CBrush leftFill(selected ? kSelectedFill : kFill);
  CPen* oldPen = dc->SelectObject(&black);
  CBrush* oldBrush = dc->SelectObject(&leftFill);
  dc->Rectangle(r.left, r.top, middle, r.bottom);

  CPen valuePen(PS_SOLID, 1, kValuePen);
  CBrush rightFill(kFill);
  dc->SelectObject(&valuePen);
  if (selected)
    dc->SelectStockObject(NULL_BRUSH);
  else
    dc->SelectObject(&rightFill);
  dc->Rectangle(middle + 1, r.top, r.right, r.bottom);

  dc->SetBkMode(TRANSPARENT);
  const CMember& member = *row->member;
  dc->TextOut(r.left + 2, r.top + 2, member.GetName());
  if (!(selected && m_currentEditor)) {
    if (!IsEnum(member) && member.GetType() == MEMBER_VECTOR) {
      float rgb[3];
      member.GetValue().GetVector(rgb);
      const CRect swatch(middle + 1, r.top, r.right, r.bottom);
      dc->FillSolidRect(&swatch, ColourFromFloats(rgb));
    } else {
      dc->TextOut(middle + 3, r.top + 2, ValueText(member));
    }
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CAttrPropCtrl::HideCurrentEditor() {
  CWnd* editor = m_currentEditor;
  m_currentEditor = nullptr;
  if (editor) editor->ShowWindow(SW_HIDE);
}

void CAttrPropCtrl::OnLButtonDown(UINT, CPoint point) {
  // A list box takes the focus with the press: an open editor is left first.
  SetFocus();
  Default();
  if (m_activeRow >= 0) {
    CommitEdit();
    HideCurrentEditor();
  }
  bool onItem = false;
  for (int i = 0, n = GetCount(); i < n && !onItem; ++i) onItem = ItemRect(i).PtInRect(point) != FALSE;
  const int selected = onItem ? GetCurSel() : -1;
  AttrRow* row = RowAt(selected);
  m_activeRow = row ? selected : -1;
  if (!row) {
    HideCurrentEditor();
    m_button.ShowWindow(SW_HIDE);
    return;
  }

  CRect item = ItemRect(selected);
  item.DeflateRect(1, 1);
  CRect area((item.left + item.right) / 2 + 3, item.top, item.right, item.bottom);
  if (row->handler) area.right = item.right - kButtonWidth - 1;

  const CMember& member = *row->member;
  const std::string text = ValueText(member);
  CWnd* editor = nullptr;
  int extraHeight = 0;
  if (IsEnum(member)) {
    m_combo.ResetContent();
    std::string name;
    for (int i = 0; member.GetEnumString(i, name); ++i) m_combo.AddString(name.c_str());
    m_combo.SetCurSel(member.GetValue().GetInt());
    editor = &m_combo;
    extraHeight = 200;
  } else if (UsesEdit(member.GetType())) {
    m_edit.SetWindowText(text.c_str());
    editor = &m_edit;
  } else if (member.GetType() == MEMBER_BOOL) {
    m_combo.ResetContent();
    m_combo.AddString("false");
    m_combo.AddString("true");
    m_combo.SetCurSel(member.GetValue().GetBool() ? 1 : 0);
    editor = &m_combo;
    extraHeight = 100;
  }

  if (row->handler) {
    m_button.text = text;
    m_button.handler = row->handler;
    m_button.object = m_owner ? m_owner->RequestObject() : nullptr;
    m_button.fxType = m_owner ? m_owner->RequestFxType() : 0;
    m_button.MoveWindow(item.right - kButtonWidth, item.top, kButtonWidth, item.Height());
    Raise(m_button);
    m_button.ShowWindow(SW_SHOW);
  } else {
    m_button.ShowWindow(SW_HIDE);
  }

  if (!editor) {
    HideCurrentEditor();
    return;
  }
  editor->MoveWindow(area.left, area.top, area.Width(), area.Height() + extraHeight);
  Raise(*editor);
  if (m_currentEditor && m_currentEditor != editor) m_currentEditor->ShowWindow(SW_HIDE);
  m_currentEditor = editor;
  editor->ShowWindow(SW_SHOW);
  editor->SetFocus();
}

void CAttrPropCtrl::CommitEdit() {
  if (m_committing) return;
  m_committing = true;
  if (m_button.GetSafeHwnd() && m_button.IsWindowVisible()) m_button.ShowWindow(SW_HIDE);
  if (AttrRow* row = RowAt(m_activeRow)) {
    CMember& member = *row->member;
    CMemberValue& value = member.GetValue();
    const int type = member.GetType();
    if (IsEnum(member)) {
      const int choice = m_combo.GetCurSel();
      if (choice >= 0) member.SetEnumIndex(choice);
    } else if (type == MEMBER_OBJECTREF) {
      const int before = value.GetInt();
      value.SetFromText(m_edit.GetWindowText().c_str());
      if (value.GetInt() != before && m_owner) {
        // The page depends on the object: written, then built again.
        m_owner->ApplyPage();
        m_owner->RebuildPage();
      }
    } else if (UsesEdit(type)) {
      value.SetFromText(m_edit.GetWindowText().c_str());
    } else if (type == MEMBER_BOOL) {
      const int choice = m_combo.GetCurSel();
      if (choice >= 0) value.SetValue(choice == 1 ? 1 : 0, 0, 0);
    }
  }
  m_committing = false;
  if (m_owner) m_owner->UpdateRowVisibility();
}

void CAttrPropCtrl::ApplyButtonResult() {
  AttrRow* row = RowAt(m_activeRow);
  if (row && m_currentEditor) {
    if (m_currentEditor == &m_combo) {
      for (int i = 0, n = m_combo.GetCount(); i < n; ++i)
        if (m_combo.GetLBText(i) == m_button.text) m_combo.SetCurSel(i);
    } else {
      m_currentEditor->SetWindowText(m_button.text.c_str());
    }
    m_currentEditor->SetFocus();
    m_currentEditor->Invalidate();
    Raise(m_button);
    m_button.ShowWindow(SW_SHOW);
  } else if (row && !m_currentEditor && row->member->GetType() == MEMBER_VECTOR) {
    row->member->GetValue().SetFromText(m_button.text.c_str());
    Invalidate();
  }
}

void CAttrPropCtrl::HideEditors() {
  m_activeRow = -1;
  CWnd* editor = m_currentEditor;
  m_currentEditor = nullptr;
  for (CWnd* window : {static_cast<CWnd*>(&m_button), static_cast<CWnd*>(&m_combo), static_cast<CWnd*>(&m_edit), editor})
    if (window && window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
  if (m_hWnd) ResetContent();
}

bool CAttrPropCtrl::ActiveRowHasButton() const {
  const AttrRow* row = RowAt(m_activeRow);
  return row && row->handler;
}

AttrRow* CAttrPropCtrl::FindObjectRefRow() const {
  for (int i = 0, n = m_hWnd ? GetCount() : 0; i < n; ++i)
    if (AttrRow* row = RowAt(i))
      if (row->member->GetType() == MEMBER_OBJECTREF) return row;
  return nullptr;
}

}  // namespace Zozur
