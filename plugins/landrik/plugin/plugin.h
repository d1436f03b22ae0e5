// The terrain plug-in object: tool bar, option, brushes and their function
// prototypes, the terrain undo, the terraforming mode and its shared state,
// height-map operations and debug lines.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "plugins/landrik/brush/brush_container.h"
#include "plugins/landrik/brush/function_container.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/plugin/resources.h"
#include "plugins/landrik/undo/landrik_undo_manager.h"
#include "shared/controls/toolbar_reg.h"
#include "shared/math/vector3.h"
#include "shared/plugin/plugin_base.h"
#include "shared/props/member.h"

class IEngineTerrain;

namespace Landrik {

class CLandrikView;
class CModeEditTerrainType;
class CModeTerraforming;
class CTerrain2DDrawDlg;
class CTerrainModification;
class ILandrikBrush;

// Kind word of model objects.
enum { KIND_MODEL_OBJECT = 0x4001 };
// Requests to the "Environment" plug-in.
enum { ENVIRONMENT_HEIGHT_MAP_NAME = 16, ENVIRONMENT_HEIGHT_MAP_WRITTEN = 17 };
// Local commands.
enum {
  CMD_TERRAIN_PANEL = 1,
  CMD_SAVE_HEIGHT_MAP = 2,
  CMD_APPLY_PICKED_HEIGHT = 3,
  CMD_FIT_TERRAIN = 4,
  CMD_EDIT_BITMAP_ON_TERRAIN = 5,
};

struct SDebugLine {
  Vector3 from, to;
  float colour[4];
};

class IPluginImpl : public CPluginBase, public IBrushLink {
 public:
  IPluginImpl();
  ~IPluginImpl() override;

  // IPlugin
  void GetOptions(std::list<CMember*>* options) override;
  bool SetDefaultOptions() override;
  void SaveOptions(fs::file* file) override;
  void LoadOptions(const CTCPARSE_KEYWORD* first) override;
  void RegisterShortcuts() override;
  void GetCommandText(int index, int localCommand, char* out) override;
  void Initialize() override;
  void Activate(bool on) override;
  void Shutdown() override;
  void OnCommand(int index, int localCommand) override;
  void OnNew() override;
  int* GetID(int* out) override;
  int GetType() override { return PLUGIN_TYPE_LANDRIK; }
  void OnMouseDown(int view, unsigned flags, CPoint point, int, int) override;
  void OnMouseUp(int view, unsigned flags, CPoint point, int, int) override;
  void OnMouseMove(int view, unsigned flags, CPoint point, CPoint last, CPoint movement) override;
  void OnShortcut(int view, int flag, int word) override;
  void Render() override;
  bool OnContextMenu(CMenu* menu, int view, const CPoint* point, int word) override;
  void OnEvent(int code, void* param) override;

  // Modes: -1 deactivates the active one.
  bool SetMode(int mode, int argument);
  void EnableTerraforming(bool enable);
  bool IsTerraforming();
  void SetCurrentBrush(ILandrikBrush* brush) override;
  ILandrikBrush* CurrentBrush() const override { return m_currentBrush; }
  // The level's terrain, or null.
  IEngineTerrain* GetTerrain();
  void UpdateTerrainNormals();
  void ToggleTerrainPanel(bool show);
  bool IsPanelShown() const { return m_panelShown; }
  // The open panel, or null; the panel sets and clears it.
  CLandrikView* Panel() const { return m_panel; }
  void SetPanel(CLandrikView* panel) { m_panel = panel; }
  // Has an open panel show the current brush's attributes again.
  void RefreshAttributeList() override;
  // Command 3: the open panel writes the picked height into its selected row.
  void ApplyPickedHeight();
  float PickedHeight() const { return m_pickedHeight; }

  // Brushes.
  void InitializeFunctionsAndBrushes();
  bool AddBrushToPredefined(ILandrikBrush* brush);
  CFunctionContainer& Functions() override { return m_functions; }
  CBrushContainer& Brushes() { return m_brushes; }

  // Height-map operations.
  // False when the map keeps its resolution (the user has been told why,
  // unless they declined).
  bool ChangeHeightMapResolution(int target);
  bool SaveHeightMap(const char* fileName);
  void CheckHeightMapWritable();
  void FitTerrainUnderObject();
  const std::list<SDebugLine>& DebugLines() const { return m_debugLines; }

  // State of the terraforming mode.
  CModeTerraforming* TerraformingMode() { return m_terraforming.get(); }
  int TerraformingModeId() const { return m_terraformingId; }
  CModeEditTerrainType* TerrainTypeMode() { return m_terrainType.get(); }
  int TerrainTypeModeId() const { return m_terrainTypeId; }
  // Command 5: the painting dialog, made at the first call, shown.
  void ShowTerrain2DDrawDialog();
  CTerrain2DDrawDlg* PaintingDialog() { return m_paintDialog.get(); }
  std::unique_ptr<CTerrainModification>& Stroke() { return m_stroke; }
  CLandrikUndoManager& Undo() { return m_undo; }
  unsigned& BlobTexture() { return m_blobTexture; }
  Vector3& HoverPoint() { return m_hover; }
  std::string& TerrainMaterial() { return m_terrainMaterial; }
  bool NormalsAutoUpdate() const { return m_normalsAutoUpdate; }
  void SetNormalsAutoUpdate(bool on) { m_normalsAutoUpdate = on; }
  // The capacity the 2D undo takes from the option, at least 1.
  int TwoDUndoCapacity() const { return m_twoDUndoCapacity; }
  int DebugChannel() const { return m_channel; }
  CToolBarReg& ToolBar() { return m_toolBar; }

 private:
  // "Environment"'s height-map file name for the level path (empty: none).
  std::string AskHeightMapName(const std::string& levelPath);
  void AddDebugLine(const Vector3& from, const Vector3& to, const float colour[4]);
  // The tool bar's command id for a resource id.
  unsigned MapCommandId(unsigned resourceId) const;
  void SetTerrainButton(bool on);
  // Ends and drops a stroke, forgets the current brush and the blob.
  void DropStrokeAndBrush();

  int m_channel = -1;
  std::list<SDebugLine> m_debugLines;
  CToolBarReg m_toolBar;
  CMember m_option;
  int m_terraformingId = -1;
  int m_terrainTypeId = -1;
  std::unique_ptr<CModeTerraforming> m_terraforming;
  std::unique_ptr<CModeEditTerrainType> m_terrainType;
  std::unique_ptr<CTerrain2DDrawDlg> m_paintDialog;
  CLandrikUndoManager m_undo;
  CFunctionContainer m_functions;
  CBrushContainer m_brushes;
  std::string m_heightMapName;
  float m_pickedHeight = -1.0f;
  bool m_registered = false;
  bool m_panelShown = false;
  CLandrikView* m_panel = nullptr;
  int m_twoDUndoCapacity = 10;

  ILandrikBrush* m_currentBrush = nullptr;
  std::unique_ptr<CTerrainModification> m_stroke;
  unsigned m_blobTexture = 0;
  Vector3 m_hover{-1, -1, -1};
  std::string m_terrainMaterial;
  bool m_normalsAutoUpdate = false;
};

// The module's one plug-in object.
IPluginImpl& Plugin();

}  // namespace Landrik
