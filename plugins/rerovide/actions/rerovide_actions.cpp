/*
 * Two editor actions that each open a modal dialog and return the dialog's result: one for plant
 * lighting and one for the automatic tool. Each Process takes its inputs from the caller's
 * parameter block or, when that is null, from the action's own members, and then auto-starts the
 * dialog. The automatic tool also owns a list of tool settings. It copies, frees, writes and reads
 * that list after the base members, and hands it to the named tool before running.
 */
#include "plugins/rerovide/actions/rerovide_actions.h"

#include "platform/mfc/module_state.h"
#include <cstring>

#include "plugins/rerovide/actions/action_members.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/ui/auto_tool_dlg.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
#include "shared/log/log.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/member.h"

namespace Rerovide {

CEAJRerovideCalcPlantLighting::CEAJRerovideCalcPlantLighting() {
  SetFlags(0x20, true);
  const bool no = false;
  const int zero = 0;
  AddMember(ActionMember("Calculate", MEMBER_BOOL, "bool", "Trees", &no));
  AddMember(ActionMember("Samples", MEMBER_INT, "int", "Trees", &zero));
  AddMember(ActionMember("Use textures alpha", MEMBER_BOOL, "bool", "Trees", &no));
  // The trailing space is all that tells the grass members from the tree members, so Process must
  // look them up with exactly these names.
  AddMember(ActionMember("Calculate ", MEMBER_BOOL, "bool", "Grass", &no));
  AddMember(ActionMember("Samples ", MEMBER_INT, "int", "Grass", &zero));
  AddMember(ActionMember("Use textures alpha ", MEMBER_BOOL, "bool", "Grass", &no));
}

int CEAJRerovideCalcPlantLighting::Process(void*, void* parameters) {
  CResourceSwitch resources;
  CCalculateLightingDlg dialog(AfxGetMainWnd());
  if (parameters) {
    // Only the auto-start byte is set here, so every other field keeps the dialog's own default.
    dialog.autoStart = *static_cast<const uint8_t*>(parameters);
  } else {
    dialog.treesLighting = MemberBool(*this, "Calculate") ? 1 : 0;
    dialog.samplesPerTree = MemberInt(*this, "Samples");
    dialog.alphaTrees = MemberBool(*this, "Use textures alpha") ? 1 : 0;
    dialog.grassLighting = MemberBool(*this, "Calculate ") ? 1 : 0;
    dialog.samplesPerGrass = MemberInt(*this, "Samples ");
    dialog.alphaGrass = MemberBool(*this, "Use textures alpha ") ? 1 : 0;
    dialog.autoStart = 1;
  }
  dialog.DoModal();
  return dialog.result;
}

namespace {

// The standard tool of that name, else the predefined one, else null.
IRerovideTool* FindTool(const std::string& name) {
  IPluginImpl& plugin = Plugin();
  // Standard tools are searched before predefined ones, so a name found in both gives the standard
  // tool.
  const std::list<IRerovideTool*>* lists[] = {&plugin.StandardTools(), &plugin.PredefinedTools()};
  for (const std::list<IRerovideTool*>* tools : lists)
    for (IRerovideTool* tool : *tools)
      if (tool && tool->GetName() && name == tool->GetName()) return tool;
  return nullptr;
}

}  // namespace

CEAJRerovideAutoTool::CEAJRerovideAutoTool() {
  SetFlags(0x20, true);
  const float two = 2.0f;
  AddMember(ActionMember("Tool work time [s]", MEMBER_FLOAT, "float", "Properties", &two));
  AddMember(ActionMember("Tool name", MEMBER_STRING, "string", "Properties", nullptr));
}

CEAJRerovideAutoTool::CEAJRerovideAutoTool(const CEAJRerovideAutoTool& other) : CEditorActionJobList(other) {
  // The base copies the members; the settings are appended as copies into this object's own list,
  // which the destructor frees.
  Members_AppendCopies(other.m_settings, m_settings);
}

CEAJRerovideAutoTool::~CEAJRerovideAutoTool() { Members_Delete(m_settings); }

void CEAJRerovideAutoTool::WriteSpec(fs::file& file) const {
  CEditorActionJobList::WriteSpec(file);
  WriteSpecData(file, m_settings);
}

void CEAJRerovideAutoTool::ReadSpec(const CTCPARSE_KEYWORD* node) {
  CEditorActionJobList::ReadSpec(node);
  // Read in the same order WriteSpec writes: base members first, then the settings block.
  ReadSpecData(node, m_settings);
}

int CEAJRerovideAutoTool::Process(void*, void* parameters) {
  CResourceSwitch resources;
  CAutoToolDlg dialog(AfxGetMainWnd());
  if (parameters) {
    const auto* block = static_cast<const SAutoToolParams*>(parameters);
    // Only the low byte of autoStart counts, so 0x101 gives 1.
    dialog.autoStart = static_cast<uint8_t>(block->autoStart & 0xFF);
    dialog.workTime = block->workTime;
    dialog.tool = block->tool;
  } else {
    // 2 seconds when the member is missing or is not a float.
    dialog.workTime = MemberFloat(*this, "Tool work time [s]", 2.0f);
    const std::string name = MemberString(*this, "Tool name");
    IRerovideTool* tool = FindTool(name);
    if (!tool) {
      // Without a tool the job still goes on to the dialog, with a null tool.
      Log_Printf("[CEAJRerovideAutoTool::Process] no tool named \"%s\"\n", name.c_str());
    } else {
      // The tool reads the saved settings before its brush is asked which file did not load, so
      // the check sees this job's settings.
      tool->ReadProperties(m_settings);
      // A file the settings name and the tool could not load stops the job:
      // planting without it would plant as if it were not named.
      const std::string unloaded = tool->GetBrush() ? tool->GetBrush()->UnloadedFile(m_settings) : "";
      if (!unloaded.empty()) {
        Log_Printf("[CEAJRerovideAutoTool::Process] %s not run: %s did not load\n", name.c_str(), unloaded.c_str());
        // Returns 0 without opening the dialog.
        return 0;
      }
    }
    dialog.tool = tool;
    dialog.autoStart = 1;
  }
  dialog.DoModal();
  return dialog.result;
}

}  // namespace Rerovide
