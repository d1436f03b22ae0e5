#include "plugins/landrik/plugin/resources.h"

#include "platform/mfc/controls.h"
#include "plugins/landrik/ui/palette_color_dlg.h"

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
    {IDC_CURSOR_TERRAIN_TYPE, 32, 32, {15, 15}},
};

const DWORD kPush = WS_VISIBLE | WS_TABSTOP;

const AFX_DIALOG_CONTROL kPaletteColorControls[] = {
    {"Button", IDOK, "OK", {346, 6, 416, 28}, kPush | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", {346, 34, 416, 56}, kPush},
};

const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_PALETTE_COLOR, "Choose color", {0, 0, 422, 345}, WS_POPUP | WS_CAPTION, kPaletteColorControls,
     AfxCountOf(kPaletteColorControls)},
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
