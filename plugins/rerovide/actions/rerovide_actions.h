// The plug-in's editor actions, for the editor's job list and the panel.
#pragma once

#include <cstdint>
#include <list>

#include "shared/plugin/editor_action.h"

namespace Rerovide {

class IRerovideTool;

// The parameter block the panel hands "Rerovide automatic tool".
struct SAutoToolParams {
  uint32_t autoStart;  // the low byte counts
  float workTime;      // seconds per cell
  IRerovideTool* tool;
};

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

// "Rerovide automatic tool". Process: `parameters` is an SAutoToolParams,
// or null for a job step (the work time member, the tool named by "Tool
// name" after it read the settings, auto-start). The result is the
// dialog's: 1 completed, 2 cancelled, 0 nothing done. A job step whose
// settings name a bitmap or mask that does not load answers 0 at once; a
// step that cannot run says why in the log.
class CEAJRerovideAutoTool : public CEditorActionJobList {
 public:
  CEAJRerovideAutoTool();
  // Copies the members and the settings.
  CEAJRerovideAutoTool(const CEAJRerovideAutoTool& other);
  ~CEAJRerovideAutoTool() override;
  IEditorAction* Clone() const override { return new CEAJRerovideAutoTool(*this); }
  const char* GetName() const override { return "Rerovide automatic tool"; }
  int Process(void* objects, void* parameters) override;
  // The members, then the settings in an "ActionSpecData" block.
  void WriteSpec(fs::file& file) const override;
  void ReadSpec(const CTCPARSE_KEYWORD* node) override;
  // The tool's settings for a job step; owned.
  std::list<CMember*>& Settings() { return m_settings; }
  const std::list<CMember*>& Settings() const { return m_settings; }

 private:
  std::list<CMember*> m_settings;
};

}  // namespace Rerovide
