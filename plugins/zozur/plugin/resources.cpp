// The plug-in's resource table: command texts, the tool bar and the view
// menu.
#include "plugins/zozur/plugin/resources.h"

#include "platform/win32/menu.h"
#include "plugins/zozur/dialogs/adjust_time_dlg.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/dialogs/zozur_view.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/timeline/scenario_dlg.h"

namespace Zozur {

namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {ID_ZOZUR_MOVIES, "Movies"},
    {ID_ZOZUR_ANIMATE_OBJECT, "Animate object"},
    {ID_ZOZUR_CAMERA_FRAME, "Create camera frame"},
    {ID_ZOZUR_TO_VIRTUAL, "Convert to virtual object"},
    {ID_ZOZUR_TO_NORMAL, "Convert to normal object"},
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

const int kToolBarButtons[] = {ID_ZOZUR_MOVIES, ID_ZOZUR_ANIMATE_OBJECT, ID_ZOZUR_CAMERA_FRAME, 0,
                               ID_ZOZUR_TO_VIRTUAL, ID_ZOZUR_TO_NORMAL};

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

const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_ZOZUR_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)},
    {IDR_SCENARIO_TOOLBAR, 16, 15, kScenarioButtons, AfxCountOf(kScenarioButtons)},
};

const AFX_MENU_ITEM kZozurItems[] = {
    {MF_STRING, ID_ZOZUR_LINK_OBJECT, "SET_OBJECT_MUST_B_1ST", nullptr, 0},
    {MF_STRING, ID_ZOZUR_ATTACH_TO, "Attach to MUST_B_2ND", nullptr, 0},
    {MF_STRING, ID_ZOZUR_ATTACH_MOVIE, "Attach movie", nullptr, 0},
    {MF_STRING, ID_ZOZUR_DETACH_MOVIE, "Detach movie", nullptr, 0},
};

const AFX_MENU_ITEM kViewMenuItems[] = {
    {MF_POPUP, 0, "Zozur", kZozurItems, AfxCountOf(kZozurItems)},
};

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

const AFX_MENU_ITEM kTrackKeyItems[] = {
    {MF_STRING, ID_TL_COPY_ATTRIBUTES, "Copy attributes", nullptr, 0},
    {MF_STRING, ID_TL_PASTE_ATTRIBUTES, "Paste attributes", nullptr, 0},
    {MF_STRING, ID_TL_SET_POSITION, "Set position", nullptr, 0},
    {MF_STRING, ID_TL_SET_DURATION, "Set duration", nullptr, 0},
    {MF_STRING, ID_TL_CALC_DURATION, "Calc key duration", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, ID_TL_REMOVE_KEY, "Remove key", nullptr, 0},
};

const AFX_MENU_ITEM kInMethodItems[] = {
    {MF_STRING, ID_TL_IN_SMOOTH, "Smooth", nullptr, 0},     {MF_STRING, ID_TL_IN_SMOOTH + 1, "Linear", nullptr, 0},
    {MF_STRING, ID_TL_IN_SMOOTH + 2, "Slowdown", nullptr, 0}, {MF_STRING, ID_TL_IN_SMOOTH + 3, "Speedup", nullptr, 0},
    {MF_STRING, ID_TL_IN_SMOOTH + 4, "User", nullptr, 0},     {MF_STRING, ID_TL_IN_INVERSE, "Inverse", nullptr, 0},
};

const AFX_MENU_ITEM kOutMethodItems[] = {
    {MF_STRING, ID_TL_OUT_SMOOTH, "Smooth", nullptr, 0},     {MF_STRING, ID_TL_OUT_SMOOTH + 1, "Linear", nullptr, 0},
    {MF_STRING, ID_TL_OUT_SMOOTH + 2, "Slowdown", nullptr, 0}, {MF_STRING, ID_TL_OUT_SMOOTH + 3, "Speedup", nullptr, 0},
    {MF_STRING, ID_TL_OUT_SMOOTH + 4, "User", nullptr, 0},     {MF_STRING, ID_TL_OUT_INVERSE, "Inverse", nullptr, 0},
};

const AFX_MENU_ITEM kBezierKeyItems[] = {
    {MF_POPUP, 0, "In method", kInMethodItems, AfxCountOf(kInMethodItems)},
    {MF_POPUP, 0, "Out method", kOutMethodItems, AfxCountOf(kOutMethodItems)},
};

const AFX_MENU_ITEM kMainCtrlMenu[] = {{MF_POPUP, 0, "MainCtrl", kMainCtrlItems, AfxCountOf(kMainCtrlItems)}};
const AFX_MENU_ITEM kTrackCtrlMenu[] = {{MF_POPUP, 0, "TrackCtrl", kTrackCtrlItems, AfxCountOf(kTrackCtrlItems)}};
const AFX_MENU_ITEM kTrackKeyMenu[] = {{MF_POPUP, 0, "TrackKey", kTrackKeyItems, AfxCountOf(kTrackKeyItems)}};
const AFX_MENU_ITEM kBezierKeyMenu[] = {{MF_POPUP, 0, "BezierKey", kBezierKeyItems, AfxCountOf(kBezierKeyItems)}};

const AFX_MENU_RESOURCE kMenus[] = {
    {IDR_ZOZUR_VIEW_MENU, kViewMenuItems, AfxCountOf(kViewMenuItems)},
    {IDR_TIMELINE_MAIN_MENU, kMainCtrlMenu, AfxCountOf(kMainCtrlMenu)},
    {IDR_TIMELINE_TRACK_MENU, kTrackCtrlMenu, AfxCountOf(kTrackCtrlMenu)},
    {IDR_TIMELINE_KEY_MENU, kTrackKeyMenu, AfxCountOf(kTrackKeyMenu)},
    {IDR_TIMELINE_BEZIER_MENU, kBezierKeyMenu, AfxCountOf(kBezierKeyMenu)},
};

const AFX_DIALOG_CONTROL kViewControls[] = {
    {"SysTabControl32", IDC_ZOZUR_TABS, "", {5, 5, 315, 715}, WS_CHILD | WS_VISIBLE},
};

const AFX_DIALOG_CONTROL kKeyAttributesControls[] = {
    {"ListBox", IDC_KEY_ATTRIBUTES_LIST, "", {5, 5, 235, 255}, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY},
    {"Button", IDC_KEY_NEXT, "Next", {10, 260, 80, 284}, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
    {"Button", IDC_KEY_PREV, "Prev", {90, 260, 160, 284}, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
};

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

const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_ZOZUR_VIEW, "", {0, 0, 320, 720}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
    {IDD_KEY_ATTRIBUTES, "Key attributes", {0, 0, 240, 290}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
     kKeyAttributesControls, AfxCountOf(kKeyAttributesControls)},
    {IDD_SCENARIO, "Scenario", {0, 0, 500, 300}, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
     nullptr, 0},
    {IDD_ADJUST_TIME, "Adjust time", {0, 0, 245, 145}, WS_POPUP | WS_CAPTION | WS_SYSMENU, kAdjustTimeControls,
     AfxCountOf(kAdjustTimeControls)},
};

}  // namespace

const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), kToolBars, AfxCountOf(kToolBars),
                                       kMenus, AfxCountOf(kMenus)};

}  // namespace Zozur
