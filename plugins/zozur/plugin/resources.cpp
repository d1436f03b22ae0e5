// The plug-in's resource table: command texts, the tool bar and the view
// menu.
#include "plugins/zozur/plugin/resources.h"

#include "platform/win32/menu.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/dialogs/zozur_view.h"
#include "plugins/zozur/plugin/plugin.h"

namespace Zozur {

namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {ID_ZOZUR_MOVIES, "Movies"},
    {ID_ZOZUR_ANIMATE_OBJECT, "Animate object"},
    {ID_ZOZUR_CAMERA_FRAME, "Create camera frame"},
    {ID_ZOZUR_TO_VIRTUAL, "Convert to virtual object"},
    {ID_ZOZUR_TO_NORMAL, "Convert to normal object"},
};

const int kToolBarButtons[] = {ID_ZOZUR_MOVIES, ID_ZOZUR_ANIMATE_OBJECT, ID_ZOZUR_CAMERA_FRAME, 0,
                               ID_ZOZUR_TO_VIRTUAL, ID_ZOZUR_TO_NORMAL};

const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_ZOZUR_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)},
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

const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_ZOZUR_VIEW, "", {0, 0, 320, 720}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
    {IDD_KEY_ATTRIBUTES, "Key attributes", {0, 0, 240, 290}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
     kKeyAttributesControls, AfxCountOf(kKeyAttributesControls)},
};

}  // namespace

const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), kToolBars, AfxCountOf(kToolBars),
                                       kMenus, AfxCountOf(kMenus)};

}  // namespace Zozur
