// The two-column list of the key attributes window: each item is an
// AttrRow, drawn as its name and value; a click opens an editor over the
// value (an edit box, a drop-down list, a "..." button) and leaving it
// writes the value into the row's member.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "plugins/zozur/dialogs/attr_rows.h"

namespace Zozur {

class CAttrPropCtrl;

// What the list needs of the window that owns its rows.
class IAttrListOwner {
 public:
  virtual ~IAttrListOwner() = default;
  // Conditions evaluated, then the list refilled.
  virtual void UpdateRowVisibility() = 0;
  // Writes the rows into the key.
  virtual void ApplyPage() = 0;
  // Builds the rows of the shown key again.
  virtual void RebuildPage() = 0;
  // The object and effect type of a button request.
  virtual IEngineObject* RequestObject() = 0;
  virtual int RequestFxType() = 0;
  // A wheel step changed the key: the film is shown again.
  virtual void ShowKeyChange() = 0;
};

class CKeyAttrInPlaceEdit : public CEdit {
 public:
  float wheelStep = 1.0f;
  float number = 0.0f;
  CAttrPropCtrl* list = nullptr;

  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

class CInPlaceCombobox : public CComboBox {
 public:
  CAttrPropCtrl* list = nullptr;
  void OnKillFocus(CWnd* next);

  DECLARE_MESSAGE_MAP()
};

class CInPlaceButton : public CButton {
 public:
  std::string text;
  IEngineObject* object = nullptr;
  int fxType = 0;
  AttrButtonHandler handler = nullptr;
  CAttrPropCtrl* list = nullptr;

  // After the button's own handling the handler runs on a request made of
  // the text, object and effect type; its answer goes back to the list.
  void OnLButtonDown(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()
};

class CAttrPropCtrl : public CListBox {
 public:
  enum { kItemHeight = 20, kButtonWidth = 30, kEditLimit = 256 };
  enum { IDC_EDITOR_EDIT = 0, IDC_EDITOR_COMBO = 1, IDC_EDITOR_BUTTON = 2 };

  void SetOwner(IAttrListOwner* owner) { m_owner = owner; }
  IAttrListOwner* GetOwner() const { return m_owner; }

  // The three editors as hidden children, the edit box limited to 256
  // characters, items 20 pixels high.
  void CreateEditors();
  // Name on the left half, value (or a colour swatch) on the right.
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  // The clicked row's editor opens over its value.
  void OnLButtonDown(UINT flags, CPoint point);
  // The open editor's value into the active row's member; then the owner's
  // rows are shown again by their conditions.
  void CommitEdit();
  // The button's answer into the open editor, or (colour rows) the member.
  void ApplyButtonResult();
  // Editors hidden, no active row, the list empty.
  void HideEditors();
  bool ActiveRowHasButton() const;
  // The first listed row holding an object reference, or null.
  AttrRow* FindObjectRefRow() const;

  // The row of list item `index`, or null.
  AttrRow* RowAt(int index) const;
  AttrRow* SelectedRow() const { return RowAt(GetCurSel()); }
  // The list item carrying `row`, or -1.
  int IndexOfRow(const AttrRow* row) const;
  // The list holds `rows` in order; the selection and the open editor stay
  // with their rows, or go when their row is no longer listed.
  void Refill(const std::vector<AttrRow*>& rows);
  // The item's rectangle in client coordinates.
  CRect ItemRect(int index) const;

  CKeyAttrInPlaceEdit& Edit() { return m_edit; }
  CInPlaceCombobox& Combo() { return m_combo; }
  CInPlaceButton& Button() { return m_button; }
  CWnd* CurrentEditor() const { return m_currentEditor; }
  int ActiveRow() const { return m_activeRow; }

  DECLARE_MESSAGE_MAP()

 private:
  void HideCurrentEditor();
  // The editor's text for the row's value: the enumeration text or the
  // value's text.
  static std::string ValueText(const CMember& member);

  CKeyAttrInPlaceEdit m_edit;
  CInPlaceCombobox m_combo;
  CInPlaceButton m_button;
  CWnd* m_currentEditor = nullptr;
  int m_activeRow = -1;
  IAttrListOwner* m_owner = nullptr;
  bool m_committing = false;
};

}  // namespace Zozur
