/*
 * Builds the plug-in's resource table from static arrays: three caption strings, one tool bar with
 * its button ids, seven height-function cursors, and three dialog templates (the docked terrain
 * panel, the bitmap-painting dialog and the colour chooser) with every control's class, id, text,
 * rectangle and style. The arrays feed `MakeTable`, whose result becomes the exported `kResources`
 * at static initialization. Code elsewhere finds controls and commands by the ids used here, so an
 * id, class or style changed in a template also changes what that code receives.
 */
#include "plugins/landrik/plugin/resources.h"

#include "platform/mfc/controls.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/list_view.h"
#include "plugins/landrik/paint2d/draw_2d_rules.h"
#include "plugins/landrik/ui/palette_color_dlg.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg.h"

namespace Landrik {
namespace {

// Text for each id, looked up by id. `AfxCountOf` sizes every table below, so adding an entry
// needs no count changed by hand.
const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_TERRAIN, "Terrain"},
    {ID_SAVE_HEIGHT_MAP, "Save height map"},
    {ID_EDIT_BITMAP_ON_TERRAIN, "Edit bitmap on terrain"},
};

// Button order on the tool bar. The 0 after `IDS_TERRAIN` is not a command id. `IDS_TERRAIN` is
// both a string and the button of command 1.
const int kToolBarButtons[] = {IDS_TERRAIN,    0, ID_SAVE_HEIGHT_MAP, ID_APPLY_PICKED_HEIGHT, ID_FIT_TERRAIN,
                               ID_EDIT_BITMAP_ON_TERRAIN};

// The single tool bar, bound to `IDR_LANDRIK_TOOLBAR`, with `kToolBarButtons` as its buttons.
const AFX_TOOLBAR_RESOURCE kToolBars[] = {
    {IDR_LANDRIK_TOOLBAR, 16, 15, kToolBarButtons, AfxCountOf(kToolBarButtons)},
};

// Seven cursors with the same size and point values. `IDC_CURSOR_TERRAIN_TYPE` sits here beside
// the six height-function ids.
const AFX_CURSOR_RESOURCE kCursors[] = {
    {IDC_CURSOR_HEIGHT, 32, 32, {15, 15}},     {IDC_CURSOR_POINT_HEIGHT, 32, 32, {15, 15}},
    {IDC_CURSOR_BLUR, 32, 32, {15, 15}},       {IDC_CURSOR_SET_HEIGHT, 32, 32, {15, 15}},
    {IDC_CURSOR_RAMP, 32, 32, {15, 15}},       {IDC_CURSOR_POSTERIZE, 32, 32, {15, 15}},
    {IDC_CURSOR_TERRAIN_TYPE, 32, 32, {15, 15}},
};

// Statics use `kText`, which lacks `WS_TABSTOP`, so Tab skips them. Every other control is visible
// and reached by Tab.
const DWORD kShown = WS_VISIBLE | WS_TABSTOP;
const DWORD kPush = kShown;
// `BS_CHECKBOX` without the auto flag does not toggle itself when clicked. The dialog code has to
// set the checked state, and `BS_PUSHLIKE` draws it as a pressed button. The tool, channel and
// 2D-tool buttons use this.
const DWORD kTool = kShown | BS_CHECKBOX | BS_PUSHLIKE;
// Unlike `kTool`, these check boxes flip their own state on each click.
const DWORD kCheck = kShown | BS_AUTOCHECKBOX;
const DWORD kEdit = kShown | ES_AUTOHSCROLL;
// Name fields the user cannot type into. They change only through the browse buttons beside them.
const DWORD kReadOnly = kShown | ES_AUTOHSCROLL | ES_READONLY;
// Rectangles read as left, top, right, bottom. For example, Undo spans 6..80 and Redo spans
// 84..158, both 74 wide. Statics use id -1 because no code addresses them.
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

// Only OK and Cancel are templates; they sit in the right strip from x=346 to 416.
// `BS_DEFPUSHBUTTON` makes Enter press OK.
const AFX_DIALOG_CONTROL kPaletteColorControls[] = {
    {"Button", IDOK, "OK", {346, 6, 416, 28}, kPush | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", {346, 34, 416, 56}, kPush},
};

// `BS_NOTIFY` lets these owner-drawn buttons also send focus and double-click notifications, not
// only clicks.
const DWORD kOwner = kShown | BS_OWNERDRAW | BS_NOTIFY;

// Each colour channel has a Visible toggle and an Edit toggle. These are separate ids, so each
// one's state is kept apart.
const AFX_DIALOG_CONTROL kTerrain2DDrawControls[] = {
    {"Static", -1, "Bitmap file :", {4, 6, 80, 20}, kText},
    {"Edit", IDC_2D_BITMAP_PATH, "", {84, 4, 250, 22}, kReadOnly},
    {"Button", IDC_2D_BITMAP_BROWSE, "...", {254, 4, 274, 22}, kPush},
    {"Button", IDC_2D_SAVE, "Save", {278, 4, 318, 22}, kPush},
    {"Button", IDC_2D_EDIT_MODE, "Edit", {322, 4, 362, 22}, kTool},
    {"Static", -1, "Blending :", {4, 30, 80, 44}, kText},
    {"msctls_trackbar32", IDC_2D_BLENDING_SLIDER, "", {84, 28, 362, 46}, kShown},
    {"Static", -1, "Terrain material :", {4, 54, 110, 68}, kText},
    {"Edit", IDC_2D_MATERIAL, "", {114, 52, 338, 70}, kReadOnly},
    {"Button", IDC_2D_MATERIAL_BROWSE, "...", {342, 52, 362, 70}, kPush},
    {"Button", IDC_2D_TEXEL_MAPPING, "texel to terrain vertex mapping", {4, 76, 250, 90}, kCheck},
    {"Static", -1, "Brush", {4, 96, 120, 110}, kText},
    {"Button", IDC_2D_BRUSH_BITMAP, "", {12, 112, 112, 204}, kOwner},
    {"Button", IDC_2D_CM, "cm", {128, 100, 168, 114}, kCheck},
    {"Edit", IDC_2D_EXTENT, "", {172, 98, 222, 116}, kEdit},
    {"Static", -1, "Extents :", {128, 122, 190, 136}, kText},
    {"msctls_trackbar32", IDC_2D_EXTENT_SLIDER, "", {194, 120, 362, 138}, kShown},
    {"Static", -1, "Power :", {128, 146, 180, 160}, kText},
    {"Edit", IDC_2D_POWER, "", {184, 144, 224, 162}, kEdit},
    {"msctls_updown32", IDC_2D_POWER_SPIN, "", {224, 144, 240, 162}, kShown},
    {"msctls_trackbar32", IDC_2D_POWER_SLIDER, "", {244, 144, 362, 162}, kShown},
    {"Static", -1, "Hardness :", {128, 170, 180, 184}, kText},
    {"Edit", IDC_2D_HARDNESS, "", {184, 168, 224, 186}, kEdit},
    {"msctls_updown32", IDC_2D_HARDNESS_SPIN, "", {224, 168, 240, 186}, kShown},
    {"msctls_trackbar32", IDC_2D_HARDNESS_SLIDER, "", {244, 168, 362, 186}, kShown},
    {"Static", -1, "RGB :", {4, 220, 60, 234}, kText},
    {"Button", IDC_RGB_VISIBLE, "Visible", {64, 218, 124, 236}, kTool},
    {"Button", IDC_RGB_EDIT, "Edit", {128, 218, 188, 236}, kTool},
    {"Static", -1, "Red :", {4, 240, 60, 254}, kText},
    {"Button", IDC_RED_VISIBLE, "Visible", {64, 238, 124, 256}, kTool},
    {"Button", IDC_RED_EDIT, "Edit", {128, 238, 188, 256}, kTool},
    {"Static", -1, "Green :", {4, 260, 60, 274}, kText},
    {"Button", IDC_GREEN_VISIBLE, "Visible", {64, 258, 124, 276}, kTool},
    {"Button", IDC_GREEN_EDIT, "Edit", {128, 258, 188, 276}, kTool},
    {"Static", -1, "Blue :", {4, 280, 60, 294}, kText},
    {"Button", IDC_BLUE_VISIBLE, "Visible", {64, 278, 124, 296}, kTool},
    {"Button", IDC_BLUE_EDIT, "Edit", {128, 278, 188, 296}, kTool},
    {"Static", -1, "Alpha :", {4, 300, 60, 314}, kText},
    {"Button", IDC_ALPHA_VISIBLE, "Visible", {64, 298, 124, 316}, kTool},
    {"Button", IDC_ALPHA_EDIT, "Edit", {128, 298, 188, 316}, kTool},
    {"Static", -1, "Tools", {200, 214, 362, 228}, kText},
    {"Button", IDC_2D_TOOL_SET, "Set", {208, 230, 280, 252}, kTool},
    {"Button", IDC_2D_TOOL_MUL, "Mul", {284, 230, 356, 252}, kTool},
    {"Button", IDC_2D_UNDO, "Undo", {200, 270, 278, 292}, kPush},
    {"Button", IDC_2D_REDO, "Redo", {284, 270, 362, 292}, kPush},
    {"Static", -1, "Colors", {4, 322, 362, 336}, kText},
    {"Button", IDC_2D_SLOT_FIRST + 7, "", {12, 338, 42, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST + 6, "", {46, 338, 76, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST + 5, "", {80, 338, 110, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST + 4, "", {114, 338, 144, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST + 3, "", {148, 338, 178, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST + 2, "", {182, 338, 212, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST + 1, "", {216, 338, 246, 368}, kOwner},
    {"Button", IDC_2D_SLOT_FIRST, "", {250, 338, 280, 368}, kOwner},
    {"Static", -1, "Current :", {286, 346, 330, 360}, kText},
    {"Button", IDC_2D_CURRENT_COLOUR, "", {332, 338, 358, 368}, kOwner},
};

// The panel is a captionless child window embedded in a host window; the other two dialogs are
// captioned popups. Each size covers its controls: the panel is 620 high against a lowest bottom
// of 614, and the painting dialog is 368 wide against a rightmost edge of 362.
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_LANDRIK_VIEW, "", {0, 0, 320, 620}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
    {IDD_TERRAIN_2D_DRAW, "Edit bitmap on terrain", {0, 0, 368, 384}, WS_POPUP | WS_CAPTION, kTerrain2DDrawControls,
     AfxCountOf(kTerrain2DDrawControls)},
    {IDD_PALETTE_COLOR, "Choose color", {0, 0, 422, 345}, WS_POPUP | WS_CAPTION, kPaletteColorControls,
     AfxCountOf(kPaletteColorControls)},
};

AFX_RESOURCE_TABLE MakeTable() {
  // The brace list fills the table's dialog, string and tool bar fields in order. Members it does
  // not name start at their default or zero value, which is why the cursor fields are assigned
  // afterwards.
  AFX_RESOURCE_TABLE table = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), kToolBars, AfxCountOf(kToolBars)};
  table.cursors = kCursors;
  table.cursorCount = AfxCountOf(kCursors);
  return table;
}

}  // namespace

// Set during static initialization after the arrays above, which are defined earlier in this file.
// A static initializer in another file must not read it, since it may still be unset at that
// point.
const AFX_RESOURCE_TABLE kResources = MakeTable();

}  // namespace Landrik
