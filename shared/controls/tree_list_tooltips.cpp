// The tree list control: tooltips.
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

// Gives each report-view cell its own tool. The id packs the row above 10 bits of column, plus one
// so it is never 0, and the text is asked for later through LPSTR_TEXTCALLBACK. Any other view
// style, a miss, or a column of 1024 or more gives -1, meaning no tool.
INT_PTR CTreeListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT || !info) return -1;
  LVHITTESTINFO hit = {};
  hit.pt = point;
  if (SubItemHitTest(&hit) < 0 || hit.iItem < 0 || hit.iSubItem < 0 || hit.iSubItem >= (1 << 10)) return -1;
  CRect rect;
  GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_BOUNDS, rect);
  CRect client;
  GetClientRect(&client);
  // Clipped to the client area so the tool rectangle stops at the visible edge of a cell wider
  // than the view.
  rect.right = std::min(rect.right, client.right);
  info->hwnd = m_hWnd;
  // Example: row 3, column 1 gives (3 << 10 | 1) + 1 = 3074; OnToolTipText undoes this packing.
  info->uId = static_cast<UINT_PTR>((hit.iItem << 10 | hit.iSubItem) + 1);
  info->rect = rect;
  info->lpszText = LPSTR_TEXTCALLBACK;
  return static_cast<INT_PTR>(info->uId);
}

// Column 0 shows the member's description. Column 1 shows text only when the member holds its own
// value: a subobject's class name and second text, or else the member's default wrapped in
// "<default:...>". An engine enum's default is looked up by name in the scene, giving "unknown"
// when there is no scene or no match. Rows without a member and all other columns give an empty
// string.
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
  // Unpacks the id from OnToolHitTest: 3074 - 1 = 3073, then 3073 >> 10 = 3 is the row and 3073 &
  // 0x3FF = 1 is the column.
  std::string text = ToolTipText(static_cast<int>(tool >> 10), static_cast<int>(tool & 0x3FF));
  // Both szText buffers hold 80 characters, so 79 plus the terminator fit.
  if (text.size() > 79) text.resize(79);
  // Each tooltip window gets a 60-second auto-pop delay once; the list keeps later requests from
  // sending the message again.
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
    // Each byte is widened as an unsigned char, so byte values map one to one onto the first 256
    // code points.
    for (size_t i = 0; i < text.size(); ++i) request->szText[i] = static_cast<unsigned char>(text[i]);
    request->szText[text.size()] = L'\0';
    request->lpszText = request->szText;
  }
  *result = 0;
  return TRUE;
}
