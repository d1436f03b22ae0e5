/*
 * Holds the plug-in's single object and its side facing the host: it maps resource ids to command
 * ids, runs the tool bar and view menu, keeps the per-film view settings and the windows it may
 * own, dispatches commands, shortcuts, menus and requests, and manages the per-object film
 * parameter records. Initialize builds the tool bar, registers with the editor, finds the light
 * templates and rewrites the view menu's ids. Shutdown drops the owned windows, unregisters,
 * resets, and destroys the tool bar and menu while the editor is still there. Tool bar, menu and
 * shortcut input arrives as local command numbers and goes on to the playback, actor and window
 * links. Film parameters hang on each object's editor info under the plug-in's type.
 */
#include "plugins/zozur/plugin/plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/film.h"
#include "platform/win32/toolbar.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/dialogs/movies_dialog.h"
#include "plugins/zozur/dialogs/zozur_view.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/scenario_dlg.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/class_registry.h"

namespace Zozur {

namespace {

// The one static instance; each accessor below hands it out as a different interface.
IPluginImpl g_plugin;

// Local command numbers.
enum {
  // Local numbers are added to the base from MapCommandId, and OnCommand accepts only 1 to 63.
  LOCAL_MOVIES = 1,
  LOCAL_ANIMATE_OBJECT = 50,
  LOCAL_CAMERA_FRAME = 51,
  LOCAL_TO_VIRTUAL = 52,
  LOCAL_TO_NORMAL = 53,
  LOCAL_ATTACH_MOVIE = 60,
  LOCAL_DETACH_MOVIE = 61,
  LOCAL_LINK_OBJECT = 62,
  LOCAL_ATTACH_TO = 63,
};

struct CommandEntry {
  unsigned resourceId;
  int local;
};

// Links each resource id to its local number. MapCommandId searches by resource id, GetCommandText
// by local number.
const CommandEntry kCommands[] = {
    {ID_ZOZUR_MOVIES, LOCAL_MOVIES},           {ID_ZOZUR_ANIMATE_OBJECT, LOCAL_ANIMATE_OBJECT},
    {ID_ZOZUR_CAMERA_FRAME, LOCAL_CAMERA_FRAME}, {ID_ZOZUR_TO_VIRTUAL, LOCAL_TO_VIRTUAL},
    {ID_ZOZUR_TO_NORMAL, LOCAL_TO_NORMAL},     {ID_ZOZUR_ATTACH_MOVIE, LOCAL_ATTACH_MOVIE},
    {ID_ZOZUR_DETACH_MOVIE, LOCAL_DETACH_MOVIE}, {ID_ZOZUR_LINK_OBJECT, LOCAL_LINK_OBJECT},
    {ID_ZOZUR_ATTACH_TO, LOCAL_ATTACH_TO},
};

// Template class names are fixed 256-byte fields.
bool FieldEquals(const char (&field)[256], const char* text) {
  // The compare is bounded by the field's size, so a field with no terminator is never read past
  // its 256 bytes.
  return std::strncmp(field, text, sizeof field) == 0;
}

}  // namespace

IPluginImpl& Plugin() { return g_plugin; }
IHostLink& HostLink() { return g_plugin; }
IFilmLink& FilmLink() { return g_plugin; }
ITrackLink& TrackLink() { return g_plugin; }
IFilmParamsLink& FilmParamsLink() { return g_plugin; }
IWindowsLink& WindowsLink() { return g_plugin; }

// The panel and page start on the plug-in's own links. The time cursor is set here because
// InitFilmViewSettings leaves it alone.
IPluginImpl::IPluginImpl() {
  m_panel = &ViewPanelLink();
  m_moviesPage = &MoviesPageLink();
  for (int i = 0; i < ZOZUR_FILM_COUNT; ++i) {
    m_viewSettings[i].timeCursor = 0.0f;
    InitFilmViewSettings(i);
  }
}

IPluginImpl::~IPluginImpl() {
  // The links are gone with their owners by now; only the own lists go.
  m_attachedViews.clear();
  // Only the plug-in's own containers are emptied here.
  m_levelParams.Clear();
  m_cameraRecords.clear();
  // The menu went with Shutdown; the layer's menu table may be gone now.
  m_viewMenu.Detach();
}

void IPluginImpl::SetPanelLink(IPanelLink* link) { m_panel = link ? link : &ViewPanelLink(); }

void IPluginImpl::SetMoviesPageLink(IMoviesPageLink* link) { m_moviesPage = link ? link : &MoviesPageLink(); }

// The base is 0x4000 plus bits 8 to 13 of the id word. With id word 0x1234 the base is 0x5200, and
// the Attach movie resource maps to 0x5200+60 = 0x523C. Resource id 0 stays 0, and an unlisted id
// maps to the bare base.
unsigned IPluginImpl::MapCommandId(unsigned resourceId) const {
  if (resourceId == 0) return 0;
  const unsigned base = 0x4000u | (GetIdWord() & 0x3F00u);
  for (const CommandEntry& entry : kCommands)
    if (entry.resourceId == resourceId) return base + static_cast<unsigned>(entry.local);
  return base;
}

// --- View settings ------------------------------------------------------------------

void IPluginImpl::InitFilmViewSettings(int index) {
  // Out-of-range indexes are ignored. The mask is set to all bits, and the time cursor is kept.
  if (index < 0 || index >= ZOZUR_FILM_COUNT) return;
  FilmViewSettings& s = m_viewSettings[index];
  s.mask = 0xFFFFFFFFu;
  s.axisBegin = 0.0f;
  s.axisEnd = 10.0f;
  s.visibleBegin = 0.0f;
  s.visibleEnd = 10.0f;
  s.nameColumnWidth = 150;
  s.rowHeight = 20;
  s.ticStep = 1.0f;
  s.bigTicEvery = 5;
  s.labelEvery = 4;
}

// Each mask bit of the source picks one group to copy, and the stored mask itself is never
// changed. For example, mask 3 copies only the axis and visible ranges.
void IPluginImpl::SetFilmViewSettings(int index, const FilmViewSettings* source) {
  if (index < 0 || index >= ZOZUR_FILM_COUNT || !source) return;
  FilmViewSettings& s = m_viewSettings[index];
  const uint32_t mask = source->mask;
  if (mask & 1) {
    s.axisBegin = source->axisBegin;
    s.axisEnd = source->axisEnd;
  }
  if (mask & 2) {
    s.visibleBegin = source->visibleBegin;
    s.visibleEnd = source->visibleEnd;
  }
  if (mask & 4) s.nameColumnWidth = source->nameColumnWidth;
  if (mask & 8) s.rowHeight = source->rowHeight;
  if (mask & 16) s.ticStep = source->ticStep;
  if (mask & 32) s.bigTicEvery = source->bigTicEvery;
  if (mask & 64) s.labelEvery = source->labelEvery;
  if (mask & 128) s.timeCursor = source->timeCursor;
}

// --- Tool bar, panel, mode ----------------------------------------------------------

void IPluginImpl::SetToolbarButtonChecked(int local, bool on) {
  // Does nothing while the tool bar window does not exist. Both the pressed and checked states are
  // set, so the button looks held either way.
  if (!m_toolBar.GetSafeHwnd()) return;
  const WPARAM id = PluginCommandId(GetIdWord(), local);
  m_toolBar.SendMessage(TB_PRESSBUTTON, id, on);
  m_toolBar.SendMessage(TB_CHECKBUTTON, id, on);
}

void IPluginImpl::EnableToolbarButtons(int first, int last, bool enable) {
  if (!m_toolBar.GetSafeHwnd()) return;
  for (int local = first; local <= last; ++local) {
    const WPARAM id = PluginCommandId(GetIdWord(), local);
    m_toolBar.SendMessage(TB_ENABLEBUTTON, id, enable);
    // A disabled button is also shown indeterminate, and an enabled one is cleared of it.
    m_toolBar.SendMessage(TB_INDETERMINATE, id, !enable);
  }
}

void IPluginImpl::ShowPanel(bool show) {
  IEditorApp* app = GetApp();
  if (!app) return;
  SetToolbarButtonChecked(LOCAL_MOVIES, show);
  // Hiding only unchecks the button and hides the view. Showing first tells other plug-ins the
  // panel is coming.
  if (!show) return app->HidePluginView();
  app->BroadcastEvent(PLUGIN_EVENT_PANEL_SHOWN, GetIdWord(), nullptr);
  if (m_panel && GetApp()) GetApp()->ShowPluginView(m_panel->ViewClass());
}

void IPluginImpl::SetAnimateObject(bool on) {
  m_animateObject = on;
  SetToolbarButtonChecked(LOCAL_ANIMATE_OBJECT, on);
  if (m_scenario && m_scenario->IsEnabled()) m_scenario->CheckAnimateButton(on);
}

// Any track enables Camera frame, but only a camera track is drawn as a path and moves the camera
// helpers.
void IPluginImpl::SelectTrack(CFilmTrack* track) {
  m_selectedTrack = track;
  CFilmTrack* camera = track && track->trackClass == FILMTRACK_CAMERA ? track : nullptr;
  m_visualizator.SetRenderTrack(camera);
  if (HostReady()) m_cameraHelpers.UpdateObjects(camera, m_filmTime);
  EnableToolbarButtons(LOCAL_CAMERA_FRAME, LOCAL_CAMERA_FRAME, track != nullptr);
}

IEngineObject* IPluginImpl::FindObjectByTrack(CFilmTrack* track) {
  if (!track || track->trackClass == FILMTRACK_LEVEL || track->trackClass == FILMTRACK_CAMERA) return nullptr;
  if (track->trackClass == FILMTRACK_OBJECT) return track->object;
  // Any class other than level, camera and object is looked up as a light helper through the
  // actors link, and a null answer is logged.
  IEngineObject* helper = m_actors ? m_actors->LightHelperObject(track) : nullptr;
  if (!helper) Console_Printf("[IPluginImpl::FindObjectByTrack()] fatal error - invalid track\n");
  return helper;
}

// --- IPlugin ------------------------------------------------------------------------

bool IPluginImpl::CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) {
  // Without a host or a list, deleting is allowed. Without a level it is refused. Otherwise the
  // actors link decides and fills in the reasons.
  if (!HostReady() || !objects) return true;
  if (!GetScene()->GetLevel()) return false;
  return !m_actors || m_actors->CanDeleteObjects(objects, reasons);
}

// The host hands the object whose data goes, also after its shut-down event.
void IPluginImpl::DeleteObjectParams(IEngineObject* object) {
  if (!object) return;
  IEngineObjectInfo* info = object->GetEditorInfo();
  if (!info) return;
  // The pointer is cleared after the delete, so a later GetZozurParams finds nothing and a repeat
  // call deletes null.
  delete static_cast<CPluginZozurParams*>(info->GetPluginData(PLUGIN_TYPE_ZOZUR));
  info->SetPluginData(PLUGIN_TYPE_ZOZUR, nullptr);
}

void IPluginImpl::RegisterShortcuts() {
  IEditorApp* app = GetApp();
  if (!app) return;
  // Registers a single shortcut entry, answered by OnShortcut with flag 0.
  app->RegisterShortcuts({ShortcutDesc{PLUGIN_TYPE_ZOZUR, 0, "Start / stop playing movie", 13, 8}});
}

void IPluginImpl::GetCommandText(int index, int localCommand, char* out) {
  if (!out || index != GetOwnIndex()) return;
  const char* text = nullptr;
  // Only Movies and locals 50 to 53 have text, read from the module's strings under the resource
  // switch. Other commands copy a null text.
  if (localCommand == LOCAL_MOVIES || (localCommand >= LOCAL_ANIMATE_OBJECT && localCommand <= LOCAL_TO_NORMAL)) {
    CResourceSwitch guard;
    for (const CommandEntry& entry : kCommands)
      if (entry.local == localCommand) text = AfxFindStringResource(static_cast<int>(entry.resourceId));
  }
  Plugin_CopyCommandText(out, text);
}

void IPluginImpl::Initialize() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  if (!app) return;
  // The tool bar's buttons get command ids through MapCommandId, the same numbering OnCommand
  // decodes.
  m_toolBar.CreateInHost(app, IDR_ZOZUR_TOOLBAR, "Zozur", [this](UINT id) { return MapCommandId(id); });
  app->RegisterPlugin(this);
  app->RegisterPlugin2(this);
  m_registered = true;
  m_glLightTemplate = nullptr;
  m_dynLightTemplate = nullptr;
  // Templates are matched by exact class name; if several match, the last one wins.
  for (const SObjectTemplate& entry : app->GetObjectTemplates()) {
    if (FieldEquals(entry.className, "GLLightEditorObject")) m_glLightTemplate = &entry;
    if (FieldEquals(entry.className, "ZozurDynLightEditorObject")) m_dynLightTemplate = &entry;
  }
  m_viewMenu.DestroyMenu();
  // If the menu does not load, the tool bar and registration stay but the menu items do not exist.
  if (!m_viewMenu.LoadMenu(IDR_ZOZUR_VIEW_MENU)) return;
  if (CMenu* popup = ZozurPopup())
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
      const std::string text = popup->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
      popup->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, MapCommandId(popup->GetMenuItemID(i)),
                        text.c_str());
    }
}

void IPluginImpl::Activate(bool on) {
  CResourceSwitch guard;
  // Activating works like the Movies command, so the panel toggles.
  if (on) OnCommand(GetOwnIndex(), LOCAL_MOVIES);
}

void IPluginImpl::SetKeyAttributesLink(IKeyAttributesLink* link) {
  // The owned window is deleted only when another link replaces it; passing the same window keeps
  // it.
  if (m_ownKeyAttributes && link != m_ownKeyAttributes) {
    delete m_ownKeyAttributes;
    m_ownKeyAttributes = nullptr;
  }
  m_keyAttributes = link;
}

void IPluginImpl::SetScenarioLink(IScenarioLink* link) {
  if (m_ownScenario && link != m_ownScenario) {
    CScenarioDlg* own = m_ownScenario;
    m_ownScenario = nullptr;
    // The link is cleared before the delete, so calls made during the window's destruction find no
    // scenario.
    m_scenario = nullptr;  // nothing reaches the window while it goes
    CResourceSwitch guard;
    delete own;
  }
  m_scenario = link;
}

void IPluginImpl::SetScenarioDlg(CScenarioDlg* dialog) {
  // Any previous owned dialog is destroyed first, then the new one is marked as owned. Passing the
  // current owned dialog keeps it alive.
  SetScenarioLink(dialog);
  m_ownScenario = dialog;
}

IKeyAttributesLink* IPluginImpl::GetKeyAttributesDlg() {
  if (!m_keyAttributes) {
    CResourceSwitch guard;
    // The first call builds the plug-in's own window under its module resources. Later calls
    // return whatever link is set.
    m_ownKeyAttributes = new CFilmKeyAttributesDlg();
    m_keyAttributes = m_ownKeyAttributes;
  }
  return m_keyAttributes;
}

void IPluginImpl::Shutdown() {
  CResourceSwitch guard;
  // The owned windows go first, while the editor still exists. Unregistering is skipped when
  // Initialize never got that far.
  SetKeyAttributesLink(nullptr);
  SetScenarioLink(nullptr);
  IEditorApp* app = GetApp();
  if (!app) return;
  if (m_registered) {
    app->UnregisterPlugin(this);
    app->UnregisterPlugin2(this);
    m_registered = false;
  }
  Reset();
  m_cameraHelpers.ForgetTemplates();
  if (m_toolBar.GetSafeHwnd()) m_toolBar.DestroyWindow();
  m_viewMenu.DestroyMenu();
}

void IPluginImpl::OnCommand(int index, int localCommand) {
  CResourceSwitch guard;
  // Only this plug-in's index and locals 1 to 63 are handled, and only while the host is ready.
  if (index != GetOwnIndex() || localCommand < 1 || localCommand >= 64 || !HostReady()) return;
  switch (localCommand) {
    case LOCAL_MOVIES:
      // Toggles: the panel hides if its view is live and shows otherwise.
      ShowPanel(!(m_panel && m_panel->IsViewLive()));
      break;
    case LOCAL_ANIMATE_OBJECT:
      // Without a current film the mode is forced off instead of toggled.
      SetAnimateObject(m_currentFilm ? !m_animateObject : false);
      break;
    case LOCAL_CAMERA_FRAME:
      CreateCameraFrame(GetSelectedTrack(), m_filmTime, GetApp()->GetActiveView());
      break;
    case LOCAL_TO_VIRTUAL:
      if (m_actors) m_actors->ConvertToVirtual(GetCore()->GetSelection());
      break;
    case LOCAL_TO_NORMAL:
      if (m_actors) m_actors->ConvertToNormal(GetCore()->GetSelection());
      break;
    case LOCAL_ATTACH_MOVIE:
      AttachMovie(GetApp()->GetActiveView());
      break;
    case LOCAL_DETACH_MOVIE:
      DetachMovie(GetApp()->GetActiveView());
      break;
    case LOCAL_LINK_OBJECT:
      // Acts on the object recorded by the last OnContextMenu.
      if (m_keyAttributes) m_keyAttributes->LinkObject(m_pickedObject);
      break;
    case LOCAL_ATTACH_TO:
      // Only while the timeline's attach dialog is shown does the picked object become the parent.
      if (m_pickedObject && m_pickedObject->IsKindOf(0x4001) && HasTimeline() && m_scenario->IsAttachDialogVisible())
        m_scenario->SetParentObject(m_pickedObject);
      break;
    default:
      break;
  }
}

int* IPluginImpl::GetID(int* out) {
  // Writes the id word as an int and returns the same pointer, which may be null.
  if (out) *out = static_cast<int>(GetIdWord());
  return out;
}

void IPluginImpl::OnShortcut(int, int flag, int) {
  CResourceSwitch guard;
  if (flag != 0 || !m_currentFilm || !HostReady()) return;
  // PlayMovie pumps messages until the play ends, so a second press arrives while playing and
  // stops it.
  if (m_playing)
    StopMovie();
  else
    PlayMovie(m_filmTime);
}

void IPluginImpl::Render() {
  CResourceSwitch guard;
  if (!HostReady()) return;
  m_visualizator.Render();
  m_cameraHelpers.Render();
}

// The popup is the loaded menu's first submenu. It is null before Initialize and after Shutdown.
CMenu* IPluginImpl::ZozurPopup() { return m_viewMenu.GetSafeHmenu() ? m_viewMenu.GetSubMenu(0) : nullptr; }

bool IPluginImpl::IsHelper(IEngineObject* object) {
  CClassRegistry* classes = GetApp() ? GetApp()->GetClassRegistry() : nullptr;
  // The object must not be null; without an editor or class registry the answer is false.
  return classes && classes->IsDerivedFrom(object->GetClassName(), "HelperEditorObject");
}

bool IPluginImpl::OnContextMenu(CMenu* menu, int, const CPoint*, int word) {
  CResourceSwitch guard;
  if (!HostReady()) return false;
  IEngineObject* picked = word ? GetApp()->FindObjectById(word) : nullptr;
  // Recorded for the later Link object and Attach to commands; word 0 records null.
  m_pickedObject = picked;
  CMenu* popup = ZozurPopup();
  bool inserted = false;
  if (menu && popup && m_keyAttributes) {
    std::string text;
    if (m_keyAttributes->GetLinkMenuText(picked, &text))
      inserted |= menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, popup->GetMenuItemID(0), text.c_str()) != FALSE;
  }
  if (menu && popup && picked && m_scenario && picked->IsKindOf(0x4001) && HasTimeline() &&
      m_scenario->IsAttachDialogVisible()) {
    IEngineObject* actor = m_scenario->AttachDialogObject();
    const char* className = picked->GetClassName();
    const std::string name = className ? className : "";
    // Helpers are offered only when they are virtual objects, and gizmos never are.
    const bool offered = !IsHelper(picked) || name == "VirtualObjEditorObject";
    if (offered && m_actors && m_actors->CanAttach(m_currentFilm, picked, actor) && name != "GizmoEditorObject") {
      char text[PLUGIN_COMMAND_TEXT_SIZE];
      std::snprintf(text, sizeof text, "Attach to %s(%d)", picked->GetName(), picked->GetId());
      // This item is also inserted at position 0, so it lands above the link item. The result is
      // true if either item went in.
      inserted |= menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, popup->GetMenuItemID(1), text) != FALSE;
    }
  }
  return inserted;
}

bool IPluginImpl::AddViewMenuItems(CMenu* menu) {
  CResourceSwitch guard;
  if (!HostReady() || !menu) return false;
  const int view = GetApp()->GetActiveView();
  CMenu* popup = ZozurPopup();
  if (view < 0 || !popup) return false;
  menu->AppendMenu(MF_SEPARATOR);
  // Popup items from index 2 on are appended after a separator; items 0 and 1 belong to the
  // context menu.
  for (int i = 2; i < popup->GetMenuItemCount(); ++i)
    menu->AppendMenu(MF_STRING, popup->GetMenuItemID(i),
                     popup->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION).c_str());
  // Detach is greyed out for a view that is not attached.
  if (!IsViewAttached(view))
    menu->EnableMenuItem(PluginCommandId(GetIdWord(), LOCAL_DETACH_MOVIE), MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  return true;
}

void IPluginImpl::OnRequest(int code, int, void* in, void* out) {
  if (!HostReady()) return;
  switch (code) {
    case PLUGIN_REQUEST_ZOZUR_9:
      // Answers false when no view is given.
      if (out) *static_cast<bool*>(out) = in ? IsViewAttached(*static_cast<int*>(in)) : false;
      break;
    case PLUGIN_REQUEST_ZOZUR_8:
      if (in) DetachMovie(*static_cast<int*>(in));
      break;
    case PLUGIN_REQUEST_ZOZUR_10:
      if (in) ObjectsMoved(static_cast<CPooledList*>(in));
      break;
    default:
      break;
  }
}

// --- Per-object film parameters ---------------------------------------------------

CPluginZozurParams* IPluginImpl::GetZozurParams(IEngineObject* object) {
  IEngineObjectInfo* info = object ? object->GetEditorInfo() : nullptr;
  return info ? static_cast<CPluginZozurParams*>(info->GetPluginData(PLUGIN_TYPE_ZOZUR)) : nullptr;
}

CPluginZozurParams* IPluginImpl::CreateZozurParams(IEngineObject* object) {
  IEngineObjectInfo* info = object ? object->GetEditorInfo() : nullptr;
  if (!info) return nullptr;
  // The host never deletes plug-in data: a record already attached goes here.
  delete static_cast<CPluginZozurParams*>(info->GetPluginData(PLUGIN_TYPE_ZOZUR));
  auto* record = new CPluginZozurParams;
  info->SetPluginData(PLUGIN_TYPE_ZOZUR, record);
  return record;
}

void IPluginImpl::AddZozurParamsRecord(const CPluginZozurParams& record) {
  // Duplicates are checked only by the first entry's film and object names. An empty record is
  // always added, as a copy.
  if (!record.Entries().empty()) {
    const ZozurParamsEntry& first = record.Entries().front();
    for (const CPluginZozurParams& held : m_cameraRecords)
      if (held.Holds(first.filmName, first.objectName)) return;
  }
  m_cameraRecords.push_back(record);
}

CPluginZozurParams* IPluginImpl::FindZozurParamsRecord(const std::string& filmName, const std::string& objectName) {
  // Returns a pointer into the list; std::list keeps element addresses across later push_back
  // calls.
  for (CPluginZozurParams& record : m_cameraRecords)
    if (record.Holds(filmName, objectName)) return &record;
  return nullptr;
}

void IPluginImpl::DeleteMovieParams(IEngineFilm* film) {
  if (!film) {
    Log_Printf("[IPluginImpl::DeleteMovieParams] Film doesn't exist\n");
    return;
  }
  // The name is copied first and used to remove only the first entry for this film from the
  // level's params, every camera record and each object track's actor. Missing objects or params
  // are logged and skipped.
  const std::string name = film->name;
  m_levelParams.RemoveFirstOfFilm(name);
  for (CPluginZozurParams& record : m_cameraRecords) record.RemoveFirstOfFilm(name);
  for (CFilmTrack* track : film->tracks) {
    if (!track || track->trackClass != FILMTRACK_OBJECT) continue;
    if (!track->object) {
      Log_Printf("[IPluginImpl::DeleteMovieParams] Object not found for film %s\n", name.c_str());
      continue;
    }
    CPluginZozurParams* params = GetZozurParams(track->object);
    if (!params) {
      Log_Printf("[IPluginImpl::DeleteMovieParams] Params not found for object %s\n", track->object->GetName());
      continue;
    }
    params->RemoveFirstOfFilm(name);
  }
}

}  // namespace Zozur
