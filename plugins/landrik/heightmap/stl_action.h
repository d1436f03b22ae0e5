// The editor action that exports the level's terrain as an STL file.
#pragma once

#include "shared/plugin/editor_action.h"

namespace Landrik {

// An editor action of the editor's process list (flag 2).
class CEditorProcess : public CEditorAction {
 public:
  static constexpr int kProcessFlag = 2;
  CEditorProcess() { SetFlags(kProcessFlag, true); }
  CEditorProcess(const CEditorProcess& other) = default;
};

class CLandrikProcessExportTerrainToSTL : public CEditorProcess {
 public:
  CLandrikProcessExportTerrainToSTL() = default;
  CLandrikProcessExportTerrainToSTL(const CLandrikProcessExportTerrainToSTL& other) = default;

  IEditorAction* Clone() const override { return new CLandrikProcessExportTerrainToSTL(*this); }
  const char* GetName() const override { return "Export terrain to STL format"; }
  // Asks for the file and has the terrain write it: 1, else 0 (a failed
  // write is told).
  int Process(void* objects, void* parameters) override;
};

}  // namespace Landrik
