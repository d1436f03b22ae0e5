#include "plugins/landrik/plugin/resources.h"

#include "platform/mfc/controls.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/list_view.h"

namespace Landrik {
namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_TERRAIN, "Terrain"},
    {ID_SAVE_HEIGHT_MAP, "Save height map"},
    {ID_EDIT_BITMAP_ON_TERRAIN, "Edit bitmap on terrain"},
};

const int kToolBarButtons[] = {IDS_TERRAIN,    0, ID_SAVE_HEIGHT_MAP, ID_APPLY_PICKED_HEIGHT, ID_FIT_TERRAIN,
                               ID_EDIT_BITMAP_ON_TERRAIN};

const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_LANDRIK_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)},
};

const AFX_CURSOR_RESOURCE kCursors[] = {
    {IDC_CURSOR_HEIGHT, 32, 32, {15, 15}},     {IDC_CURSOR_POINT_HEIGHT, 32, 32, {15, 15}},
    {IDC_CURSOR_BLUR, 32, 32, {15, 15}},       {IDC_CURSOR_SET_HEIGHT, 32, 32, {15, 15}},
    {IDC_CURSOR_RAMP, 32, 32, {15, 15}},       {IDC_CURSOR_POSTERIZE, 32, 32, {15, 15}},
};

const DWORD kShown = WS_VISIBLE | WS_TABSTOP;
const DWORD kPush = kShown;
const DWORD kTool = kShown | BS_CHECKBOX | BS_PUSHLIKE;
const DWORD kCheck = kShown | BS_AUTOCHECKBOX;
const DWORD kEdit = kShown | ES_AUTOHSCROLL;
const DWORD kReadOnly = kShown | ES_AUTOHSCROLL | ES_READONLY;
const DWORD kText = WS_VISIBLE;

// Group captions stand as static texts above their controls.
const AFX_DIALOG_CONTROL kViewControls[] = {
    {"Static", -1, "Terraforming", {2, 2, 318, 16}, kText},
    {"Button", IDC_UNDO, "Undo", {6, 18, 80, 38}, kPush},
    {"Button", IDC_REDO, "Redo", {84, 18, 158, 38}, kPush},
    {"Static", -1, "Current brush", {2, 42, 318, 56}, kText},
    {"Button", IDC_BITMAP, "Bitmap", {6, 58, 70, 122}, kShown | BS_OWNERDRAW},
    {"Edit", IDC_EDIT_EXTENT, "", {74, 58, 140, 76}, kEdit},
    {"msctls_trackbar32", IDC_SLIDER_EXTENT, "", {144, 58, 314, 76}, kShown},
    {"Static", -1, "Tool", {74, 80, 314, 94}, kText},
    {"Button", IDC_TOOL_BLUR, "B", {74, 96, 106, 116}, kTool},
    {"Button", IDC_TOOL_POINT_HEIGHT, "P", {108, 96, 140, 116}, kTool},
    {"Button", IDC_TOOL_RELATIVE_HEIGHT, "R", {142, 96, 174, 116}, kTool},
    {"Button", IDC_TOOL_SET_HEIGHT, "S", {176, 96, 208, 116}, kTool},
    {"Button", IDC_TOOL_POSTERIZE, "Ps", {210, 96, 242, 116}, kTool},
    {"Button", IDC_TOOL_RAMP, "Ra", {244, 96, 276, 116}, kTool},
    {"SysListView32", IDC_ATTRIBUTES, "", {6, 126, 314, 222}, kShown | LVS_REPORT | LVS_SHOWSELALWAYS},
    {"Static", -1, "Power :", {6, 228, 70, 242}, kText},
    {"Edit", IDC_EDIT_POWER, "", {74, 226, 130, 244}, kEdit},
    {"msctls_updown32", IDC_SPIN_POWER, "", {130, 226, 146, 244}, kShown},
    {"msctls_trackbar32", IDC_SLIDER_POWER, "", {150, 226, 314, 244}, kShown},
    {"Static", -1, "Density :", {6, 250, 70, 264}, kText},
    {"Edit", IDC_EDIT_DENSITY, "", {74, 248, 130, 266}, kEdit},
    {"msctls_updown32", IDC_SPIN_DENSITY, "", {130, 248, 146, 266}, kShown},
    {"msctls_trackbar32", IDC_SLIDER_DENSITY, "", {150, 248, 314, 266}, kShown},
    {"Static", -1, "Fade :", {6, 272, 70, 286}, kText},
    {"Edit", IDC_EDIT_FADE, "", {74, 270, 130, 288}, kEdit},
    {"msctls_updown32", IDC_SPIN_FADE, "", {130, 270, 146, 288}, kShown},
    {"msctls_trackbar32", IDC_SLIDER_FADE, "", {150, 270, 314, 288}, kShown},
    {"Static", -1, "Hardness :", {6, 294, 70, 308}, kText},
    {"Edit", IDC_EDIT_HARDNESS, "", {74, 292, 130, 310}, kEdit},
    {"msctls_updown32", IDC_SPIN_HARDNESS, "", {130, 292, 146, 310}, kShown},
    {"msctls_trackbar32", IDC_SLIDER_HARDNESS, "", {150, 292, 314, 310}, kShown},
    {"Static", -1, "Mask :", {6, 316, 50, 330}, kText},
    {"Button", IDC_MASK, "", {52, 316, 68, 330}, kCheck},
    {"Edit", IDC_MASK_NAME, "", {70, 314, 290, 332}, kReadOnly},
    {"Button", IDC_MASK_BROWSE, "...", {292, 314, 314, 332}, kPush},
    {"Button", IDC_ADD_TO_DEFINED, "Add to defined brushes", {6, 338, 200, 358}, kPush},
    {"Static", -1, "Defined brushes", {2, 362, 318, 376}, kText},
    {"ListBox", IDC_LIST_BRUSHES, "", {6, 378, 314, 474}, kShown | LBS_NOTIFY},
    {"Button", IDC_SAVE_BRUSHES, "Save brushes", {6, 478, 120, 498}, kPush},
    {"Static", -1, "Height map", {2, 502, 318, 516}, kText},
    {"ComboBox", IDC_COMBO_RESOLUTION, "", {6, 518, 150, 640}, kShown | CBS_DROPDOWNLIST},
    {"Button", IDC_SAVE_HEIGHT_MAP_AS, "Save as...", {154, 518, 240, 538}, kPush},
    {"Static", -1, "Terrain normals", {2, 542, 318, 556}, kText},
    {"Button", IDC_AUTO_UPDATE, "enable auto-update", {6, 558, 160, 572}, kCheck},
    {"Button", IDC_UPDATE_NORMALS, "Update now", {164, 556, 260, 576}, kPush},
    {"Static", -1, "Terrain material", {2, 580, 318, 594}, kText},
    {"Edit", IDC_MATERIAL_NAME, "", {6, 596, 290, 614}, kReadOnly},
    {"Button", IDC_MATERIAL_BROWSE, "...", {292, 596, 314, 614}, kPush},
};

const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_LANDRIK_VIEW, "", {0, 0, 320, 620}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
};

AFX_RESOURCE_TABLE MakeTable() {
  AFX_RESOURCE_TABLE table = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), kToolBars, AfxCountOf(kToolBars)};
  table.cursors = kCursors;
  table.cursorCount = AfxCountOf(kCursors);
  return table;
}

}  // namespace

const AFX_RESOURCE_TABLE kResources = MakeTable();

}  // namespace Landrik
