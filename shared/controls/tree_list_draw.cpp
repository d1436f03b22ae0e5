// The tree list control: row texts and drawing.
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

const COLORREF kDefaultText = 0x969696;
const COLORREF kSeveralText = 0xC8C8C8;
const COLORREF kWhite = 0xFFFFFF;

}  // namespace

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
