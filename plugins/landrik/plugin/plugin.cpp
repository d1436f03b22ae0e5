/*
 * Implements the terrain plugin object the editor host talks to; one static instance serves as
 * plugin, host link and brush link. Initialize creates the toolbar, registers the plugin and its
 * two editing modes, builds the brush function prototypes, one brush each, and the predefined
 * brushes from a file. Shutdown unregisters and frees strokes, brushes, functions and the painting
 * dialog. Commands arrive as a local command number checked against the plugin's own index, and
 * mouse input is passed on only while a mode of this plugin's type is active. The single option,
 * the 2D undo stack size, is saved and loaded as a keyword. It is kept in the option member and,
 * raised to at least 1, in m_twoDUndoCapacity, after which the terrain-type mode is asked to
 * update its undo stack size.
 */
#include "plugins/landrik/plugin/plugin.h"

#include <climits>
#include <cstring>

#include "platform/mfc/menu.h"
#include "platform/mfc/msgbox.h"
#include "platform/mfc/resources.h"
#include "platform/win32/toolbar.h"
#include "plugins/landrik/brush/brush_files.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/heightmap/stl_action.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/modes/mode_terraforming.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/point_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "plugins/landrik/ui/landrik_view.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg.h"
#include "platform/mfc/menu.h"
#include "platform/win32/shlwapi.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"
#include "shared/plugin/resource_switch.h"

namespace Landrik {
namespace {

// The three accessors below return this same instance under each interface.
IPluginImpl g_plugin;

// The keyword SaveOptions writes and LoadOptions looks for.
const char kOptionKey[] = "Landrik2DDrawUndoMgrStackSize";
const int kDefaultUndoStackSize = 10;
// Each step of the 2D undo keeps a picture of the terrain types.
const int kMaxUndoStackSize = 64;
// A relative path, so it is resolved against the process's current directory.
const char kPresetsFile[] = ".\\PredefinedBrushes.ini";

}  // namespace

IPluginImpl& Plugin() { return g_plugin; }
IHostLink& HostLink() { return g_plugin; }
IBrushLink& BrushLink() { return g_plugin; }

// The default is applied here, so m_twoDUndoCapacity is 10 before any options are loaded.
IPluginImpl::IPluginImpl() : m_option("2D draw undo manager stack size", MEMBER_INT, nullptr, "Landrik", 0) {
  m_option.SetTypeName("int");
  SetDefaultOptions();
}

IPluginImpl::~IPluginImpl() = default;

// --- Options -------------------------------------------------------------------------

void IPluginImpl::GetOptions(std::list<CMember*>* options) {
  // The caller gets a pointer to the plugin's own member, not a copy.
  if (options) options->push_back(&m_option);
}

bool IPluginImpl::SetDefaultOptions() {
  int value = kDefaultUndoStackSize;
  m_option.GetValue().SetFromData(&value);
  m_twoDUndoCapacity = value;
  return true;
}

void IPluginImpl::SaveOptions(fs::file* file) {
  if (!file) return;
  // First writes a declaration line naming the parameter type i, then the value. For example, 10
  // gives "Landrik2DDrawUndoMgrStackSize( 10 )".
  file->Printf("\n!%s( i )\n\n%s( %d )\n", kOptionKey, kOptionKey, m_option.GetValue().GetInt());
}

// An integer value sets the option, any other value 0; a value past the
// limit is taken as the limit. The 2D undo takes at least 1.
void IPluginImpl::LoadOptions(const CTCPARSE_KEYWORD* first) {
  // Every matching keyword is applied in turn, so the last one wins.
  for (const CTCPARSE_KEYWORD* key = first; key; key = key->next) {
    if (!key->IsNamed(kOptionKey)) continue;
    const CTCPARSE_PARAM* param = key->params;
    // Only the first parameter is read.
    int value = param && param->type == CTCPARSE_TYPE_INT ? static_cast<const CTCPARSE_INT*>(param)->value : 0;
    // For example, 100 is logged and becomes 64.
    if (value > kMaxUndoStackSize) {
      Log_Printf("[IPluginImpl::LoadOptions] %s( %d ) is more than %d steps: %d taken\n", kOptionKey, value,
                 kMaxUndoStackSize, kMaxUndoStackSize);
      value = kMaxUndoStackSize;
    }
    m_option.GetValue().SetFromData(&value);
    // The option keeps a value below 1 as loaded, and SaveOptions writes it back so. For example,
    // -3 stays -3 in the option while the capacity is 1.
    m_twoDUndoCapacity = value < 1 ? 1 : value;
    // Before Initialize has made the mode, only the stored capacity changes.
    if (m_terrainType) m_terrainType->SetUndoStackSize();
  }
}

// --- Registration ----------------------------------------------------------------------

void IPluginImpl::RegisterShortcuts() {
  IEditorApp* app = GetApp();
  if (!app) return;
  const std::list<ShortcutDesc> shortcuts = {
      {PLUGIN_TYPE_LANDRIK, 0, "Toggle terrain modification mode", 84, 8}};
  app->RegisterShortcuts(shortcuts);
}

// Toolbar resource ids become command ids built from the plugin's id word and a local command.
// Unknown ids give the bare id word, and 0 stays 0.
unsigned IPluginImpl::MapCommandId(unsigned resourceId) const {
  switch (resourceId) {
    case 0:
      return 0;
    case IDS_TERRAIN:
      return PluginCommandId(GetIdWord(), CMD_TERRAIN_PANEL);
    case ID_SAVE_HEIGHT_MAP:
      return PluginCommandId(GetIdWord(), CMD_SAVE_HEIGHT_MAP);
    case ID_APPLY_PICKED_HEIGHT:
      return PluginCommandId(GetIdWord(), CMD_APPLY_PICKED_HEIGHT);
    case ID_FIT_TERRAIN:
      return PluginCommandId(GetIdWord(), CMD_FIT_TERRAIN);
    case ID_EDIT_BITMAP_ON_TERRAIN:
      return PluginCommandId(GetIdWord(), CMD_EDIT_BITMAP_ON_TERRAIN);
    default:
      return GetIdWord();
  }
}

void IPluginImpl::GetCommandText(int index, int localCommand, char* out) {
  if (!out || index != GetOwnIndex()) return;
  CResourceSwitch guard;
  int id = 0;
  // Only these three commands have a text. The others pass a null text to Plugin_CopyCommandText.
  if (localCommand == CMD_TERRAIN_PANEL) id = IDS_TERRAIN;
  if (localCommand == CMD_SAVE_HEIGHT_MAP) id = ID_SAVE_HEIGHT_MAP;
  if (localCommand == CMD_EDIT_BITMAP_ON_TERRAIN) id = ID_EDIT_BITMAP_ON_TERRAIN;
  const char* text = id ? AfxFindStringResource(id) : nullptr;
  Plugin_CopyCommandText(out, text);
}

void IPluginImpl::Initialize() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  if (!app) return;
  // The toolbar translates its button ids through MapCommandId.
  m_toolBar.CreateInHost(app, IDR_LANDRIK_TOOLBAR, "Terrain", [this](UINT id) { return MapCommandId(id); });
  app->RegisterPlugin(this);
  app->RegisterPlugin2(this);
  // Lets Shutdown unregister only what was registered.
  m_registered = true;
  // The modes are made only once, so a second Initialize registers the same objects again.
  if (!m_terraforming) m_terraforming = std::make_unique<CModeTerraforming>(*this);
  if (!m_terrainType) m_terrainType = std::make_unique<CModeEditTerrainType>(*this);
  if (IEditorModeManager* modes = app->GetModeManager()) {
    // IsTerraforming compares the active mode id against m_terraformingId. Without a mode manager,
    // the ids keep their previous values.
    m_terraformingId = modes->RegisterMode(m_terraforming.get(), PLUGIN_TYPE_LANDRIK);
    m_terrainTypeId = modes->RegisterMode(m_terrainType.get(), PLUGIN_TYPE_LANDRIK);
  }
  // Prototypes and working brushes exist before the predefined brushes are read from the file.
  InitializeFunctionsAndBrushes();
  m_brushes.ExtractPredefinedBrushesFromFile(kPresetsFile);
  SetCurrentBrush(nullptr);
  m_terraforming->ShowBrushDisplay(false);
  if (m_panel) {
    m_panel->UpdateBrushControls();
    m_panel->EnableBrushControls();
  }
  // Render draws the debug lines only while this channel is enabled.
  if (IEngineScene* scene = GetScene()) m_channel = scene->RegisterDebugChannel({"Landrik: debug lines", 1});
  app->RegisterEditorAction(new CLandrikProcessExportTerrainToSTL());
}

// A second start-up begins afresh: prototypes and brushes are made again.
void IPluginImpl::InitializeFunctionsAndBrushes() {
  // m_currentBrush points at a brush in m_brushes, so it is dropped before that list is cleared.
  DropStrokeAndBrush();
  m_brushes.Clear();
  m_functions.Clear();
  struct Prototype {
    ILandrikFunction* function;
    const char* failure;
  } prototypes[] = {
      {new CPointHeightFunction(),
       "[IPluginImpl::InitializeFunctionsAndBrushes] cannot add PointHeight function\n"},
      {new CRelativeHeightFunction(),
       "[IPluginImpl::InitializeFunctionsAndBrushes] cannot add RelativeHeight function\n"},
      {new CBlurFunction(), "[IPluginImpl::InitializeFunctionsAndBrushes] cannot add Blur function\n"},
      {new CSetHeightFunction(), "[IPluginImpl::InitializeFunctionsAndBrushes] cannot add SetHeight function\n"},
      {new CRampFunction(), "[IPluginImpl::InitializeFunctionsAndBrushes] cannot add Ramp function\n"},
      {new CPosterizeFunction(), "[IPluginImpl::InitializeFunctionsAndBrushes] cannot add Posterize function\n"},
  };
  // A prototype the list refuses is deleted here; otherwise the list holds it.
  for (const Prototype& p : prototypes)
    if (!m_functions.AddFunction(p.function)) {
      Log_Printf("%s", p.failure);
      delete p.function;
    }
  for (const Prototype& p : prototypes) {
    if (m_functions.FindFunction(p.function->GetClassName()) != p.function) continue;
    // Each working brush gets its own clone of the prototype. The clone is deleted when no brush
    // was made or the brush did not take it as its function.
    ILandrikFunction* clone = p.function->Clone();
    ILandrikBrush* brush = m_brushes.CreateBrush(clone->GetClassName(), clone, kDefaultBrushBitmap);
    if (!brush)
      Log_Printf("[IPluginImpl::InitializeBrushes] cannot create %s brush\n", clone->GetClassName());
    if (!brush || static_cast<CLandrikBrush*>(brush)->GetFunction() != clone) delete clone;
  }
  // Without a bitmap every stroke would change nothing, unexplained.
  bool shaped = false;
  // Set when any working brush has a bitmap.
  for (ILandrikBrush* brush : m_brushes.Working()) shaped = shaped || brush->GetBitmapImage();
  // The warning appears only when brushes exist but none has a bitmap.
  if (!m_brushes.Working().empty() && !shaped) {
    const std::string text = std::string("The default brush ") + kDefaultBrushBitmap +
                             " cannot be loaded.\nStrokes change nothing until a brush bitmap is chosen.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

bool IPluginImpl::AddBrushToPredefined(ILandrikBrush* brush) {
  if (!brush) {
    Log_Printf("[IPluginImpl::AddBrushToPredefined] no brush\n");
    return false;
  }
  IEditorApp* app = GetApp();
  std::string text;
  if (!app || !app->InputString("Set brush name", "Name :", &text)) return false;
  // The entered name is cut to 255 characters, and an empty one leaves the brush's name as it was.
  if (text.size() > 255) text.resize(255);
  if (!text.empty()) brush->SetName(text.c_str());
  // A preset kept for another data folder keeps its name: the new one is
  // named afresh, and the user told.
  const bool taken = !text.empty() && m_brushes.IsKeptName(text.c_str());
  // The second argument asks for a fresh name when the input was empty or names a kept preset.
  if (!m_brushes.AddPredefined(brush, text.empty() || taken)) return false;
  if (taken) {
    const std::string message = "The brush file keeps a brush named \"" + text +
                                "\" whose bitmap is not in this data folder.\nThe new brush is named \"" +
                                m_brushes.Predefined().back()->GetName() + "\".";
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONINFORMATION);
  }
  return true;
}

void IPluginImpl::Activate(bool on) {
  CResourceSwitch guard;
  // This goes through the toggle, so activating while the panel is shown hides it.
  if (on) OnCommand(GetOwnIndex(), CMD_TERRAIN_PANEL);
}

// Strokes, brushes and prototypes go with the user interface, while the
// editor's image manager and scene can still take back what they hold.
void IPluginImpl::Shutdown() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  // Unregisters only after a successful Initialize.
  if (app && m_registered) {
    app->UnregisterPlugin(this);
    app->UnregisterPlugin2(this);
  }
  m_registered = false;
  DropStrokeAndBrush();
  m_brushes.Clear();
  m_functions.Clear();
  m_undo.Clear();
  m_paintDialog.reset();
  if (m_terrainType) m_terrainType->Reset();
  m_debugLines.clear();
  m_panelShown = false;
  // The toolbar window is destroyed only if it exists.
  if (m_toolBar.GetSafeHwnd()) m_toolBar.DestroyWindow();
}

void IPluginImpl::DropStrokeAndBrush() {
  m_stroke.reset();
  m_currentBrush = nullptr;
  // The mode releases the blob texture, and the stored id is zeroed to match.
  if (m_terraforming) m_terraforming->ReleaseBlobTexture();
  m_blobTexture = 0;
}

int* IPluginImpl::GetID(int* out) {
  // The id word is narrowed to int. A null out is returned unchanged.
  if (out) *out = static_cast<int>(GetIdWord());
  return out;
}

// --- Commands, events, input -------------------------------------------------------------

void IPluginImpl::SetTerrainButton(bool on) {
  if (!m_toolBar.GetSafeHwnd()) return;
  // Both messages set the button's pressed and checked states to the same value.
  const WPARAM id = PluginCommandId(GetIdWord(), CMD_TERRAIN_PANEL);
  m_toolBar.SendMessage(TB_PRESSBUTTON, id, on);
  m_toolBar.SendMessage(TB_CHECKBUTTON, id, on);
}

void IPluginImpl::ToggleTerrainPanel(bool show) {
  IEditorApp* app = GetApp();
  if (!app) return;
  // The broadcast comes before this plugin's own state is set. If the PLUGIN_EVENT_PANEL_SHOWN
  // handler in OnEvent runs for it, it clears the button and m_panelShown, and the two lines after
  // restore them.
  if (show) app->BroadcastEvent(PLUGIN_EVENT_PANEL_SHOWN, GetIdWord(), nullptr);
  SetTerrainButton(show);
  m_panelShown = show;
  if (show)
    app->ShowPluginView(RUNTIME_CLASS(CLandrikView));
  else
    app->HidePluginView();
}

void IPluginImpl::RefreshAttributeList() {
  if (m_panel) m_panel->UpdateAttributes();
}

void IPluginImpl::ApplyPickedHeight() {
  // Uses the height stored by the last OnContextMenu that inserted its item.
  if (m_panel) m_panel->SetSelectedAttributeValue(m_pickedHeight);
}

// The point is the clicked pixel in the view's client area.
bool IPluginImpl::OnContextMenu(CMenu* menu, int view, const CPoint* point, int word) {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  IEngineScene* scene = GetScene();
  // No item is offered unless the panel is shown and a real view, app, scene and menu are present.
  if (!m_panelShown || !m_panel || view == -1 || !app || !scene || !menu) return false;
  RECT rect = {};
  app->GetViewRect(view, &rect);
  IEngineCameraManager* cameras = scene->GetCameras();
  IEngineCamera* camera = cameras ? cameras->GetViewCamera(view) : nullptr;
  Vector3 picked{0, 0, 0};
  // A null point picks at the view's top-left pixel.
  scene->PickPoint(&picked, camera, point ? point->x : 0, point ? point->y : 0, rect.right - rect.left,
                   rect.bottom - rect.top);
  // Nothing hit leaves the origin.
  float height = picked.y;
  // The -1 height marks a miss. A real hit within 0.00001 of the origin also reads as a miss.
  if (picked.IsNear(Vector3{0, 0, 0}, 0.00001f)) height = -1.0f;
  std::string text;
  // The panel decides the item text, and an empty text means no item.
  m_panel->GetSetValueMenuText(text, height);
  if (text.empty()) return false;
  menu->InsertMenu(0, MF_BYPOSITION, static_cast<UINT_PTR>(word + CMD_APPLY_PICKED_HEIGHT), text.c_str());
  // Stored only when the item was inserted, for ApplyPickedHeight.
  m_pickedHeight = height;
  return true;
}

void IPluginImpl::OnCommand(int index, int localCommand) {
  CResourceSwitch guard;
  // Commands addressed to another plugin's index are ignored.
  if (!GetApp() || index != GetOwnIndex()) return;
  switch (localCommand) {
    case CMD_TERRAIN_PANEL:
      ToggleTerrainPanel(!m_panelShown);
      break;
    case CMD_SAVE_HEIGHT_MAP:
      SaveHeightMap(m_heightMapName.c_str());
      break;
    case CMD_APPLY_PICKED_HEIGHT:
      ApplyPickedHeight();
      break;
    case CMD_FIT_TERRAIN:
      FitTerrainUnderObject();
      break;
    case CMD_EDIT_BITMAP_ON_TERRAIN:
      ShowTerrain2DDrawDialog();
      break;
    default:
      break;
  }
}

void IPluginImpl::ShowTerrain2DDrawDialog() {
  IEditorApp* app = GetApp();
  if (!m_terrainType || !app) return;
  // The dialog is made and wired to the terrain-type mode once, and kept until Shutdown. Later
  // calls only show it.
  if (!m_paintDialog) {
    m_paintDialog = std::make_unique<CTerrain2DDrawDlg>();
    m_paintDialog->SetUser(m_terrainType.get());
    m_paintDialog->SetExtentTarget(m_terrainType->ExtentTarget());
    m_paintDialog->FillColorSlots();
    const std::string path = BrushBitmapFile(kDefaultBrushBitmap);
    // The brush bitmap is set only when a file path is found for the default bitmap.
    if (!path.empty()) m_paintDialog->SetBrushBitmap(m_terrainType->GetBrushImage(), path.c_str());
    m_terrainType->SetDialog(m_paintDialog.get());
  }
  m_paintDialog->ShowWindow(SW_SHOW);
}

void IPluginImpl::OnNew() {
  // A new document releases the brush texture and resets the hover point to the origin.
  if (m_terraforming) m_terraforming->ReleaseBlobTexture();
  m_hover = Vector3{0, 0, 0};
}

void IPluginImpl::OnEvent(int code, void*) {
  CResourceSwitch guard;
  if (!GetApp()) return;
  switch (code) {
    case PLUGIN_EVENT_PANEL_SHOWN:
      // A panel shown through this event means this plugin's panel is no longer shown, so its
      // button and flag are cleared.
      SetTerrainButton(false);
      m_panelShown = false;
      break;
    case PLUGIN_EVENT_LEVEL_LOADED:
      // Undo entries belong to the previous level's picture, so they are dropped.
      m_undo.Clear();
      if (m_panel) m_panel->FillResolutionCombo();
      break;
    case PLUGIN_EVENT_HOST_SHUTDOWN:
      DropHostPointers();
      break;
    default:
      break;
  }
}

namespace {

// Returns the manager only while its active mode is of this plugin's type. Mouse handlers forward
// nothing otherwise.
IEditorModeManager* OwnModeManager(IEditorApp* app) {
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  return modes && modes->GetActiveModeType() == PLUGIN_TYPE_LANDRIK ? modes : nullptr;
}

}  // namespace

void IPluginImpl::OnMouseDown(int view, unsigned flags, CPoint point, int, int) {
  if (IEditorModeManager* modes = OwnModeManager(GetApp())) modes->OnMouseDown(view, flags, &point);
}

void IPluginImpl::OnMouseUp(int view, unsigned flags, CPoint point, int, int) {
  if (IEditorModeManager* modes = OwnModeManager(GetApp())) modes->OnMouseUp(view, flags, &point);
}

void IPluginImpl::OnMouseMove(int view, unsigned flags, CPoint point, CPoint last, CPoint movement) {
  if (IEditorModeManager* modes = OwnModeManager(GetApp()))
    modes->OnMouseMove(view, flags, &point, &last, &movement);
}

void IPluginImpl::OnShortcut(int view, int flag, int) {
  IEditorApp* app = GetApp();
  // Only flag 0 is acted on: terraforming is toggled, then the view is made active and everything
  // is redrawn.
  if (!app || flag != 0) return;
  EnableTerraforming(!IsTerraforming());
  app->SetActiveView(view);
  app->UpdateAll();
}

void IPluginImpl::Render() {
  IEngineScene* scene = GetScene();
  IEngineCore* core = GetCore();
  // Lines are kept while the channel is disabled and stay in m_debugLines until Shutdown clears
  // them.
  if (!scene || !core || !scene->IsDebugChannelEnabled(m_channel)) return;
  for (const SDebugLine& line : m_debugLines) core->DrawDebugLine(line.from, line.to, line.colour);
}

void IPluginImpl::AddDebugLine(const Vector3& from, const Vector3& to, const float colour[4]) {
  // The colour is copied into the line, so the caller's array need not outlive the call.
  SDebugLine line{from, to, {colour[0], colour[1], colour[2], colour[3]}};
  m_debugLines.push_back(line);
}

// --- Modes and the current brush ------------------------------------------------------------

bool IPluginImpl::SetMode(int mode, int argument) {
  IEditorApp* app = GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  if (!modes) return false;
  // Mode -1 deactivates, passing the argument on.
  if (mode == -1) return modes->DeactivateMode(argument);
  // Checks run in order: the mode must be available, then the current mode must allow
  // deactivation, and only then is the mode activated.
  if (!modes->IsModeAvailable(mode)) {
    Debug_Printf("[IPluginImpl::SetMode] mode %d not available\n", mode);
    return false;
  }
  if (!modes->CanDeactivateActiveMode()) {
    Debug_Printf("[IPluginImpl::SetMode] current mode cannot be deactivated\n");
    return false;
  }
  return modes->ActivateMode(mode, argument);
}

bool IPluginImpl::IsTerraforming() {
  IEditorApp* app = GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  // An id of -1 means the mode was never registered, so it never counts as active.
  return modes && m_terraformingId != -1 && modes->GetActiveModeId() == m_terraformingId;
}

void IPluginImpl::EnableTerraforming(bool enable) {
  // Asking for the state already in effect only logs.
  if (IsTerraforming() == enable) {
    Debug_Printf("[IPluginImpl::EnableTerraforming] bAlreadyTerraforming == bEnable\n");
    return;
  }
  if (enable)
    SetMode(m_terraformingId, 0);
  else
    SetMode(-1, 0);
}

void IPluginImpl::SetCurrentBrush(ILandrikBrush* brush) {
  // The brush texture is released on every change, and the brush display is shown only when there
  // is a brush.
  m_currentBrush = brush;
  if (m_terraforming) {
    m_terraforming->ReleaseBlobTexture();
    m_terraforming->ShowBrushDisplay(brush != nullptr);
  }
  if (m_panel) {
    m_panel->UpdateBrushControls();
    m_panel->EnableBrushControls();
  }
}

IEngineTerrain* IPluginImpl::GetTerrain() {
  IEngineScene* scene = GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  // Null when the scene, its level or the terrain is missing.
  return level ? level->GetTerrain() : nullptr;
}

void IPluginImpl::UpdateTerrainNormals() {
  IEngineTerrain* terrain = GetTerrain();
  IEditorApp* app = GetApp();
  if (!terrain || !app) return;
  // Normals are recomputed before every view is updated.
  terrain->UpdateNormals();
  app->UpdateAll();
}

}  // namespace Landrik
