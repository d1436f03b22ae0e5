// The tree list control: construction, the in-place controls, the state images.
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

const COLORREF kKeyColour = 0xFF0000;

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
  for (auto& block : m_itemBlocks)
    if (!KeepSpareItemBlock(block, kItemBlock)) break;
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
