// The plug-in's resource table: command texts, the tool bar and the view
// menu.
#include "plugins/zozur/plugin/resources.h"

#include "platform/win32/menu.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/filter_tracks_dlg.h"
#include "plugins/zozur/dialogs/adjust_time_dlg.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/dialogs/keys_filter_dlg.h"
#include "plugins/zozur/dialogs/movies_dialog.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"
#include "plugins/zozur/dialogs/zozur_view.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/timeline/scenario_dlg.h"

namespace Zozur {

namespace {

// Texts for command and message IDs; the two "Cannot find film." entries have distinct IDs, so
// each ID keeps its own entry even when the text repeats.
const AFX_STRING_RESOURCE kStrings[] = {
    {ID_ZOZUR_MOVIES, "Movies"},
    {ID_ZOZUR_ANIMATE_OBJECT, "Animate object"},
    {ID_ZOZUR_CAMERA_FRAME, "Create camera frame"},
    {ID_ZOZUR_TO_VIRTUAL, "Convert to virtual object"},
    {ID_ZOZUR_TO_NORMAL, "Convert to normal object"},
    // The film dialogs' messages.
    {IDS_ZOZUR_FRAME_OUT_OF_RANGE, "Frame is not in film range, insert proper value."},
    {IDS_ZOZUR_NO_FILM_FRAME, "Cannot find film."},
    {IDS_ZOZUR_NO_FILM, "Cannot find film."},
    {IDS_ZOZUR_CAMERA_NAME_TAKEN, "A camera with this name already exists."},
    {IDS_ZOZUR_CAMERA_NAME_EMPTY, "A camera needs a name."},
    // The scenario dialog's tool bar.
    {ID_SCENARIO_PLAY, "Play movie"},
    {ID_SCENARIO_STOP, "Stop movie"},
    {ID_SCENARIO_VALIDATE, "Validate movie"},
    {ID_ZOZUR_ATTACH_MOVIE, "Attach movie"},
    {ID_SCENARIO_TO_BEGIN, "Move to begin of the movie"},
    {ID_SCENARIO_TO_END, "Move to end of the movie"},
    {ID_SCENARIO_UNDO, "Undo"},
    {ID_SCENARIO_REDO, "Redo"},
    {ID_SCENARIO_FRAME_BACK, "Frame back"},
    {ID_SCENARIO_FRAME_FORWARD, "Frame forward"},
    {ID_SCENARIO_KEY_BACK, "Key frame back"},
    {ID_SCENARIO_KEY_FORWARD, "Key frame forward"},
    {ID_SCENARIO_DESELECT_KEYS, "Deselect keys"},
    {ID_SCENARIO_SELECT_KEY, "Select key"},
};

// Main tool bar layout: six entries, one of them 0, which holds no command and stands between the
// first three buttons and the last two; ID_ZOZUR_TO_NORMAL appears here but not on the scenario
// bar.
const int kToolBarButtons[] = {ID_ZOZUR_MOVIES, ID_ZOZUR_ANIMATE_OBJECT, ID_ZOZUR_CAMERA_FRAME, 0,
                               ID_ZOZUR_TO_VIRTUAL, ID_ZOZUR_TO_NORMAL};

// Scenario tool bar: twenty-three entries, six of them 0, leaving seventeen commands; several
// ID_ZOZUR commands from the main bar are reused, so each such ID serves both bars.
const int kScenarioButtons[] = {ID_SCENARIO_UNDO,
                                ID_SCENARIO_REDO,
                                0,
                                ID_SCENARIO_TO_BEGIN,
                                ID_SCENARIO_FRAME_BACK,
                                ID_SCENARIO_KEY_BACK,
                                0,
                                ID_SCENARIO_KEY_FORWARD,
                                0,
                                ID_SCENARIO_FRAME_FORWARD,
                                ID_SCENARIO_TO_END,
                                0,
                                ID_SCENARIO_PLAY,
                                ID_SCENARIO_STOP,
                                0,
                                ID_SCENARIO_VALIDATE,
                                ID_ZOZUR_ANIMATE_OBJECT,
                                ID_ZOZUR_CAMERA_FRAME,
                                ID_ZOZUR_TO_VIRTUAL,
                                ID_SCENARIO_DESELECT_KEYS,
                                ID_SCENARIO_SELECT_KEY,
                                0,
                                ID_ZOZUR_ATTACH_MOVIE};

// Each bar's entry count is taken with AfxCountOf, so adding or removing a button or a 0 needs no
// count edit; the 16 and 15 are identical for both bars.
const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_ZOZUR_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)},
    {IDR_SCENARIO_TOOLBAR, 16, 15, kScenarioButtons, AfxCountOf(kScenarioButtons)},
};

// Plain items pass nullptr and 0 for the sub-item array and count; only MF_POPUP entries fill
// those fields.
const AFX_MENU_ITEM kZozurItems[] = {
    {MF_STRING, ID_ZOZUR_LINK_OBJECT, "SET_OBJECT_MUST_B_1ST", nullptr, 0},
    {MF_STRING, ID_ZOZUR_ATTACH_TO, "Attach to MUST_B_2ND", nullptr, 0},
    {MF_STRING, ID_ZOZUR_ATTACH_MOVIE, "Attach movie", nullptr, 0},
    {MF_STRING, ID_ZOZUR_DETACH_MOVIE, "Detach movie", nullptr, 0},
};

// The view menu holds a single popup that wraps the four Zozur items.
const AFX_MENU_ITEM kViewMenuItems[] = {
    {MF_POPUP, 0, "Zozur", kZozurItems, AfxCountOf(kZozurItems)},
};

// Separator rows use ID 0 and a null text; ID_TL_ADJUST_TIME also appears in the track menu, so
// both menus raise the same command.
const AFX_MENU_ITEM kMainCtrlItems[] = {
    {MF_STRING, ID_TL_VALIDATE, "Validate movie", nullptr, 0},
    {MF_STRING, ID_TL_PLAY, "Play movie", nullptr, 0},
    {MF_STRING, ID_TL_MOVIE_FRAME, "Set movie frame", nullptr, 0},
    {MF_STRING, ID_TL_STOP, "Stop movie", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, ID_TL_ADD_ACTORS, "Add actors", nullptr, 0},
    {MF_STRING, ID_TL_ADD_GL_LIGHT, "Add GL light", nullptr, 0},
    {MF_STRING, ID_TL_ADD_DYN_LIGHT, "Add dyn light", nullptr, 0},
    {MF_STRING, ID_TL_ADD_CAMERA, "Add camera", nullptr, 0},
    {MF_STRING, ID_TL_REMOVE_ACTORS, "Remove actors", nullptr, 0},
    {MF_STRING, ID_TL_FILTER_ACTORS, "Filter actors", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, ID_TL_SETTINGS, "Settings", nullptr, 0},
    {MF_STRING, ID_TL_ADJUST_TIME, "Adjust time", nullptr, 0},
};

// Track context menu; ID_TL_ADJUST_TIME is shared with the main menu above.
const AFX_MENU_ITEM kTrackCtrlItems[] = {
    {MF_STRING, ID_TL_ADD_KEY, "Add Key", nullptr, 0},
    {MF_STRING, ID_TL_ADJUST_TIME, "Adjust time", nullptr, 0},
    {MF_STRING, ID_TL_PASTE_KEY, "Paste key", nullptr, 0},
    {MF_STRING, ID_TL_ADD_CAMERA_TRACK, "Add camera track", nullptr, 0},
    {MF_STRING, ID_TL_FILTER_KEYS, "Filter keys", nullptr, 0},
    {MF_STRING, ID_TL_ATTACH, "Attach to object", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, ID_TL_HIDE_TRACK, "Hide track", nullptr, 0},
    {MF_STRING, ID_TL_REMOVE_ACTOR, "Remove actor", nullptr, 0},
    {MF_STRING, ID_TL_REMOVE_TRACK, "Remove track", nullptr, 0},
    {MF_STRING, ID_TL_CAMERA_PARAMETERS, "Camera parameters", nullptr, 0},
    {MF_STRING, ID_TL_TRACK_PARAMETERS, "Track parameters", nullptr, 0},
    {MF_STRING, ID_TL_CHANGE_ACTOR, "Change actor", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, ID_TL_IMPORT, "Import", nullptr, 0},
    {MF_STRING, ID_TL_EXPORT, "Export", nullptr, 0},
};

// Key context menu; Remove key sits below a separator, apart from the other key items.
const AFX_MENU_ITEM kTrackKeyItems[] = {
    {MF_STRING, ID_TL_COPY_ATTRIBUTES, "Copy attributes", nullptr, 0},
    {MF_STRING, ID_TL_PASTE_ATTRIBUTES, "Paste attributes", nullptr, 0},
    {MF_STRING, ID_TL_SET_POSITION, "Set position", nullptr, 0},
    {MF_STRING, ID_TL_SET_DURATION, "Set duration", nullptr, 0},
    {MF_STRING, ID_TL_CALC_DURATION, "Calc key duration", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, ID_TL_REMOVE_KEY, "Remove key", nullptr, 0},
};

// The five methods take consecutive IDs from ID_TL_IN_SMOOTH, so the offset identifies the method:
// ID_TL_IN_SMOOTH + 2 is Slowdown, offset 2; Inverse has its own ID outside that run.
const AFX_MENU_ITEM kInMethodItems[] = {
    {MF_STRING, ID_TL_IN_SMOOTH, "Smooth", nullptr, 0},     {MF_STRING, ID_TL_IN_SMOOTH + 1, "Linear", nullptr, 0},
    {MF_STRING, ID_TL_IN_SMOOTH + 2, "Slowdown", nullptr, 0}, {MF_STRING, ID_TL_IN_SMOOTH + 3, "Speedup", nullptr, 0},
    {MF_STRING, ID_TL_IN_SMOOTH + 4, "User", nullptr, 0},     {MF_STRING, ID_TL_IN_INVERSE, "Inverse", nullptr, 0},
};

// Mirrors the in-method list on ID_TL_OUT_SMOOTH with the same offsets, so entries in both lists
// must stay in the same order.
const AFX_MENU_ITEM kOutMethodItems[] = {
    {MF_STRING, ID_TL_OUT_SMOOTH, "Smooth", nullptr, 0},     {MF_STRING, ID_TL_OUT_SMOOTH + 1, "Linear", nullptr, 0},
    {MF_STRING, ID_TL_OUT_SMOOTH + 2, "Slowdown", nullptr, 0}, {MF_STRING, ID_TL_OUT_SMOOTH + 3, "Speedup", nullptr, 0},
    {MF_STRING, ID_TL_OUT_SMOOTH + 4, "User", nullptr, 0},     {MF_STRING, ID_TL_OUT_INVERSE, "Inverse", nullptr, 0},
};

// The Bezier key menu is two popups, each pointing at one of the method lists above.
const AFX_MENU_ITEM kBezierKeyItems[] = {
    {MF_POPUP, 0, "In method", kInMethodItems, AfxCountOf(kInMethodItems)},
    {MF_POPUP, 0, "Out method", kOutMethodItems, AfxCountOf(kOutMethodItems)},
};

// Each context menu is wrapped in a one-item popup, so its resource's top level is that popup
// rather than the commands.
const AFX_MENU_ITEM kMainCtrlMenu[] = {{MF_POPUP, 0, "MainCtrl", kMainCtrlItems, AfxCountOf(kMainCtrlItems)}};
const AFX_MENU_ITEM kTrackCtrlMenu[] = {{MF_POPUP, 0, "TrackCtrl", kTrackCtrlItems, AfxCountOf(kTrackCtrlItems)}};
const AFX_MENU_ITEM kTrackKeyMenu[] = {{MF_POPUP, 0, "TrackKey", kTrackKeyItems, AfxCountOf(kTrackKeyItems)}};
const AFX_MENU_ITEM kBezierKeyMenu[] = {{MF_POPUP, 0, "BezierKey", kBezierKeyItems, AfxCountOf(kBezierKeyItems)}};

// Binds each menu resource ID to its top-level item array and count.
const AFX_MENU_RESOURCE kMenus[] = {
    {IDR_ZOZUR_VIEW_MENU, kViewMenuItems, AfxCountOf(kViewMenuItems)},
    {IDR_TIMELINE_MAIN_MENU, kMainCtrlMenu, AfxCountOf(kMainCtrlMenu)},
    {IDR_TIMELINE_TRACK_MENU, kTrackCtrlMenu, AfxCountOf(kTrackCtrlMenu)},
    {IDR_TIMELINE_KEY_MENU, kTrackKeyMenu, AfxCountOf(kTrackKeyMenu)},
    {IDR_TIMELINE_BEZIER_MENU, kBezierKeyMenu, AfxCountOf(kBezierKeyMenu)},
};

// Rectangles are left, top, right, bottom: the tab control {5, 5, 315, 715} leaves a 5-unit margin
// inside the 320 by 720 view.
const AFX_DIALOG_CONTROL kViewControls[] = {
    {"SysTabControl32", IDC_ZOZUR_TABS, "", {5, 5, 315, 715}, WS_CHILD | WS_VISIBLE},
};

// The owner-drawn list keeps its strings (LBS_HASSTRINGS); the buttons at 260..284 sit below the
// list's bottom edge at 255.
const AFX_DIALOG_CONTROL kKeyAttributesControls[] = {
    {"ListBox", IDC_KEY_ATTRIBUTES_LIST, "", {5, 5, 235, 255}, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS},
    {"Button", IDC_KEY_NEXT, "Next", {10, 260, 80, 284}, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
    {"Button", IDC_KEY_PREV, "Prev", {90, 260, 160, 284}, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
};

// --- The film dialogs ------------------------------------------------------------------

const DWORD kPopupDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Child style constants shared by the film dialogs' control tables below.
const DWORD kLabel = WS_CHILD | WS_VISIBLE;
const DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
const DWORD kPush = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
const DWORD kRadio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;

// Expands to two controls, so it needs a comma before it: ZOZUR_OK_CANCEL(45) gives OK at {10, 45,
// 80, 69} as the default button and Cancel at {90, 45, 160, 69}.
#define ZOZUR_OK_CANCEL(y)                                              \
  {"Button", IDOK, "OK", {10, y, 80, y + 24}, kPush | BS_DEFPUSHBUTTON}, \
      {"Button", IDCANCEL, "Cancel", {90, y, 160, y + 24}, kPush}

// LBS_SORT orders the list by text, so a row's position need not match a film's index; the buttons
// at 612..636 fit within the 640-unit dialog height.
const AFX_DIALOG_CONTROL kMoviesControls[] = {
    {"ListBox", IDC_MOVIES_LIST, "", {5, 5, 305, 605},
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
    {"Button", IDC_MOVIES_ADD, "Add", {5, 612, 95, 636}, kPush},
    {"Button", IDC_MOVIES_DELETE, "Delete", {110, 612, 200, 636}, kPush},
    {"Button", IDC_MOVIES_VALIDATE, "Validate", {215, 612, 305, 636}, kPush},
};

// Camera name entry; the buttons at 45..69 fit the 80-unit dialog height.
const AFX_DIALOG_CONTROL kAddCameraControls[] = {
    {"Static", 0, "Name :", {10, 12, 60, 28}, kLabel},
    {"Edit", IDC_CAMERA_NAME, "", {65, 10, 250, 30}, kEdit},
    ZOZUR_OK_CANCEL(45),
};

// A sorted camera list; the buttons at 220..244 fit the 255-unit dialog.
const AFX_DIALOG_CONTROL kChooseCameraControls[] = {
    {"ListBox", IDC_CAMERA_LIST, "", {10, 10, 250, 210},
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
    ZOZUR_OK_CANCEL(220),
};

// WS_GROUP on "no loop" starts the four-radio group, and WS_GROUP on the following label ends it,
// so the length edit is not part of the radio group.
const AFX_DIALOG_CONTROL kCameraParametersControls[] = {
    {"Static", 0, "Name :", {10, 12, 60, 28}, kLabel},
    {"Edit", IDC_CAMERA_NAME, "", {65, 10, 250, 30}, kEdit},
    {"Static", 0, "Clipping planes", {10, 40, 250, 56}, kLabel},
    {"Static", 0, "Near :", {20, 62, 70, 78}, kLabel},
    {"Edit", IDC_CAMERA_NEAR, "", {75, 60, 160, 80}, kEdit},
    {"Static", 0, "Far :", {20, 88, 70, 104}, kLabel},
    {"Edit", IDC_CAMERA_FAR, "", {75, 86, 160, 106}, kEdit},
    {"Static", 0, "Loop all tracks", {10, 116, 250, 132}, kLabel},
    {"Button", IDC_CAMERA_NO_LOOP, "no loop", {20, 136, 140, 152}, kRadio | WS_GROUP},
    {"Button", IDC_CAMERA_LOOP, "loop", {20, 156, 140, 172}, kRadio},
    {"Button", IDC_CAMERA_SMOOTH_LOOP, "smooth loop", {20, 176, 140, 192}, kRadio},
    {"Button", IDC_CAMERA_PING_PONG, "ping pong loop", {20, 196, 140, 212}, kRadio},
    {"Static", 0, "All tracks length :", {10, 222, 150, 238}, kLabel | WS_GROUP},
    {"Edit", IDC_CAMERA_ALL_LENGTH, "", {155, 220, 250, 240}, kEdit},
    ZOZUR_OK_CANCEL(255),
};

// Spells out its buttons instead of using the macro because OK needs WS_GROUP to close the radio
// group, which the macro does not add.
const AFX_DIALOG_CONTROL kSubtrackControls[] = {
    {"Static", 0, "Length :", {10, 12, 70, 28}, kLabel},
    {"Edit", IDC_SUBTRACK_LENGTH, "", {75, 10, 170, 30}, kEdit},
    {"Static", 0, "Loop mode", {10, 40, 170, 56}, kLabel},
    {"Button", IDC_SUBTRACK_NO_LOOP, "no loop", {20, 60, 140, 76}, kRadio | WS_GROUP},
    {"Button", IDC_SUBTRACK_LOOP, "loop", {20, 80, 140, 96}, kRadio},
    {"Button", IDC_SUBTRACK_SMOOTH_LOOP, "smooth loop", {20, 100, 140, 116}, kRadio},
    {"Button", IDC_SUBTRACK_PING_PONG, "ping pong loop", {20, 120, 140, 136}, kRadio},
    {"Button", IDOK, "OK", {10, 150, 80, 174}, kPush | BS_DEFPUSHBUTTON | WS_GROUP},
    {"Button", IDCANCEL, "Cancel", {90, 150, 160, 174}, kPush},
};

// The statics with IDs have empty text; the "..." and "X" buttons at 80..100 sit above the 115
// button row.
const AFX_DIALOG_CONTROL kAttachControls[] = {
    {"Static", 0, "Parent", {10, 8, 300, 24}, kLabel},
    {"Static", 0, "Object :", {20, 32, 120, 48}, kLabel},
    {"Static", IDC_ATTACH_OBJECT, "", {125, 32, 300, 48}, kLabel},
    {"Static", 0, "Mesh element :", {20, 56, 120, 72}, kLabel},
    {"Static", IDC_ATTACH_ELEMENT, "", {125, 56, 300, 72}, kLabel},
    {"Button", IDC_ATTACH_CHOOSE, "...", {20, 80, 60, 100}, kPush},
    {"Button", IDC_ATTACH_CLEAR, "X", {70, 80, 110, 100}, kPush},
    ZOZUR_OK_CANCEL(115),
};

// LBS_EXTENDEDSEL allows several tracks to be selected at once for All, Inverse and None to act
// on.
const AFX_DIALOG_CONTROL kFilterTracksControls[] = {
    {"Static", 0, "Object tracks:", {10, 8, 200, 24}, kLabel},
    {"ListBox", IDC_FILTER_TRACKS_LIST, "", {10, 28, 250, 328},
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL},
    {"Button", IDC_FILTER_TRACKS_ALL, "All", {260, 28, 330, 52}, kPush},
    {"Button", IDC_FILTER_TRACKS_INVERSE, "Inverse", {260, 58, 330, 82}, kPush},
    {"Button", IDC_FILTER_TRACKS_NONE, "None", {260, 88, 330, 112}, kPush},
    ZOZUR_OK_CANCEL(340),
};

// The Begin edit is read-only while End, interval and tic fields are editable; the buttons at
// 250..274 fit the 285 dialog height.
const AFX_DIALOG_CONTROL kSettingsControls[] = {
    {"Static", 0, "Time axis", {10, 8, 300, 24}, kLabel},
    {"Static", 0, "Movie length [s]", {20, 28, 300, 44}, kLabel},
    {"Static", 0, "Begin :", {30, 50, 100, 66}, kLabel},
    {"Edit", IDC_SETTINGS_BEGIN, "", {105, 48, 200, 68}, kEdit | ES_READONLY},
    {"Static", 0, "End :", {30, 74, 100, 90}, kLabel},
    {"Edit", IDC_SETTINGS_END, "", {105, 72, 200, 92}, kEdit},
    {"Static", 0, "Control draw range", {20, 100, 300, 116}, kLabel},
    {"Static", 0, "Time interval length [s] :", {30, 122, 230, 138}, kLabel},
    {"Edit", IDC_SETTINGS_INTERVAL, "", {235, 120, 300, 140}, kEdit},
    {"Static", 0, "Grid", {10, 150, 300, 166}, kLabel},
    {"Static", 0, "Tics distance [frames] :", {20, 172, 230, 188}, kLabel},
    {"Edit", IDC_SETTINGS_TICS, "", {235, 170, 300, 190}, kEdit},
    {"Static", 0, "Big tics distance (in small tics) :", {20, 196, 230, 212}, kLabel},
    {"Edit", IDC_SETTINGS_BIG_TICS, "", {235, 194, 300, 214}, kEdit},
    {"Static", 0, "Time labels distance (in big tics) :", {20, 220, 230, 236}, kLabel},
    {"Edit", IDC_SETTINGS_LABELS, "", {235, 218, 300, 238}, kEdit},
    ZOZUR_OK_CANCEL(250),
};

// A single edit for the frame; the buttons at 45..69 fit the 80-unit dialog.
const AFX_DIALOG_CONTROL kMovieFrameControls[] = {
    {"Edit", IDC_MOVIE_FRAME, "", {10, 10, 160, 30}, kEdit},
    ZOZUR_OK_CANCEL(45),
};

// The owner-drawn key list keeps its strings; the auto check box sits between the list and the
// button rows.
const AFX_DIALOG_CONTROL kKeysFilterControls[] = {
    {"Static", 0, "Keys :", {10, 8, 100, 24}, kLabel},
    {"ListBox", IDC_KEYS_LIST, "", {10, 28, 390, 358},
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS},
    {"Button", IDC_KEYS_APPLY_ALL, "Apply to all tracks", {10, 366, 200, 382}, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX},
    {"Button", IDC_KEYS_DEFAULTS, "Defaults", {10, 392, 90, 416}, kPush},
    {"Button", IDC_KEYS_EXPORT, "Export", {100, 392, 180, 416}, kPush},
    {"Button", IDC_KEYS_IMPORT, "Import", {190, 392, 270, 416}, kPush},
    ZOZUR_OK_CANCEL(426),
};

#undef ZOZUR_OK_CANCEL

// Written after the macro is undefined, so its buttons are spelled out; labels use ID -1 instead
// of 0, Insert is the default button and Close uses IDCANCEL.
const AFX_DIALOG_CONTROL kAdjustTimeControls[] = {
    {"Static", -1, "Current time:", {7, 9, 67, 21}, WS_CHILD | WS_VISIBLE},
    {"Edit", IDC_ADJUST_CURRENT, "", {70, 7, 150, 21}, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL},
    {"Static", -1, "Insert/Delete", {7, 28, 230, 40}, WS_CHILD | WS_VISIBLE},
    {"Static", -1, "Lenght:", {15, 46, 67, 58}, WS_CHILD | WS_VISIBLE},
    {"Edit", IDC_ADJUST_LENGTH, "", {70, 44, 150, 58}, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL},
    {"Static", -1, "From:", {15, 72, 67, 84}, WS_CHILD | WS_VISIBLE},
    {"Edit", IDC_ADJUST_FROM, "", {70, 70, 150, 84}, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL},
    {"Static", -1, "To:", {15, 92, 67, 104}, WS_CHILD | WS_VISIBLE},
    {"Edit", IDC_ADJUST_TO, "", {70, 90, 150, 104}, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL},
    {"Button", IDC_ADJUST_END, "End", {160, 90, 220, 104}, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX},
    {"Button", IDC_ADJUST_INSERT, "Insert", {40, 118, 110, 136}, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Close", {130, 118, 200, 136}, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
};

// Binds each dialog ID to title, rectangle, style and controls; the scenario dialog has no
// controls (nullptr, 0) and is the only one created with WS_VISIBLE and a resizable frame.
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_ZOZUR_VIEW, "", {0, 0, 320, 720}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
    {IDD_KEY_ATTRIBUTES, "Key attributes", {0, 0, 240, 290}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
     kKeyAttributesControls, AfxCountOf(kKeyAttributesControls)},
    // The film dialogs.
    {IDD_MOVIES, "", {2, 24, 312, 664}, WS_CHILD, kMoviesControls, AfxCountOf(kMoviesControls)},
    {IDD_ADD_CAMERA, "Add camera", {0, 0, 260, 80}, kPopupDialog, kAddCameraControls,
     AfxCountOf(kAddCameraControls)},
    {IDD_CHOOSE_CAMERA, "Choose camera", {0, 0, 260, 255}, kPopupDialog, kChooseCameraControls,
     AfxCountOf(kChooseCameraControls)},
    {IDD_CAMERA_PARAMETERS, "Camera parameters", {0, 0, 260, 290}, kPopupDialog, kCameraParametersControls,
     AfxCountOf(kCameraParametersControls)},
    {IDD_SUBTRACK_PARAMETERS, "Track parameters", {0, 0, 180, 185}, kPopupDialog, kSubtrackControls,
     AfxCountOf(kSubtrackControls)},
    {IDD_ATTACH_OBJECT, "Attach movie object", {0, 0, 310, 150}, kPopupDialog, kAttachControls,
     AfxCountOf(kAttachControls)},
    {IDD_FILTER_TRACKS, "Filter tracks", {0, 0, 340, 375}, kPopupDialog, kFilterTracksControls,
     AfxCountOf(kFilterTracksControls)},
    {IDD_MAIN_CTRL_SETTINGS, "Settings", {0, 0, 310, 285}, kPopupDialog, kSettingsControls,
     AfxCountOf(kSettingsControls)},
    {IDD_MOVIE_FRAME, "Set movie frame", {0, 0, 170, 80}, kPopupDialog, kMovieFrameControls,
     AfxCountOf(kMovieFrameControls)},
    {IDD_KEYS_FILTER, "Keys filter & settings", {0, 0, 400, 460}, kPopupDialog, kKeysFilterControls,
     AfxCountOf(kKeysFilterControls)},
    {IDD_SCENARIO, "Scenario", {0, 0, 500, 300}, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
     nullptr, 0},
    {IDD_ADJUST_TIME, "Adjust time", {0, 0, 245, 145}, WS_POPUP | WS_CAPTION | WS_SYSMENU, kAdjustTimeControls,
     AfxCountOf(kAdjustTimeControls)},
};

}  // namespace

// The only name outside the anonymous namespace, so other files reach the dialogs, strings, tool
// bars and menus through it alone.
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), kToolBars, AfxCountOf(kToolBars),
                                       kMenus, AfxCountOf(kMenus)};

}  // namespace Zozur
