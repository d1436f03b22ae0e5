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

const AFX_MENU_RESOURCE kMenus[] = {
    {IDR_ZOZUR_VIEW_MENU, kViewMenuItems, AfxCountOf(kViewMenuItems)},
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
