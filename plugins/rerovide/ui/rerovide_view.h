// The plug-in's panel: a form view on form 2201 that the editor makes from
// its run-time class. One panel lives at a time. It shows the type grid,
// the current tool's brush, the tool choice and presets, the engine's
// vegetation switches, and starts the lighting, the automatic tool, the
// statistics, the objects script and the billboard generator.
#pragma once

#include <string>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "plugins/rerovide/ui/objects_list_ctrl.h"
#include "shared/controls/bitmap_preview_button.h"

namespace Rerovide {

class CRerovideBrush;
class IRerovideTool;

enum {
  IDD_REROVIDE_VIEW = 2201,
  IDC_OBJECTS_LIST = 2203,
  IDC_BUTTON_NEW_TREE = 2204,
  IDC_BUTTON_DELETE = 2205,
  IDC_BUTTON_LIST_PROPERTIES = 2207,
  IDC_BUTTON_BITMAP = 2208,
  IDC_EDIT_EXTENTS = 2209,
  IDC_SLIDER_EXTENTS = 2210,
  IDC_EDIT_POWER = 2211,
  IDC_SLIDER_POWER = 2212,
  IDC_LIST_TOOLS = 2221,
  IDC_BUTTON_ADD_TO_PREDEFINED = 2222,
  IDC_BUTTON_EXPORT = 2223,
  IDC_CHECK_ADD = 2224,
  IDC_CHECK_REMOVE = 2225,
  IDC_CHECK_ADD_SINGLE = 2226,
  IDC_BUTTON_NEW_GRASS = 2227,
  IDC_BUTTON_CALCULATE_LIGHTING = 2231,
  IDC_BUTTON_UPDATE_TO_TERRAIN = 2232,
  IDC_BUTTON_REMOVE_PREDEFINED = 2243,
  IDC_BUTTON_IMPORT = 2244,
  IDC_CHECK_SORT_TREES = 2245,
  IDC_CHECK_SORT_GRASS = 2247,
  IDC_EDIT_LOD = 2248,
  IDC_BUTTON_LOD_APPLY = 2249,
  IDC_EDIT_GENERATOR_PATH = 2250,
  IDC_BUTTON_GENERATOR_PATH = 2251,
  IDC_BUTTON_GENERATE = 2252,
  IDC_BUTTON_TOOL_PROPERTIES = 2257,
  IDC_CHECK_ALLOW_OVERWRITE = 2260,
  IDC_EDIT_MASK = 2261,
  IDC_BUTTON_MASK = 2262,
  IDC_CHECK_MASK = 2263,
  IDC_BUTTON_AUTO_TOOL = 2268,
  IDC_BUTTON_STATISTICS = 2271,
  IDC_SLIDER_HARDNESS = 2272,
  IDC_EDIT_HARDNESS = 2273,
  // The grid's context menu and its one command.
  IDR_OBJECT_MENU = 2246,
  ID_OBJECT_CLONE = 32798,
};

// The brush bitmap button: a click lets the user choose another bitmap.
class CRerovideBitmapButton : public CBitmapPreviewButton {
 public:
  CRerovideBitmapButton() : CBitmapPreviewButton(Style{"CRerovideBitmapButton"}) {}
  // The brush shown (not owned); its bitmap and image are asked again at
  // every drawing; the cached preview is dropped.
  void SetBrush(CRerovideBrush* brush);
  CRerovideBrush* GetBrush() const { return m_brush; }
  void OnLButtonDown(UINT flags, CPoint point);

 protected:
  const CRawImage* CurrentImage() const override;

 private:
  CRerovideBrush* m_brush = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CRerovideView : public CFormView {
  DECLARE_DYNCREATE(CRerovideView)

 public:
  CRerovideView();
  ~CRerovideView() override;
  CRerovideView(const CRerovideView&) = delete;
  CRerovideView& operator=(const CRerovideView&) = delete;

  // The panel while it exists, else null.
  static CRerovideView* Live() { return s_live; }

  void DoDataExchange(CDataExchange* exchange) override;
  void OnInitialUpdate() override;
  // Refreshes the grid and the tool and brush controls from the plug-in.
  void UpdateControls();
  // Ticks the tool's box (standard tools only) and selects its preset entry.
  void ShowCurrentTool(IRerovideTool* tool);
  // Refreshes the controls of the engine's switches and the plug-in's flags.
  void UpdateMiscControls();
  void ShowBrush(CRerovideBrush* brush);
  void EnableBrushControls(bool enable);
  void UpdateExtentsSlider();
  void FillPredefinedTools();
  void StartTool(const char* className);
  // A second click on the tool being used stops it.
  void ToolClicked(const char* className);
  void StopTool();

  // Handlers.
  void OnBnClickedNewTree();
  void OnBnClickedNewGrass();
  void OnBnClickedButtonDelete();
  void OnGridClick(NMHDR* header, LRESULT* result);
  void OnGridDblClick(NMHDR* header, LRESULT* result);
  void OnGridItemChanged(NMHDR* header, LRESULT* result);
  void OnGridRightClick(NMHDR* header, LRESULT* result);
  void OnClone();
  void OnBnClickedListProperties();
  void OnEnChangeEditExtents();
  void OnEnChangeEditPower();
  void OnEnChangeEditHardness();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnBnClickedButtonMask();
  void OnBnClickedCheckMask();
  void OnBnClickedAdd();
  void OnBnClickedAddSingle();
  void OnBnClickedRemove();
  void OnBnClickedAllowOverwrite();
  void OnBnClickedAutoTool();
  void OnLbnSelchangeTools();
  void OnBnClickedToolProperties();
  void OnBnClickedAddToPredefined();
  void OnBnClickedRemovePredefined();
  void OnBnClickedButtonImport();
  void OnBnClickedButtonExport();
  void OnBnClickedCalculateLighting();
  void OnBnClickedUpdateToTerrain();
  void OnBnClickedStatistics();
  void OnBnClickedButtonSortTrees();
  void OnBnClickedButtonSortGrass();
  void OnBnClickedLodApply();
  void OnBnClickedGeneratorPath();
  void OnBnClickedButtonGenerate();

  // Controls and values, for the tests.
  CRerovideObjectsListCtrl& Grid() { return m_grid; }
  CSliderCtrl& ExtentsSlider() { return m_extentsSlider; }
  CSliderCtrl& PowerSlider() { return m_powerSlider; }
  CSliderCtrl& HardnessSlider() { return m_hardnessSlider; }
  CListBox& ToolsList() { return m_tools; }
  CRerovideBitmapButton& BitmapButton() { return m_bitmap; }
  float Extents() const { return m_extents; }
  float Power() const { return m_power; }
  float Hardness() const { return m_hardness; }
  float LodFactor() const { return m_lodFactor; }
  const std::string& GeneratorPathText() const { return m_generatorPath; }
  int ContextRow() const { return m_contextRow; }

 private:
  // The terrain's width (x of its size), 0 without a terrain.
  float TerrainWidth();
  CRerovideBrush* CurrentBrush();
  // Planting starts when the planting mode is not the active one.
  void EnterPlanting();

  static CRerovideView* s_live;

  CRerovideObjectsListCtrl m_grid;
  float m_extents = 0;
  float m_power = 0;
  CSliderCtrl m_extentsSlider;
  CSliderCtrl m_powerSlider;
  CRerovideBitmapButton m_bitmap;
  CListBox m_tools;
  int m_sortTrees = 0;
  int m_sortGrass = 0;
  float m_lodFactor = 0;
  std::string m_generatorPath;
  std::string m_maskTitle;
  int m_mask = 0;
  float m_hardness = 0;
  CSliderCtrl m_hardnessSlider;
  unsigned char m_initialised = 0;
  unsigned char m_gridReady = 0;
  int m_contextRow = -1;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Rerovide
