// The plug-in's resource table: the tool bar, its texts, the panel's form
// and the tools' cursors.
#include "platform/mfc/controls.h"
#include "platform/win32/list_view.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/ui/auto_tool_dlg.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/statistics_dlg.h"
#include "plugins/rerovide/ui/rerovide_view.h"

namespace Rerovide {

namespace {

const AFX_STRING_RESOURCE kStrings[] = {{IDS_REROVIDE, "Rerovide"}, {IDS_EDIT_TREES, "Edit trees"}};

const int kToolBarButtons[] = {IDS_REROVIDE, IDS_EDIT_TREES};
const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_REROVIDE_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)}};

const AFX_DIALOG_CONTROL kViewControls[] = {
    {"Static", -1, "Rerovide", {4, 4, 200, 18}, WS_VISIBLE},
};
const DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
const DWORD kPush = WS_VISIBLE | WS_TABSTOP;
const DWORD kEdit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kText = WS_VISIBLE;
const DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
const DWORD kResizable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

const AFX_DIALOG_CONTROL kObjectPropertiesControls[] = {
    {"Static", -1, "Name :", {8, 10, 70, 26}, kText},
    {"Edit", IDC_OBJECT_NAME, "", {74, 8, 320, 26}, kEdit},
    {"SysListView32", IDC_OBJECT_PROPERTY_LIST, "", {8, 32, 320, 200},
     kList | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {"Button", IDOK, "Apply", {8, 208, 100, 232}, kPush},
};

const AFX_DIALOG_CONTROL kToolPropertiesControls[] = {
    {"SysListView32", IDC_TOOL_PROPERTY_LIST, "", {8, 8, 356, 180},
     kList | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {"Button", IDC_TOOL_APPLY, "Apply", {8, 188, 100, 212}, kPush},
};

const AFX_DIALOG_CONTROL kLightingControls[] = {
    {"Button", IDC_CHECK_TREES_LIGHTING, "trees lighting", {8, 8, 120, 22}, kCheck},
    {"Static", -1, "samples :", {16, 26, 70, 40}, kText},
    {"Edit", IDC_EDIT_TREE_SAMPLES, "", {74, 24, 130, 40}, kEdit},
    {"Button", IDC_CHECK_TREES_ALPHA, "use textures alpha channel for trees", {16, 44, 230, 58}, kCheck},
    {"Button", IDC_CHECK_GRASS_LIGHTING, "grass lighting", {8, 66, 120, 80}, kCheck},
    {"Static", -1, "samples :", {16, 84, 70, 98}, kText},
    {"Edit", IDC_EDIT_GRASS_SAMPLES, "", {74, 82, 130, 98}, kEdit},
    {"Button", IDC_CHECK_GRASS_ALPHA, "use textures alpha channel for grass", {16, 102, 230, 116}, kCheck},
    {"Static", IDC_STATIC_LIGHTING_STATUS, "", {8, 124, 230, 138}, kText},
    {"msctls_progress32", IDC_PROGRESS_LIGHTING, "", {8, 142, 230, 154}, kText},
    {"Button", IDC_BUTTON_START_NOW, "Start now", {8, 162, 78, 180}, kPush},
    {"Button", IDC_BUTTON_ADD_TO_JOB_LIST, "Add to job list", {84, 162, 160, 180}, kPush},
    {"Button", IDC_BUTTON_RUN_CANCEL, "Cancel", {166, 162, 230, 180}, kPush},
};

const AFX_DIALOG_CONTROL kAutoToolControls[] = {
    {"Static", IDC_STATIC_AUTO_STATUS, "", {8, 6, 364, 20}, kText},
    {"msctls_progress32", IDC_PROGRESS_AUTO, "", {8, 24, 364, 38}, kText},
    {"Static", -1, "Tool work time [s] :", {8, 48, 130, 62}, kText},
    {"Edit", IDC_EDIT_WORK_TIME, "", {134, 46, 200, 62}, kEdit},
    {"Button", IDC_BUTTON_START_NOW, "Start now", {8, 126, 120, 150}, kPush},
    {"Button", IDC_BUTTON_ADD_TO_JOB_LIST, "Add to job list", {128, 126, 244, 150}, kPush},
    {"Button", IDC_BUTTON_RUN_CANCEL, "Cancel", {252, 126, 364, 150}, kPush},
};

const AFX_DIALOG_CONTROL kStatisticsControls[] = {
    {"SysListView32", IDC_LIST_STATISTICS, "", {8, 8, 336, 340}, WS_VISIBLE | LVS_REPORT},
    {"Button", IDC_BUTTON_DUMP, "Dump...", {8, 350, 100, 374}, kPush},
    {"Button", IDOK, "Close", {244, 350, 336, 374}, kPush},
};

const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_REROVIDE_VIEW, "", {0, 0, 220, 400}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
    {IDD_OBJECT_PROPERTIES, "Object properties", {0, 0, 336, 274}, kResizable, kObjectPropertiesControls,
     AfxCountOf(kObjectPropertiesControls)},
    {IDD_TOOL_PROPERTIES, "Tool properties", {0, 0, 372, 242}, kResizable, kToolPropertiesControls,
     AfxCountOf(kToolPropertiesControls)},
    {IDD_CALCULATE_LIGHTING, "Calculate plants lighting", {0, 0, 238, 188}, WS_POPUP | WS_CAPTION,
     kLightingControls, AfxCountOf(kLightingControls)},
    {IDD_AUTO_TOOL, "Automatic tool", {0, 0, 372, 158}, WS_POPUP | WS_CAPTION, kAutoToolControls,
     AfxCountOf(kAutoToolControls)},
    {IDD_STATISTICS, "Statistics", {0, 0, 344, 388}, WS_POPUP | WS_CAPTION, kStatisticsControls,
     AfxCountOf(kStatisticsControls)},
};

const AFX_CURSOR_RESOURCE kCursors[] = {
    {IDC_CURSOR_ADD, 32, 32, {0, 31}},
    {IDC_CURSOR_REMOVE, 32, 32, {0, 31}},
    {IDC_CURSOR_ADD_SINGLE, 32, 32, {0, 31}},
};

}  // namespace

const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings),
                                       kToolBars, AfxCountOf(kToolBars), nullptr, 0, kCursors,
                                       AfxCountOf(kCursors)};

}  // namespace Rerovide
