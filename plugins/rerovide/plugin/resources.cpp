// The plug-in's resource table: the tool bar, its texts, the panel's form
// and the tools' cursors.
#include "platform/mfc/controls.h"
#include "platform/win32/list_view.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/ui/auto_tool_dlg.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
#include "plugins/rerovide/ui/generation_attributes_dlg.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/statistics_dlg.h"
#include "plugins/rerovide/ui/rerovide_view.h"

namespace Rerovide {

namespace {

const AFX_STRING_RESOURCE kStrings[] = {{IDS_REROVIDE, "Rerovide"}, {IDS_EDIT_TREES, "Edit trees"}};

const int kToolBarButtons[] = {IDS_REROVIDE, IDS_EDIT_TREES};
const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_REROVIDE_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)}};

const DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
const DWORD kPush = WS_VISIBLE | WS_TABSTOP;
const DWORD kEdit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kText = WS_VISIBLE;
const DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
const DWORD kResizable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
const DWORD kReadOnly = kEdit | ES_READONLY;
const DWORD kToolBox = kCheck | BS_PUSHLIKE;
const DWORD kSlider = WS_VISIBLE | WS_TABSTOP;

const AFX_DIALOG_CONTROL kViewControls[] = {
    {"SysListView32", IDC_OBJECTS_LIST, "", {4, 4, 199, 124},
     kList | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS},
    {"Button", IDC_BUTTON_NEW_TREE, "New tree", {4, 128, 52, 144}, kPush},
    {"Button", IDC_BUTTON_NEW_GRASS, "New grass", {54, 128, 102, 144}, kPush},
    {"Button", IDC_BUTTON_DELETE, "Delete", {104, 128, 150, 144}, kPush},
    {"Button", IDC_BUTTON_LIST_PROPERTIES, "List properties", {152, 128, 199, 144}, kPush},
    {"Static", -1, "Brush attributes", {4, 150, 199, 162}, kText},
    {"Button", IDC_BUTTON_BITMAP, "Bitmap", {8, 164, 56, 212}, kPush | BS_OWNERDRAW},
    {"Static", -1, "Extents :", {60, 164, 110, 178}, kText},
    {"Edit", IDC_EDIT_EXTENTS, "", {112, 162, 160, 178}, kEdit},
    {"msctls_trackbar32", IDC_SLIDER_EXTENTS, "", {60, 180, 199, 192}, kSlider},
    {"Static", -1, "Power :", {60, 196, 110, 210}, kText},
    {"Edit", IDC_EDIT_POWER, "", {112, 194, 160, 210}, kEdit},
    {"msctls_trackbar32", IDC_SLIDER_POWER, "", {60, 212, 199, 224}, kSlider},
    {"Static", -1, "Hardness :", {60, 228, 110, 242}, kText},
    {"Edit", IDC_EDIT_HARDNESS, "", {112, 226, 160, 242}, kEdit},
    {"msctls_trackbar32", IDC_SLIDER_HARDNESS, "", {60, 244, 199, 256}, kSlider},
    {"Static", -1, "Mask bitmap :", {8, 262, 70, 276}, kText},
    {"Edit", IDC_EDIT_MASK, "", {72, 260, 160, 276}, kReadOnly},
    {"Button", IDC_BUTTON_MASK, "...", {162, 260, 180, 276}, kPush},
    {"Button", IDC_CHECK_MASK, "", {184, 260, 199, 276}, kCheck},
    {"Static", -1, "Tools", {4, 282, 199, 294}, kText},
    {"Button", IDC_CHECK_ADD, "Add", {8, 296, 60, 312}, kToolBox},
    {"Button", IDC_CHECK_ADD_SINGLE, "Add single", {62, 296, 130, 312}, kToolBox},
    {"Button", IDC_CHECK_REMOVE, "Remove", {132, 296, 199, 312}, kToolBox},
    {"Button", IDC_CHECK_ALLOW_OVERWRITE, "allow overwrite (based on Priority)", {8, 316, 199, 330}, kCheck},
    {"Button", IDC_BUTTON_AUTO_TOOL, "Run automatic tool", {8, 334, 199, 350}, kPush},
    {"ListBox", IDC_LIST_TOOLS, "", {8, 354, 140, 414}, kList | LBS_NOTIFY | LBS_SORT},
    {"Button", IDC_BUTTON_TOOL_PROPERTIES, "Properties", {144, 354, 199, 370}, kPush},
    {"Button", IDC_BUTTON_ADD_TO_PREDEFINED, "Add to predefined", {8, 418, 100, 434}, kPush},
    {"Button", IDC_BUTTON_REMOVE_PREDEFINED, "Remove", {102, 418, 140, 434}, kPush},
    {"Button", IDC_BUTTON_IMPORT, "Import", {142, 418, 170, 434}, kPush},
    {"Button", IDC_BUTTON_EXPORT, "Export", {172, 418, 199, 434}, kPush},
    {"Static", -1, "Misc", {4, 440, 199, 452}, kText},
    {"Button", IDC_BUTTON_CALCULATE_LIGHTING, "Calculate lighting", {8, 454, 100, 470}, kPush},
    {"Button", IDC_BUTTON_UPDATE_TO_TERRAIN, "Update to terrain", {102, 454, 199, 470}, kPush},
    {"Button", IDC_BUTTON_STATISTICS, "Statistics", {8, 474, 100, 490}, kPush},
    {"Button", IDC_CHECK_SORT_TREES, "sort trees", {102, 474, 150, 490}, kCheck},
    {"Button", IDC_CHECK_SORT_GRASS, "sort grass", {152, 474, 199, 490}, kCheck},
    {"Static", -1, "LOD selection factor :", {8, 496, 110, 510}, kText},
    {"Edit", IDC_EDIT_LOD, "", {112, 494, 160, 510}, kEdit},
    {"Button", IDC_BUTTON_LOD_APPLY, "Apply", {162, 494, 199, 510}, kPush},
    {"Static", -1, "Tree bilboard generator", {4, 516, 199, 528}, kText},
    {"Static", -1, "Path :", {8, 532, 40, 546}, kText},
    {"Edit", IDC_EDIT_GENERATOR_PATH, "", {42, 530, 160, 546}, kReadOnly},
    {"Button", IDC_BUTTON_GENERATOR_PATH, "...", {162, 530, 199, 546}, kPush},
    {"Button", IDC_BUTTON_GENERATE, "Generate", {8, 552, 199, 568}, kPush},
};

const AFX_DIALOG_CONTROL kGenerationAttributesControls[] = {
    {"ListBox", IDC_LIST_ATTRIBUTES, "", {8, 8, 256, 160}, kList | LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL},
    {"Button", IDOK, "OK", {8, 172, 124, 200}, kPush},
    {"Button", IDCANCEL, "Cancel", {136, 172, 256, 200}, kPush},
};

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
    {IDD_REROVIDE_VIEW, "", {0, 0, 203, 599}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
    {IDD_GENERATION_ATTRIBUTES, "Generation attributes", {0, 0, 264, 228}, WS_POPUP | WS_CAPTION,
     kGenerationAttributesControls, AfxCountOf(kGenerationAttributesControls)},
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

const AFX_MENU_ITEM kObjectMenuItems[] = {{MF_STRING, ID_OBJECT_CLONE, "Clone", nullptr, 0}};
const AFX_MENU_ITEM kObjectMenu[] = {{MF_POPUP, 0, "Object", kObjectMenuItems, AfxCountOf(kObjectMenuItems)}};
const AFX_MENU_RESOURCE kMenus[] = {{IDR_OBJECT_MENU, kObjectMenu, AfxCountOf(kObjectMenu)}};

// The grid's header pictures of the known generation attributes: 16 x 16,
// one bit a pixel, each a different pattern.
const uint16_t kHeaderBits[10][16] = {
    {0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1FF8, 0x3FFC, 0x7FFE, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0x8001, 0x4002, 0x2004, 0x1008, 0x0810, 0x0420, 0x0240, 0x0180, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001,
     0x8001, 0x8001, 0xFFFF},
    {0, 0, 0, 0, 0x0FF0, 0x0810, 0x0810, 0x0810, 0x0810, 0x0FF0, 0, 0, 0, 0, 0, 0},
    {0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF,
     0x3FFF, 0x7FFF, 0xFFFF},
    {0xFFFF, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0xFFFF},
};
const AFX_BITMAP_RESOURCE kBitmaps[] = {
    {2210, 16, 16, 1, kHeaderBits[0]}, {2215, 16, 16, 1, kHeaderBits[1]}, {2211, 16, 16, 1, kHeaderBits[2]},
    {2212, 16, 16, 1, kHeaderBits[3]}, {2213, 16, 16, 1, kHeaderBits[4]}, {2217, 16, 16, 1, kHeaderBits[5]},
    {2216, 16, 16, 1, kHeaderBits[6]}, {2218, 16, 16, 1, kHeaderBits[7]}, {2219, 16, 16, 1, kHeaderBits[8]},
    {2220, 16, 16, 1, kHeaderBits[9]},
};

const AFX_CURSOR_RESOURCE kCursors[] = {
    {IDC_CURSOR_ADD, 32, 32, {0, 31}},
    {IDC_CURSOR_REMOVE, 32, 32, {0, 31}},
    {IDC_CURSOR_ADD_SINGLE, 32, 32, {0, 31}},
};

}  // namespace

const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings),
                                       kToolBars, AfxCountOf(kToolBars), kMenus, AfxCountOf(kMenus), kCursors,
                                       AfxCountOf(kCursors), kBitmaps, AfxCountOf(kBitmaps)};

}  // namespace Rerovide
