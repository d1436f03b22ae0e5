#include <cstring>

#include "platform/host/engine.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/rerovide/modes/rerovide_modes.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"
#include "shared/math/minmax_box.h"

namespace Rerovide {

void ActivateModeCommon(IPluginImpl& plugin, const char* text) {
  IEditorApp* app = plugin.GetApp();
  if (!app) return;
  app->SetModeText(text);
  POINT cursor;
  if (GetCursorPos(&cursor)) SetCursorPos(cursor.x, cursor.y);
  app->SetActiveView(app->GetActiveView());
}

CModePlanting::CModePlanting(IPluginImpl& plugin)
    : CModeBase(plugin), m_owner(plugin), m_arrow(LoadCursorA(nullptr, IDC_ARROW)) {}

CModePlanting::~CModePlanting() {
  // The texture is the scene's; without it there is nothing to hand back.
  if (m_owner.GetScene()) ReleaseTexture();
}

void CModePlanting::ReleaseTexture() {
  if (m_texture) {
    if (IEngineScene* scene = m_owner.GetScene()) scene->ReleaseTexture(m_texture);
  }
  m_texture = 0;
  m_textureBrush = nullptr;
}

bool CModePlanting::IsAvailable() { return m_owner.GetCurrentTool() != nullptr; }

void CModePlanting::SetCursor() {
  if (IRerovideTool* tool = m_owner.GetCurrentTool()) {
    tool->SetCursor();
    return;
  }
  if (!m_arrow) {
    Log_Printf("[CModePlanting::SetCursor] no handle to arrow cursor available\n");
    return;
  }
  ::SetCursor(m_arrow);
}

void CModePlanting::Activate() {
  ActivateModeCommon(m_owner, "Planting");
  if (CRerovideView* view = CRerovideView::Live()) view->ShowCurrentTool(m_owner.GetCurrentTool());
}

void CModePlanting::Deactivate() {
  IRerovideTool* tool = m_owner.GetCurrentTool();
  if (tool && tool->IsActive()) tool->OnMouseUp();
  if (CRerovideView* view = CRerovideView::Live()) view->ShowCurrentTool(nullptr);
  m_owner.SetCurrentTool(nullptr);
  if (CRerovideView* view = CRerovideView::Live()) view->UpdateControls();
}

void CModePlanting::Suspend(bool suspend) {
  if (!suspend) {
    Activate();
  } else if (CRerovideView* view = CRerovideView::Live()) {
    view->ShowCurrentTool(nullptr);
  }
}

bool CModePlanting::Pick(int view, unsigned flags, const POINT* point, Vector3* out) {
  IEditorApp* app = m_owner.GetApp();
  if (!app || !point) return false;
  const CPoint at(*point);
  return app->PickTerrainPoint(view, &at, flags, out);
}

void CModePlanting::OnMouseDown(int view, unsigned flags, const POINT* point) {
  IEditorApp* app = m_owner.GetApp();
  if (!app) return;
  if (CWnd* window = app->GetViewWnd(view)) SetCapture(window->GetSafeHwnd());
  IRerovideTool* tool = m_owner.GetCurrentTool();
  Vector3 picked;
  if (tool && Pick(view, flags, point, &picked)) {
    m_position = picked;
    tool->OnMouseDown(&m_position);
  }
}

void CModePlanting::OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t, const POINT*) {
  IEditorApp* app = m_owner.GetApp();
  if (!app) return;
  IRerovideTool* tool = m_owner.GetCurrentTool();
  Vector3 picked;
  if (!tool || !tool->GetBrush() || !m_owner.Terrain()) {
    m_position = Vector3{-1, -1, -1};
  } else if (Pick(view, flags, point, &picked)) {
    m_position = picked;
    if (flags & MK_LBUTTON) {
      if (tool->IsActive())
        tool->OnMouseMove(&m_position);
      else
        tool->OnMouseDown(&m_position);
    }
  } else {
    // A miss never reaches the tool with a stale point.
    if (tool->IsActive()) tool->OnMouseUp();
    m_position = Vector3{-1, -1, -1};
  }
  app->RedrawViews();
}

void CModePlanting::OnMouseUp(int view, unsigned flags, const POINT* point) {
  ReleaseCapture();
  IRerovideTool* tool = m_owner.GetCurrentTool();
  if (!tool) return;
  Vector3 picked;
  if (m_owner.Terrain() && Pick(view, flags, point, &picked)) m_position = picked;
  tool->OnMouseUp();
}

void CModePlanting::Draw() {
  IEngineScene* scene = m_owner.GetScene();
  IEngineTerrain* terrain = m_owner.Terrain();
  IRerovideTool* tool = m_owner.GetCurrentTool();
  if (!scene || !terrain || !tool || m_position.x < 0 || !tool->ShowsBrush(&m_position)) return;
  CRerovideBrush* brush = tool->GetBrush();
  if (!brush) return;
  if (brush->IsBitmapChanged() || !m_texture || m_textureBrush != brush) {
    ReleaseTexture();
    const CRawImage* image = brush->GetBitmap() ? brush->GetBitmap()->GetImage() : nullptr;
    if (image) {
      m_texture = scene->CreateTexture(image, "RerovideBlobTexture");
      m_textureBrush = brush;
    }
    brush->SetBitmapChanged(false);
  }
  if (!m_texture) return;
  const float half = brush->GetExtents() / 2;
  MinMaxBox square;
  square.min = Vector3{m_position.x - half, 0, m_position.z - half};
  square.max = Vector3{m_position.x + half, 0, m_position.z + half};
  terrain->DrawTexture(square, m_texture);
}

}  // namespace Rerovide
