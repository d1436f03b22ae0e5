#include "plugins/rerovide/ui/rerovide_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>

#include "platform/host/engine.h"
#include "platform/host/vegetation.h"
#include "platform/mfc/data_exchange.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/msgbox.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/generator/billboard_generator.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_brush.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "plugins/rerovide/ui/generation_attributes_dlg.h"
#include "plugins/rerovide/ui/statistics_dlg.h"
#include "shared/controls/slider_step.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"
#include "shared/math/float_to_int.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

// The extents slider spans a quarter of the terrain's width in 32000 steps.
const int kExtentsSteps = 32000;
const float kExtentsScale = 7.8125e-6f;
const float kNoTerrainQuarter = 17500.0f;

const char kAddTool[] = "RerovideToolAdd";
const char kAddSingleTool[] = "RerovideToolAddSingle";
const char kRemoveTool[] = "RerovideToolRemove";

const int kBrushControls[] = {IDC_BUTTON_BITMAP,   IDC_EDIT_EXTENTS,   IDC_SLIDER_EXTENTS,
                              IDC_EDIT_POWER,      IDC_SLIDER_POWER,   IDC_EDIT_HARDNESS,
                              IDC_SLIDER_HARDNESS, IDC_EDIT_MASK,      IDC_BUTTON_MASK,
                              IDC_CHECK_MASK};

float Clamp(float value, float low, float high) { return !(value >= low) ? low : (value > high ? high : value); }

// trunc(value) inside the slider's range; not-a-number gives the low end.
int SliderPosition(const CSliderCtrl& slider, float value) {
  const int low = slider.GetRangeMin(), high = slider.GetRangeMax();
  return ClampedInt(value, low, high, low);
}

}  // namespace

CRerovideView* CRerovideView::s_live = nullptr;

IMPLEMENT_DYNCREATE(CRerovideView, CFormView)

BEGIN_MESSAGE_MAP(CRerovideBitmapButton, CBitmapPreviewButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CRerovideView, CFormView)
ON_BN_CLICKED(IDC_BUTTON_NEW_TREE, OnBnClickedNewTree)
ON_BN_CLICKED(IDC_BUTTON_NEW_GRASS, OnBnClickedNewGrass)
ON_BN_CLICKED(IDC_BUTTON_DELETE, OnBnClickedButtonDelete)
ON_NOTIFY(NM_CLICK, IDC_OBJECTS_LIST, OnGridClick)
ON_NOTIFY(NM_DBLCLK, IDC_OBJECTS_LIST, OnGridDblClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_OBJECTS_LIST, OnGridItemChanged)
ON_NOTIFY(NM_RCLICK, IDC_OBJECTS_LIST, OnGridRightClick)
ON_COMMAND(ID_OBJECT_CLONE, OnClone)
ON_BN_CLICKED(IDC_BUTTON_LIST_PROPERTIES, OnBnClickedListProperties)
ON_EN_CHANGE(IDC_EDIT_EXTENTS, OnEnChangeEditExtents)
ON_EN_CHANGE(IDC_EDIT_POWER, OnEnChangeEditPower)
ON_EN_CHANGE(IDC_EDIT_HARDNESS, OnEnChangeEditHardness)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_BUTTON_MASK, OnBnClickedButtonMask)
ON_BN_CLICKED(IDC_CHECK_MASK, OnBnClickedCheckMask)
ON_BN_CLICKED(IDC_CHECK_ADD, OnBnClickedAdd)
ON_BN_CLICKED(IDC_CHECK_ADD_SINGLE, OnBnClickedAddSingle)
ON_BN_CLICKED(IDC_CHECK_REMOVE, OnBnClickedRemove)
ON_BN_CLICKED(IDC_CHECK_ALLOW_OVERWRITE, OnBnClickedAllowOverwrite)
ON_BN_CLICKED(IDC_BUTTON_AUTO_TOOL, OnBnClickedAutoTool)
ON_LBN_SELCHANGE(IDC_LIST_TOOLS, OnLbnSelchangeTools)
ON_BN_CLICKED(IDC_BUTTON_TOOL_PROPERTIES, OnBnClickedToolProperties)
ON_BN_CLICKED(IDC_BUTTON_ADD_TO_PREDEFINED, OnBnClickedAddToPredefined)
ON_BN_CLICKED(IDC_BUTTON_REMOVE_PREDEFINED, OnBnClickedRemovePredefined)
ON_BN_CLICKED(IDC_BUTTON_IMPORT, OnBnClickedButtonImport)
ON_BN_CLICKED(IDC_BUTTON_EXPORT, OnBnClickedButtonExport)
ON_BN_CLICKED(IDC_BUTTON_CALCULATE_LIGHTING, OnBnClickedCalculateLighting)
ON_BN_CLICKED(IDC_BUTTON_UPDATE_TO_TERRAIN, OnBnClickedUpdateToTerrain)
ON_BN_CLICKED(IDC_BUTTON_STATISTICS, OnBnClickedStatistics)
ON_BN_CLICKED(IDC_CHECK_SORT_TREES, OnBnClickedButtonSortTrees)
ON_BN_CLICKED(IDC_CHECK_SORT_GRASS, OnBnClickedButtonSortGrass)
ON_BN_CLICKED(IDC_BUTTON_LOD_APPLY, OnBnClickedLodApply)
ON_BN_CLICKED(IDC_BUTTON_GENERATOR_PATH, OnBnClickedGeneratorPath)
ON_BN_CLICKED(IDC_BUTTON_GENERATE, OnBnClickedButtonGenerate)
END_MESSAGE_MAP()

// --- The brush bitmap button ------------------------------------------------------

void CRerovideBitmapButton::SetBrush(CRerovideBrush* brush) {
  m_brush = brush;
  SourceChanged();
}

const CRawImage* CRerovideBitmapButton::CurrentImage() const {
  IRerovideBitmap* bitmap = m_brush ? m_brush->GetBitmap() : nullptr;
  return bitmap ? bitmap->GetImage() : nullptr;
}

void CRerovideBitmapButton::OnLButtonDown(UINT, CPoint) {
  Default();
  // A brush without a bitmap (one that did not load) gets one chosen too.
  if (!m_brush) return;
  const char* current = m_brush->GetBitmap() ? m_brush->GetBitmap()->GetFileName() : "";
  CTaviskFileDialog dialog(TRUE, nullptr, current, OFN_FILEMUSTEXIST,
                           "Bitmap files (*.jpg;*.png;*.dat;*.mip)|*.jpg;*.png;*.dat;*.mip||", this);
  if (dialog.DoModal() != IDOK) return;
  m_brush->LoadBitmap(dialog.GetRelativePathName().c_str());
  // The preview is built again from the new image at the next paint.
  SetBrush(m_brush);
  Invalidate();
}

// --- The panel ----------------------------------------------------------------------

CRerovideView::CRerovideView() : CFormView(IDD_REROVIDE_VIEW) { s_live = this; }

CRerovideView::~CRerovideView() {
  if (s_live == this) s_live = nullptr;
}

void CRerovideView::DoDataExchange(CDataExchange* exchange) {
  CFormView::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_OBJECTS_LIST, m_grid);
  DDX_Text(exchange, IDC_EDIT_EXTENTS, m_extents);
  DDX_Text(exchange, IDC_EDIT_POWER, m_power);
  DDX_Control(exchange, IDC_SLIDER_EXTENTS, m_extentsSlider);
  DDX_Control(exchange, IDC_SLIDER_POWER, m_powerSlider);
  DDX_Control(exchange, IDC_BUTTON_BITMAP, m_bitmap);
  DDX_Control(exchange, IDC_LIST_TOOLS, m_tools);
  DDX_Check(exchange, IDC_CHECK_SORT_TREES, m_sortTrees);
  DDX_Check(exchange, IDC_CHECK_SORT_GRASS, m_sortGrass);
  DDX_Text(exchange, IDC_EDIT_LOD, m_lodFactor);
  DDX_Text(exchange, IDC_EDIT_GENERATOR_PATH, m_generatorPath);
  DDX_Text(exchange, IDC_EDIT_MASK, m_maskTitle);
  DDX_Check(exchange, IDC_CHECK_MASK, m_mask);
  DDX_Text(exchange, IDC_EDIT_HARDNESS, m_hardness);
  DDX_Control(exchange, IDC_SLIDER_HARDNESS, m_hardnessSlider);
}

void CRerovideView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  if (m_initialised) return;
  m_initialised = 1;
  IPluginImpl& plugin = Plugin();
  m_grid.BuildColumns(plugin.GenerationAttributes());
  // The presets of an earlier panel are listed again.
  FillPredefinedTools();
  UpdateControls();
  UpdateMiscControls();
  m_powerSlider.SetRange(0, 100, TRUE);
  m_extentsSlider.SetRange(0, kExtentsSteps, TRUE);
  m_hardnessSlider.SetRange(0, 100, TRUE);
  m_powerSlider.SetPos(0);
  m_extentsSlider.SetPos(0);
  m_hardnessSlider.SetPos(0);
  m_generatorPath = plugin.GeneratorPath();
  if (IEngineTreeManager* trees = plugin.TreeManager()) m_lodFactor = trees->lodFactor;
  UpdateData(FALSE);
}

float CRerovideView::TerrainWidth() {
  IEngineTerrain* terrain = Plugin().Terrain();
  if (!terrain) return 0.0f;
  Vector3 size{0, 0, 0};
  terrain->GetSize(&size);
  return size.x;
}

CRerovideBrush* CRerovideView::CurrentBrush() {
  IRerovideTool* tool = Plugin().GetCurrentTool();
  return tool ? tool->GetBrush() : nullptr;
}

void CRerovideView::EnterPlanting() {
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  if (modes && modes->GetActiveModeId() != plugin.PlantingModeId()) plugin.SetMode(plugin.PlantingModeId(), 0);
}

void CRerovideView::UpdateControls() {
  if (!GetSafeHwnd()) return;
  IRerovideTool* tool = Plugin().GetCurrentTool();
  m_gridReady = 0;
  m_grid.FillList(tool);
  m_gridReady = 1;
  ShowCurrentTool(tool);
  ShowBrush(tool ? tool->GetBrush() : nullptr);
}

void CRerovideView::ShowCurrentTool(IRerovideTool* tool) {
  if (!GetSafeHwnd()) return;
  const char* name = tool ? tool->GetName() : nullptr;
  const struct {
    int id;
    const char* tool;
  } boxes[] = {{IDC_CHECK_ADD, kAddTool}, {IDC_CHECK_ADD_SINGLE, kAddSingleTool}, {IDC_CHECK_REMOVE, kRemoveTool}};
  for (const auto& box : boxes)
    if (CWnd* button = GetDlgItem(box.id))
      button->SendMessage(BM_SETCHECK, name && std::strcmp(name, box.tool) == 0 ? BST_CHECKED : BST_UNCHECKED);
  int entry = -1;
  for (int i = 0; tool && i < m_tools.GetCount(); ++i)
    if (m_tools.GetItemDataPtr(i) == tool) entry = i;
  m_tools.SetCurSel(entry);
}

void CRerovideView::UpdateMiscControls() {
  if (!GetSafeHwnd()) return;
  IPluginImpl& plugin = Plugin();
  UpdateData(TRUE);
  if (IEngineTreeManager* trees = plugin.TreeManager()) {
    m_sortTrees = trees->sortTrees == 1 ? 1 : 0;
    m_lodFactor = trees->lodFactor;
  }
  if (IEngineGrassManager* grass = plugin.GrassManager()) m_sortGrass = grass->sortGrass == 1 ? 1 : 0;
  if (CWnd* box = GetDlgItem(IDC_CHECK_ALLOW_OVERWRITE))
    box->SendMessage(BM_SETCHECK, plugin.allowOverwrite ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
}

void CRerovideView::ShowBrush(CRerovideBrush* brush) {
  if (!GetSafeHwnd()) return;
  if (brush) {
    m_extents = brush->GetExtents();
    m_power = brush->GetPower();
    m_hardness = brush->GetHardness();
    brush->GetMaskTitle(&m_maskTitle);
    m_mask = brush->IsMaskEnabled() ? 1 : 0;
  } else {
    m_extents = m_power = m_hardness = 0.0f;
    m_maskTitle.clear();
    m_mask = 0;
  }
  m_bitmap.SetBrush(brush);
  m_bitmap.Invalidate();
  UpdateData(FALSE);
  m_powerSlider.SetPos(SliderPosition(m_powerSlider, m_power * 100.0f));
  m_hardnessSlider.SetPos(SliderPosition(m_hardnessSlider, m_hardness * 100.0f));
  UpdateExtentsSlider();
  EnableBrushControls(brush != nullptr);
}

void CRerovideView::EnableBrushControls(bool enable) {
  for (int id : kBrushControls)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

void CRerovideView::UpdateExtentsSlider() {
  const float width = TerrainWidth();
  // A missing, empty or broken terrain takes the stand-in quarter width.
  const float quarter = width != 0.0f && std::isfinite(width) ? width * 0.25f : kNoTerrainQuarter;
  m_extentsSlider.SetPos(SliderPosition(m_extentsSlider, m_extents / quarter * kExtentsSteps));
}

void CRerovideView::FillPredefinedTools() {
  m_tools.SetRedraw(FALSE);
  m_tools.ResetContent();
  for (IRerovideTool* tool : Plugin().PredefinedTools()) {
    char text[512];
    std::snprintf(text, sizeof text, "%s%s", tool->GetLabel(), tool->GetName());
    const int entry = m_tools.AddString(text);
    if (entry >= 0) m_tools.SetItemDataPtr(entry, tool);
  }
  m_tools.SetRedraw(TRUE);
}

// --- Tools ----------------------------------------------------------------------------

void CRerovideView::StartTool(const char* className) {
  if (!className) {
    Console_Printf("[CRerovideView::StartTool] null ptr passed to function\n");
    return;
  }
  IPluginImpl& plugin = Plugin();
  IRerovideTool* found = nullptr;
  for (IRerovideTool* tool : plugin.StandardTools())
    if (std::strcmp(tool->GetName(), className) == 0) found = tool;
  if (!found) {
    Console_Printf("[CRerovideView::StartTool] cannot find tool %s\n", className);
    return;
  }
  plugin.SetCurrentTool(found);
  UpdateControls();
  EnterPlanting();
}

void CRerovideView::ToolClicked(const char* className) {
  if (!className) {
    Console_Printf("[CRerovideView::ToolClicked] null ptr passed to function\n");
    return;
  }
  IPluginImpl& plugin = Plugin();
  IRerovideTool* tool = plugin.GetCurrentTool();
  IEditorApp* app = plugin.GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  const bool planting = modes && modes->GetActiveModeId() == plugin.PlantingModeId();
  if (tool && std::strcmp(tool->GetName(), className) == 0 && planting)
    StopTool();
  else
    StartTool(className);
}

void CRerovideView::StopTool() {
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  if (modes && modes->GetActiveModeId() == plugin.PlantingModeId()) plugin.SetMode(-1, 0);
  plugin.SetCurrentTool(nullptr);
  UpdateControls();
  if (app) app->UpdateAll();
}

void CRerovideView::OnBnClickedAdd() { ToolClicked(kAddTool); }
void CRerovideView::OnBnClickedAddSingle() { ToolClicked(kAddSingleTool); }
void CRerovideView::OnBnClickedRemove() { ToolClicked(kRemoveTool); }

void CRerovideView::OnBnClickedAllowOverwrite() {
  IPluginImpl& plugin = Plugin();
  plugin.allowOverwrite = plugin.allowOverwrite ? 0 : 1;
}

void CRerovideView::OnBnClickedAutoTool() {
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  if (!app) return;
  SAutoToolParams params{0, 2.0f, plugin.GetCurrentTool()};
  app->RunEditorAction("Rerovide automatic tool", nullptr, &params);
}

void CRerovideView::OnLbnSelchangeTools() {
  const int entry = m_tools.GetCurSel();
  if (entry < 0) return;
  void* data = m_tools.GetItemDataPtr(entry);
  if (!data || data == reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR))) return;
  Plugin().SetCurrentTool(static_cast<IRerovideTool*>(data));
  UpdateControls();
  EnterPlanting();
}

void CRerovideView::OnBnClickedToolProperties() {
  IPluginImpl& plugin = Plugin();
  plugin.SetPropertiesTool(plugin.GetCurrentTool(), true);
}

void CRerovideView::OnBnClickedAddToPredefined() {
  IPluginImpl& plugin = Plugin();
  if (plugin.AskToolName(plugin.GetCurrentTool())) FillPredefinedTools();
}

void CRerovideView::OnBnClickedRemovePredefined() {
  const int entry = m_tools.GetCurSel();
  if (entry < 0) return;
  auto* tool = static_cast<IRerovideTool*>(m_tools.GetItemDataPtr(entry));
  if (!Plugin().RemovePredefinedTool(tool)) return;
  FillPredefinedTools();
  UpdateControls();
}

// --- Brush values --------------------------------------------------------------------

void CRerovideView::OnEnChangeEditExtents() {
  const float width = TerrainWidth();
  if (!Plugin().Terrain() || !CurrentBrush() || !UpdateData(TRUE)) return;
  m_extents = Clamp(m_extents, 0.0f, width * 0.25f);
  UpdateData(FALSE);
  UpdateExtentsSlider();
}

void CRerovideView::OnEnChangeEditPower() {
  if (!CurrentBrush() || !UpdateData(TRUE)) return;
  m_power = Clamp(m_power, 0.0f, 1.0f);
  UpdateData(FALSE);
  m_powerSlider.SetPos(SliderPosition(m_powerSlider, m_power * 100.0f));
}

void CRerovideView::OnEnChangeEditHardness() {
  if (!CurrentBrush() || !UpdateData(TRUE)) return;
  m_hardness = Clamp(m_hardness, 0.0f, 1.0f);
  UpdateData(FALSE);
  m_hardnessSlider.SetPos(SliderPosition(m_hardnessSlider, m_hardness * 100.0f));
}

void CRerovideView::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  UpdateData(TRUE);
  CRerovideBrush* brush = CurrentBrush();
  if (!brush) {
    Console_Printf("[CRerovideView::OnHScroll] no active tool or brush\n");
    return;
  }
  CWnd* control = reinterpret_cast<CWnd*>(bar);
  if (!control) return;
  CSliderCtrl* slider = nullptr;
  for (CSliderCtrl* s : {&m_extentsSlider, &m_powerSlider, &m_hardnessSlider})
    if (s->m_hWnd == control->m_hWnd) slider = s;
  if (!slider) return;
  const int p = SliderStepPosition(*slider, code, position);
  slider->SetPos(p);
  CFormView::OnHScroll(code, position, bar);
  if (slider == &m_extentsSlider) {
    const float width = TerrainWidth();
    m_extents = (p == 0 || !std::isfinite(width)) ? 0.0f : static_cast<float>(p) * width * kExtentsScale;
    brush->SetExtents(m_extents);
    if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
  } else if (slider == &m_powerSlider) {
    m_power = static_cast<float>(p) * 0.01f;
    brush->SetPower(m_power);
  } else {
    m_hardness = static_cast<float>(p) * 0.01f;
    brush->SetHardness(m_hardness);
  }
  UpdateData(FALSE);
}

void CRerovideView::OnBnClickedButtonMask() {
  CRerovideBrush* brush = CurrentBrush();
  if (!brush) return;
  CTaviskFileDialog dialog(TRUE, nullptr, brush->GetMaskName(), OFN_FILEMUSTEXIST,
                           "Bitmap files (*.dds;*.jpg;*.png;*.dat;*.mip)|*.dds;*.jpg;*.png;*.dat;*.mip||", this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetRelativePathName();
  brush->LoadMaskBitmap(path.c_str());
  // A mask that did not load is not put in force as if it had.
  const bool loaded = brush->MaskImage() != nullptr;
  brush->GetMaskTitle(&m_maskTitle);
  brush->SetMaskEnabled(loaded);
  m_mask = loaded ? 1 : 0;
  UpdateData(FALSE);
  if (!loaded) {
    char message[512];
    std::snprintf(message, sizeof message, "Cannot load mask bitmap: %s", path.c_str());
    AfxMessageBox(message, MB_ICONEXCLAMATION);
  }
}

void CRerovideView::OnBnClickedCheckMask() {
  CRerovideBrush* brush = CurrentBrush();
  if (!brush) return;
  UpdateData(TRUE);
  brush->SetMaskEnabled(m_mask != 0);
}

// --- Types ----------------------------------------------------------------------------

void CRerovideView::OnBnClickedNewTree() { Plugin().AddVegetationType(true); }
void CRerovideView::OnBnClickedNewGrass() { Plugin().AddVegetationType(false); }

void CRerovideView::OnBnClickedButtonDelete() {
  std::list<IRerovideObject*> doomed;
  for (int row = m_grid.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_grid.GetNextItem(row, LVNI_SELECTED))
    if (IRerovideObject* type = m_grid.GetItemType(row)) doomed.push_back(type);
  if (doomed.empty()) return;
  char question[512];
  std::snprintf(question, sizeof question,
                "Object %s and all trees / grass of the same type will be deleted. Do You want to continue?",
                doomed.front()->GetName());
  if (AfxMessageBox(question, MB_YESNO) != IDYES) return;
  IPluginImpl& plugin = Plugin();
  plugin.DeleteVegetationTypes(nullptr, &doomed);
  if (IEditorApp* app = plugin.GetApp()) app->UpdateAll();
}

void CRerovideView::OnGridClick(NMHDR*, LRESULT* result) {
  *result = 0;
  const int row = m_grid.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) Plugin().SetPropertiesObject(m_grid.GetItemType(row), false);
}

void CRerovideView::OnGridDblClick(NMHDR*, LRESULT* result) {
  *result = 0;
  const int row = m_grid.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) Plugin().SetPropertiesObject(m_grid.GetItemType(row), true);
}

void CRerovideView::OnGridItemChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  IRerovideTool* tool = Plugin().GetCurrentTool();
  if (m_gridReady && tool) m_grid.SyncToolTypes(tool);
}

void CRerovideView::OnGridRightClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  m_contextRow = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  if (m_contextRow == -1) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_OBJECT_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CRerovideView::OnClone() {
  if (IRerovideObject* type = m_grid.GetItemType(m_contextRow)) Plugin().CloneVegetationType(type);
}

void CRerovideView::OnBnClickedListProperties() {
  IPluginImpl& plugin = Plugin();
  std::vector<GenerationAttribute>& attributes = plugin.GenerationAttributes();
  if (attributes.empty()) return;
  CGenerationAttributesDlg dialog(&attributes, this);
  if (dialog.DoModal() != IDOK) return;
  m_gridReady = 0;
  m_grid.BuildColumns(attributes);
  m_grid.FillList(plugin.GetCurrentTool());
  m_gridReady = 1;
}

// --- Scripts, jobs and the engine's switches -------------------------------------------

void CRerovideView::OnBnClickedButtonImport() {
  CTaviskFileDialog dialog(TRUE, "fscr", nullptr, OFN_FILEMUSTEXIST, "Rerovide script files (*.fscr)|*.fscr||",
                           this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetRelativePathName();
  if (Plugin().LoadObjectsScript(path.c_str())) return;
  char message[1024];
  std::snprintf(message, sizeof message, "Failed to import tools from file: %s\n", path.c_str());
  AfxMessageBox(message);
}

void CRerovideView::OnBnClickedButtonExport() {
  CTaviskFileDialog dialog(FALSE, "fscr", nullptr, OFN_OVERWRITEPROMPT, "Rerovide script files (*.fscr)|*.fscr||",
                           this);
  if (dialog.DoModal() != IDOK) return;
  // The full path: joined to the data path it stays what the user chose.
  const std::string path = dialog.GetPathName();
  if (Plugin().SaveObjectsScript(path.c_str())) return;
  char message[1024];
  std::snprintf(message, sizeof message, "Failed to export tools to file: %s\n", path.c_str());
  AfxMessageBox(message);
}

void CRerovideView::OnBnClickedCalculateLighting() {
  IEditorApp* app = Plugin().GetApp();
  if (!app) return;
  uint8_t autoStart = 0;
  app->RunEditorAction("Calculate plants lighting", nullptr, &autoStart);
  app->UpdateAll();
}

void CRerovideView::OnBnClickedButtonGenerate() {
  // The path box is read again before each run.
  GenerateBillboards([this] {
    UpdateData(TRUE);
    return m_generatorPath;
  });
}

void CRerovideView::OnBnClickedUpdateToTerrain() {
  IPluginImpl& plugin = Plugin();
  IEngineTerrain* terrain = plugin.Terrain();
  if (!terrain) return;
  if (IEngineGrassManager* grass = plugin.GrassManager()) grass->FitToTerrain(terrain);
  if (IEngineTreeManager* trees = plugin.TreeManager()) trees->FitToTerrain(terrain);
  if (IEditorApp* app = plugin.GetApp()) app->UpdateAll();
}

void CRerovideView::OnBnClickedStatistics() {
  CRerovideStatisticsDlg dialog(this);
  dialog.DoModal();
}

void CRerovideView::OnBnClickedButtonSortTrees() {
  UpdateData(TRUE);
  IEngineTreeManager* trees = Plugin().TreeManager();
  if (!trees) return;
  if (m_sortTrees &&
      AfxMessageBox("Warning\nAll meshes used as trees should have same material used for all transparent faces",
                    MB_OKCANCEL) == IDCANCEL) {
    m_sortTrees = 0;
    UpdateData(FALSE);
    return;
  }
  trees->sortTrees = m_sortTrees ? 1 : 0;
}

void CRerovideView::OnBnClickedButtonSortGrass() {
  UpdateData(TRUE);
  IPluginImpl& plugin = Plugin();
  IEngineGrassManager* grass = plugin.GrassManager();
  if (!grass) return;
  if (m_sortGrass) {
    const char* first = nullptr;
    for (IRerovideObject* type : plugin.Types()) {
      if (type->IsTree()) continue;
      const CMember* member = type->FindMember("material");
      const char* material = member && member->GetValue().GetString() ? member->GetValue().GetString() : "";
      if (!first) {
        first = material;
      } else if (std::strcmp(first, material) != 0) {
        AfxMessageBox("Error\nAll types of grass must have the same material to use this option!");
        m_sortGrass = 0;
        UpdateData(FALSE);
        return;
      }
    }
  }
  grass->sortGrass = m_sortGrass ? 1 : 0;
  if (IEditorApp* app = plugin.GetApp()) app->UpdateAll();
}

void CRerovideView::OnBnClickedLodApply() {
  if (!UpdateData(TRUE)) return;
  if (IEngineTreeManager* trees = Plugin().TreeManager()) trees->lodFactor = m_lodFactor;
}

void CRerovideView::OnBnClickedGeneratorPath() {
  CTaviskFileDialog dialog(TRUE, ".exe", nullptr, OFN_HIDEREADONLY,
                           "Executable files (*.exe)|*.exe|All files (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  m_generatorPath = dialog.GetRelativePathName();
  Plugin().SetGeneratorPath(m_generatorPath);
  UpdateData(FALSE);
}

}  // namespace Rerovide
