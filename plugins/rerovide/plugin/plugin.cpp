#include "plugins/rerovide/plugin/plugin.h"

#include "platform/host/editor_mode.h"
#include "plugins/rerovide/modes/rerovide_modes.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/rerovide_view.h"

namespace Rerovide {

namespace {
IPluginImpl g_plugin;
}  // namespace

IPluginImpl& Plugin() { return g_plugin; }
IHostLink& HostLink() { return g_plugin; }
IPlantingLink& PlantingLink() { return g_plugin; }

IPluginImpl::IPluginImpl() = default;

IPluginImpl::~IPluginImpl() {
  DeleteTypesAndTools();
  DestroyDialogs();
}

int* IPluginImpl::GetID(int* out) {
  if (out) *out = static_cast<int>(GetIdWord());
  return out;
}

// A new level keeps the planting mode; a loaded one (event 6) leaves it.
void IPluginImpl::OnNew() {
  DeleteTypesAndTools();
  MakeStandardTools();
  RefreshPanelAfterReset();
}

// The grid's rows pointed at the deleted types: they go with the rest.
void IPluginImpl::RefreshPanelAfterReset() {
  if (CRerovideView* view = CRerovideView::Live()) {
    view->UpdateControls();
    view->UpdateMiscControls();
  }
}

IEngineTerrain* IPluginImpl::Terrain() {
  IEngineScene* scene = GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  return level ? level->GetTerrain() : nullptr;
}

IEngineTreeManager* IPluginImpl::TreeManager() {
  IEngineScene* scene = GetScene();
  return scene ? scene->GetTreeManager() : nullptr;
}

IEngineGrassManager* IPluginImpl::GrassManager() {
  IEngineScene* scene = GetScene();
  return scene ? scene->GetGrassManager() : nullptr;
}

void IPluginImpl::DeleteTypesAndTools() {
  if (m_objectDlg) m_objectDlg->SetObject(nullptr);
  SetCurrentTool(nullptr);
  // A tool deleted while active stops its timer first (its destructor).
  for (IRerovideTool* tool : m_standardTools) delete tool;
  for (IRerovideTool* tool : m_predefinedTools) delete tool;
  m_standardTools.clear();
  m_predefinedTools.clear();
  for (IRerovideObject* type : m_types) delete type;
  m_types.clear();
}

void IPluginImpl::MakeStandardTools() {
  m_standardTools.push_back(new CRerovideToolAdd);
  m_standardTools.push_back(new CRerovideToolAddSingle);
  m_standardTools.push_back(new CRerovideToolRemove);
  allowOverwrite = 0;
  busy = 0;
  m_editedTrees.clear();
}

void IPluginImpl::ReleaseToolMasks() {
  for (const std::list<IRerovideTool*>* tools : {&m_standardTools, &m_predefinedTools})
    for (IRerovideTool* tool : *tools)
      if (CRerovideBrush* brush = tool ? tool->GetBrush() : nullptr) brush->ReleaseMask();
}

void IPluginImpl::ResetTools() {
  DeleteTypesAndTools();
  MakeStandardTools();
  IEditorModeManager* modes = Modes();
  if (modes && modes->GetActiveModeType() == PLUGIN_TYPE_REROVIDE) modes->DeactivateMode(0);
  RefreshPanelAfterReset();
}

}  // namespace Rerovide
