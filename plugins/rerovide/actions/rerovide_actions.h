// The plug-in's editor actions, for the editor's job list and the panel.
#pragma once

#include <cstdint>
#include <list>

#include "shared/plugin/editor_action.h"

namespace Rerovide {

// "Calculate plants lighting". Process: `parameters` is one auto-start byte
// (the dialog's defaults), or null for a job step (the members, auto-start).
// The result is the dialog's: 1 done, 2 cancelled, 0 nothing computed.
class CEAJRerovideCalcPlantLighting : public CEditorActionJobList {
 public:
  CEAJRerovideCalcPlantLighting();
  CEAJRerovideCalcPlantLighting(const CEAJRerovideCalcPlantLighting& other) = default;
  IEditorAction* Clone() const override { return new CEAJRerovideCalcPlantLighting(*this); }
  const char* GetName() const override { return "Calculate plants lighting"; }
  int Process(void* objects, void* parameters) override;
};

}  // namespace Rerovide
