// The plug-in as the editor drives it: start-up, commands, mouse, events,
// modes, the panel and the predefined tools.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/editor_mode.h"
#include "platform/mfc/resources.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/modes/rerovide_modes.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/log/log.h"
#include "shared/plugin/resource_switch.h"

namespace Rerovide {

namespace {

const float kDebugLineColour[4] = {1, 0, 0, 1};

// The command identifier a tool bar button of the resource gets.
unsigned MapButtonId(unsigned word, unsigned id) {
  switch (id) {
    case 0:
      return 0;
    case IDS_REROVIDE:
      return word + LOCAL_PANEL;
    case IDS_PICKED_VALUE:
      return word + LOCAL_PICKED_VALUE;
    case IDS_EDIT_TREES:
      return word + LOCAL_TREE_EDIT;
    default:
      return word;
  }
}

}  // namespace

void IPluginImpl::RegisterShortcuts() {
  if (IEditorApp* app = GetApp()) app->RegisterShortcuts({ShortcutDesc{PLUGIN_TYPE_REROVIDE, 0, "Set mode edit tree", 0, 0}});
}

void IPluginImpl::GetCommandText(int index, int localCommand, char* out) {
  if (!out || index != GetOwnIndex()) return;
  const char* text = nullptr;
  if (localCommand == LOCAL_PANEL || localCommand == LOCAL_TREE_EDIT) {
    CResourceSwitch guard;
    text = AfxFindStringResource(localCommand == LOCAL_PANEL ? IDS_REROVIDE : IDS_EDIT_TREES);
  }
  Plugin_CopyCommandText(out, text);
}

void IPluginImpl::Initialize() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  IEngineScene* scene = GetScene();
  if (!app) return;
  m_toolBar.CreateInHost(app, IDR_REROVIDE_TOOLBAR, "Rerovide", [this](UINT id) { return MapButtonId(GetIdWord(), id); });
  app->RegisterPlugin(this);
  app->RegisterPlugin2(this);
  m_registered = true;
  if (IEditorModeManager* modes = app->GetModeManager()) {
    // A mode stays with the editor: the objects behind them live as long as
    // the plug-in.
    if (!m_plantingMode) m_plantingMode = std::make_unique<CModePlanting>(*this);
    if (!m_treeEditMode) m_treeEditMode = std::make_unique<CModeTreeEdit>(*this);
    m_plantingModeId = modes->RegisterMode(m_plantingMode.get(), PLUGIN_TYPE_REROVIDE);
    m_treeEditModeId = modes->RegisterMode(m_treeEditMode.get(), PLUGIN_TYPE_REROVIDE);
  }
  app->RegisterEditorAction(new CEAJRerovideCalcPlantLighting);
  app->RegisterEditorAction(new CEAJRerovideAutoTool);
  BuildGenerationAttributeList();
  char path[1024];
  std::snprintf(path, sizeof path, "%sflatlux.exe", app->GetDataPath() ? app->GetDataPath() : "");
  m_generatorPath = path;
  if (scene) m_debugChannel = scene->RegisterDebugChannel(DebugChannelDesc{"Rerovide:  calc lighting debug lines", 1});
}

void IPluginImpl::Activate(bool on) {
  if (on) OnCommand(GetOwnIndex(), LOCAL_PANEL);
}

void IPluginImpl::Shutdown() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  if (!app) return;
  ReleaseToolMasks();
  if (m_registered) {
    app->UnregisterPlugin(this);
    app->UnregisterPlugin2(this);
    m_registered = false;
  }
  if (m_toolBar.GetSafeHwnd()) m_toolBar.DestroyWindow();
  DestroyDialogs();
}

void IPluginImpl::OnCommand(int index, int localCommand) {
  CResourceSwitch guard;
  if (index != GetOwnIndex() || !GetApp()) return;
  if (localCommand == LOCAL_PANEL)
    ShowView(CRerovideView::Live() == nullptr);
  else if (localCommand == LOCAL_PICKED_VALUE && ObjectPropertiesDlg())
    ObjectPropertiesDlg()->ApplyPickedValue(m_pickedHeight, m_pickedSlope);
  else if (localCommand == LOCAL_TREE_EDIT)
    EnterTreeEditMode();
}

IEditorModeManager* IPluginImpl::Modes() {
  IEditorApp* app = GetApp();
  return app ? app->GetModeManager() : nullptr;
}

bool IPluginImpl::OwnsActiveMode() {
  IEditorModeManager* modes = Modes();
  return modes && modes->GetActiveModeType() == PLUGIN_TYPE_REROVIDE;
}

void IPluginImpl::OnMouseDown(int view, unsigned flags, CPoint point, int, int) {
  if (!OwnsActiveMode()) return;
  IEditorApp* app = GetApp();
  IEditorModeManager* modes = Modes();
  if (modes->GetActiveModeId() == m_treeEditModeId && app->IsPluginLoaded("Control")) {
    int request[3] = {view, point.x, point.y};
    app->SendPluginRequest("Control", CONTROL_VIEW_CLICK, GetIdWord(), request, nullptr);
    // "Control" may have switched to a mode of its own.
    if (!OwnsActiveMode()) return;
  }
  modes->OnMouseDown(view, flags, &point);
}

void IPluginImpl::OnMouseUp(int view, unsigned flags, CPoint point, int, int) {
  if (OwnsActiveMode()) Modes()->OnMouseUp(view, flags, &point);
}

void IPluginImpl::OnMouseMove(int view, unsigned flags, CPoint point, CPoint last, CPoint movement) {
  if (OwnsActiveMode()) Modes()->OnMouseMove(view, flags, &point, &last, &movement);
}

void IPluginImpl::OnShortcut(int, int flag, int) {
  if (flag == 0) EnterTreeEditMode();
}

void IPluginImpl::Render() {
  IEngineScene* scene = GetScene();
  IEngineCore* core = GetCore();
  if (!scene || !core || !scene->IsDebugChannelEnabled(m_debugChannel)) return;
  for (const DebugLine& line : m_debugLines) core->DrawDebugLine(line.from, line.to, kDebugLineColour);
}

void IPluginImpl::OnEvent(int code, void*) {
  switch (code) {
    case PLUGIN_EVENT_PANEL_SHOWN:
      SetToolbarButtonState(LOCAL_PANEL, false);
      break;
    case PLUGIN_EVENT_SELECTION_CHANGED:
      ConvertEditedTreesBack();
      break;
    case PLUGIN_EVENT_LEVEL_LOADED:
      ResetTools();
      break;
    case PLUGIN_EVENT_HOST_SHUTDOWN:
      DropHostPointers();
      break;
    case PLUGIN_EVENT_AFTER_SAVE:
      RemoveEditedTreesAfterSave();
      break;
    case PLUGIN_EVENT_BEFORE_SAVE:
      AddEditedTreesBeforeSave();
      break;
    case PLUGIN_EVENT_22:
      ConvertMeshObjectsToTrees();
      LoadTypesFromEngine();
      break;
    default:
      break;
  }
}

void IPluginImpl::SetMode(int mode, int argument) {
  IEditorModeManager* modes = Modes();
  if (!modes) return;
  if (mode == -1) {
    modes->DeactivateMode(argument);
  } else if (!modes->IsModeAvailable(mode)) {
    Debug_Printf("[Rerovide::IPluginImpl::SetMode] mode %d not available\n", mode);
  } else if (!modes->CanDeactivateActiveMode()) {
    Debug_Printf("[Rerovide::IPluginImpl::SetMode] current mode cannot be deactivated\n");
  } else {
    modes->ActivateMode(mode, argument);
  }
}

void IPluginImpl::EnterTreeEditMode() {
  IEditorModeManager* modes = Modes();
  if (modes && modes->GetActiveModeId() != m_treeEditModeId) SetMode(m_treeEditModeId, 0);
}

void IPluginImpl::ShowView(bool show) {
  IEditorApp* app = GetApp();
  if (!app) return;
  SetToolbarButtonState(LOCAL_PANEL, show);
  if (!show) return app->HidePluginView();
  app->BroadcastEvent(PLUGIN_EVENT_PANEL_SHOWN, GetIdWord(), nullptr);
  CResourceSwitch guard;
  app->ShowPluginView(RUNTIME_CLASS(CRerovideView));
}

void IPluginImpl::SetToolbarButtonState(int local, bool on) {
  if (!m_toolBar.GetSafeHwnd()) return;
  const WPARAM id = PluginCommandId(GetIdWord(), local);
  m_toolBar.SendMessage(TB_PRESSBUTTON, id, on);
  m_toolBar.SendMessage(TB_CHECKBUTTON, id, on);
}

bool IPluginImpl::AskToolName(IRerovideTool* tool) {
  IEditorApp* app = GetApp();
  std::string name;
  if (!tool || !app || !app->InputString("Set tool name", "Name :", &name) || name.empty()) return false;
  IRerovideTool* copy = tool->Clone();
  copy->SetName(name.c_str());
  m_predefinedTools.push_back(copy);
  return true;
}

bool IPluginImpl::RemovePredefinedTool(IRerovideTool* tool) {
  auto it = std::find(m_predefinedTools.begin(), m_predefinedTools.end(), tool);
  if (!tool || it == m_predefinedTools.end()) return false;
  if (tool == m_currentTool) {
    SetCurrentTool(nullptr);
    IEditorModeManager* modes = Modes();
    if (modes && modes->GetActiveModeId() == m_plantingModeId) modes->DeactivateMode(0);
  }
  // Its repeat timer stops before it goes.
  if (tool->IsActive()) tool->OnMouseUp();
  m_predefinedTools.erase(it);
  delete tool;
  return true;
}

}  // namespace Rerovide
