// The terraforming mode: view mouse input becomes terrain strokes with the
// current brush, and the brush shows on the terrain.
#pragma once

#include <string>

#include "shared/math/minmax_box.h"
#include "shared/plugin/mode_base.h"

namespace Landrik {

// A plug-in mode's activation steps: the mode text, the cursor shown again
// where it is, the active view kept active.
void ShowModeActivation(CPluginBase& plugin, const char* modeText);

class CModeTerraforming : public CModeBase {
 public:
  explicit CModeTerraforming(CPluginBase& plugin);
  ~CModeTerraforming() override = default;

  void SetID(int id) override { m_id = id; }
  int GetID() override { return m_id; }
  const char* GetName() override { return "ModeTerraforming"; }
  int GetPluginType() override { return m_pluginType; }
  void SetPluginType(int type) override { m_pluginType = type; }
  // Exactly with a current brush.
  bool IsAvailable() override;
  bool CanDeactivate() override { return true; }
  void SetCursor() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend(bool suspend) override;
  void OnMouseDown(int view, unsigned flags, const POINT* point) override;
  void OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word, const POINT* movement) override;
  void OnMouseUp(int view, unsigned flags, const POINT* point) override;
  void Draw() override;

  // The terrain material and the current brush's mask on the terrain, or
  // neither.
  void ShowBrushDisplay(bool show);
  void SetTerrainMaterial(const char* name);
  void ReleaseBlobTexture();

  const MinMaxBox& MarkerBox() const { return m_markerBox; }

 private:
  // The activation steps after the writability check.
  void Resume();
  // Ends the stroke in progress as a release would.
  void EndStroke(int view, unsigned flags, const POINT* point);

  int m_id = -1;
  int m_pluginType = 0;
  HCURSOR m_arrow = nullptr;
  MinMaxBox m_markerBox{};
};

}  // namespace Landrik
