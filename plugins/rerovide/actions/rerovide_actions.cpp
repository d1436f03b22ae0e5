#include "plugins/rerovide/actions/rerovide_actions.h"

#include "platform/mfc/module_state.h"
#include "plugins/rerovide/actions/action_members.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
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
  AddMember(ActionMember("Calculate ", MEMBER_BOOL, "bool", "Grass", &no));
  AddMember(ActionMember("Samples ", MEMBER_INT, "int", "Grass", &zero));
  AddMember(ActionMember("Use textures alpha ", MEMBER_BOOL, "bool", "Grass", &no));
}

int CEAJRerovideCalcPlantLighting::Process(void*, void* parameters) {
  CResourceSwitch resources;
  CCalculateLightingDlg dialog(AfxGetMainWnd());
  if (parameters) {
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

}  // namespace Rerovide
