#include "plugins/landrik/plugin/resources.h"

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

AFX_RESOURCE_TABLE MakeTable() {
  AFX_RESOURCE_TABLE table = {nullptr, 0, kStrings, AfxCountOf(kStrings), kToolBars, AfxCountOf(kToolBars)};
  table.cursors = kCursors;
  table.cursorCount = AfxCountOf(kCursors);
  return table;
}

}  // namespace

const AFX_RESOURCE_TABLE kResources = MakeTable();

}  // namespace Landrik
