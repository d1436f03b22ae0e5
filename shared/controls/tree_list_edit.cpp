// The tree list control: in-place editing.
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
