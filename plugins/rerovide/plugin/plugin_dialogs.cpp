// The plug-in's property dialogs, the types made from the panel and the
// view's context menu item for a picked altitude or slope.
#include <cmath>

#include "platform/host/engine.h"
#include "platform/mfc/menu.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/plugin/resource_switch.h"

namespace Rerovide {

CRerovideObjectPropertiesDlg* IPluginImpl::MakeObjectDlg() {
  if (!m_objectDlg) {
    CResourceSwitch guard;
    auto dialog = std::make_unique<CRerovideObjectPropertiesDlg>();
    if (!dialog->Create(IDD_OBJECT_PROPERTIES, nullptr)) return nullptr;
    m_objectDlg = std::move(dialog);
  }
  return m_objectDlg.get();
}

CRerovideToolPropertiesDlg* IPluginImpl::MakeToolDlg() {
  if (!m_toolDlg) {
    CResourceSwitch guard;
    auto dialog = std::make_unique<CRerovideToolPropertiesDlg>();
    if (!dialog->Create(IDD_TOOL_PROPERTIES, nullptr)) return nullptr;
    m_toolDlg = std::move(dialog);
  }
  return m_toolDlg.get();
}

void IPluginImpl::DestroyDialogs() {
  if (m_objectDlg && m_objectDlg->GetSafeHwnd()) m_objectDlg->DestroyWindow();
  if (m_toolDlg && m_toolDlg->GetSafeHwnd()) m_toolDlg->DestroyWindow();
  m_objectDlg.reset();
  m_toolDlg.reset();
}

void IPluginImpl::ShowObjectProperties(bool show) {
  if (CRerovideObjectPropertiesDlg* dialog = MakeObjectDlg()) dialog->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void IPluginImpl::SetPropertiesObject(IRerovideObject* type, bool show) {
  CRerovideObjectPropertiesDlg* dialog = MakeObjectDlg();
  if (!dialog) return;
  dialog->SetObject(type);
  if (show) dialog->ShowWindow(SW_SHOW);
}

void IPluginImpl::ShowToolProperties(bool show) {
  if (CRerovideToolPropertiesDlg* dialog = MakeToolDlg()) dialog->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void IPluginImpl::SetPropertiesTool(IRerovideTool* tool, bool show) {
  CRerovideToolPropertiesDlg* dialog = MakeToolDlg();
  if (!dialog) return;
  dialog->SetTool(tool);
  if (show) dialog->ShowWindow(SW_SHOW);
}

void IPluginImpl::SetCurrentTool(IRerovideTool* tool) {
  m_currentTool = tool;
  if (m_toolDlg) m_toolDlg->SetTool(tool);
}

void IPluginImpl::AppendShownType(IRerovideObject* type) {
  m_types.push_back(type);
  SetPropertiesObject(type, true);
  if (m_objectDlg) m_objectDlg->FocusName();
  if (CRerovideView* view = CRerovideView::Live()) view->UpdateControls();
}

void IPluginImpl::AddVegetationType(bool tree) {
  AppendShownType(tree ? static_cast<IRerovideObject*>(new CRerovideTreeObject)
                       : static_cast<IRerovideObject*>(new CRerovideGrassObject));
}

void IPluginImpl::CloneVegetationType(IRerovideObject* type) {
  if (!type) return;
  IRerovideObject* copy = type->Clone();
  copy->SetEngineIndex(kNoEngineIndex);
  AppendShownType(copy);
}

bool IPluginImpl::OnContextMenu(CMenu* menu, int view, const CPoint* point, int word) {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  IEngineScene* scene = GetScene();
  IEngineTerrain* terrain = Terrain();
  if (!m_objectDlg || !m_objectDlg->GetSafeHwnd() || !menu || !point || view == -1 || !app || !scene || !terrain)
    return false;
  IEngineCameraManager* cameras = scene->GetCameras();
  IEngineCamera* camera = cameras ? cameras->GetViewCamera(view) : nullptr;
  if (!camera) return false;
  RECT rect{0, 0, 0, 0};
  app->GetViewRect(view, &rect);
  Vector3 picked{0, 0, 0};
  scene->PickPoint(&picked, camera, point->x, point->y, rect.right - rect.left, rect.bottom - rect.top);
  // Nothing hit leaves the origin.
  if (picked.IsNear(Vector3{0, 0, 0}, 0.00001f)) return false;
  Vector3 normal{0, 1, 0};
  const float height = terrain->GetHeight(picked.x, picked.z, &normal, 0);
  // acos is defined on [-1, 1] only; a normal a rounding step long stays inside.
  const float y = std::fmax(-1.0f, std::fmin(1.0f, normal.y));
  const float slope = std::acos(y) * 57.295776f;
  const std::string text = m_objectDlg->List().GetSetValueMenuText(height, slope);
  if (text.empty()) return false;
  menu->InsertMenu(0, MF_BYPOSITION, static_cast<UINT_PTR>(word + LOCAL_PICKED_VALUE), text.c_str());
  m_pickedHeight = height;
  m_pickedSlope = slope;
  return true;
}

}  // namespace Rerovide
