// The plug-in's resource table: its name and its dialogs.
#include "plugins/raylet/resources.h"

#include "platform/mfc/controls.h"
#include "plugins/raylet/plugin.h"

namespace Raylet {

namespace {

// Three-state buttons do not change their own check when clicked, so the tab code must set it. The
// third, indeterminate state serves a mixed value, as the object tab's useLightmaps value 3 shows.
// BS_NOTIFY adds focus and double-click notifications.
const DWORD kCheck3 = WS_VISIBLE | WS_TABSTOP | BS_3STATE | BS_NOTIFY;
// Ordinary two-state checkboxes that toggle themselves when clicked.
const DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// With no button style bit this is a plain push button; the propagate dialog adds BS_DEFPUSHBUTTON
// so that Enter presses Propagate.
const DWORD kPush = WS_VISIBLE | WS_TABSTOP;
// Owner-drawn buttons show a colour swatch: their owner receives WM_DRAWITEM and paints them, so
// the empty caption is never seen.
const DWORD kColour = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
// ES_AUTOHSCROLL lets a number or path longer than the box scroll sideways instead of being cut
// off.
const DWORD kEdit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kText = WS_VISIBLE;

const AFX_STRING_RESOURCE kStrings[] = {{1, "Raylet"}};

// Each entry gives a window class, control id, caption, rectangle and style, and labels use id -1.
// Each rectangle's last two numbers exceed its first two, so they read as the right and bottom
// edges. For example, the Range edit {110, 50, 170, 68} is 60 wide and 18 high. The combo box's
// larger bottom edge leaves room for its drop-down list.
const AFX_DIALOG_CONTROL kLightControls[] = {
    {"Static", -1, "Type :", {4, 6, 50, 20}, kText},
    {"ComboBox", IDC_COMBO_TYPE, "", {54, 4, 150, 100}, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {"Button", IDC_BUTTON_LIGHT_COLOR, "", {4, 26, 150, 46}, kColour},
    {"Button", IDC_CHECK_ATTENUATION, "use", {4, 52, 60, 66}, kCheck3},
    {"Static", -1, "Range :", {64, 52, 110, 66}, kText},
    {"Edit", IDC_EDIT_RANGE, "", {110, 50, 170, 68}, kEdit},
    {"Static", -1, "HotSpot :", {4, 74, 60, 88}, kText},
    {"Edit", IDC_EDIT_HOTSPOT, "", {64, 72, 120, 90}, kEdit},
    {"Static", -1, "FallOff :", {4, 96, 60, 110}, kText},
    {"Edit", IDC_EDIT_FALLOFF, "", {64, 94, 120, 112}, kEdit},
    {"Button", IDC_CHECK_ENABLED, "enabled", {4, 118, 120, 132}, kCheck3},
    {"Button", IDC_CHECK_RENDER_RANGE, "render light range", {4, 136, 150, 150}, kCheck3},
    {"Button", IDC_CHECK_NEGATIVE, "is negative", {4, 154, 150, 168}, kCheck3},
    {"Button", IDC_BUTTON_CLEAR_MODEL_FLAG, "Clear lighting model flag", {4, 174, 170, 194}, kPush},
};

// Unlike the light and object tabs, this tab uses only plain two-state checks. The tall Ambient
// and Sun labels each enclose their colour swatch, e.g. {4, 132, 100, 180} around {10, 148, 94,
// 172}.
const AFX_DIALOG_CONTROL kTerrainControls[] = {
    {"Static", -1, "File :", {4, 6, 40, 20}, kText},
    {"Edit", IDC_EDIT_FILE, "", {44, 4, 170, 22}, kEdit},
    {"Button", IDC_BUTTON_BROWSE, "...", {174, 4, 194, 22}, kPush},
    {"Static", -1, "Width :", {4, 28, 50, 42}, kText},
    {"Edit", IDC_EDIT_WIDTH, "", {54, 26, 100, 44}, kEdit},
    {"Static", -1, "Height :", {104, 28, 150, 42}, kText},
    {"Edit", IDC_EDIT_HEIGHT, "", {154, 26, 200, 44}, kEdit},
    {"Button", IDC_CHECK_USE_SUN, "Use sun light", {4, 50, 150, 64}, kCheck},
    {"Button", IDC_CHECK_RAYTRACE_BOTH, "Raytrace in both directions", {4, 68, 190, 82}, kCheck},
    {"Button", IDC_CHECK_PREVIEW, "Preview", {4, 86, 150, 100}, kCheck},
    {"Button", IDC_BUTTON_GENERATE, "Generate", {4, 106, 90, 126}, kPush},
    {"Static", -1, "Ambient color", {4, 132, 100, 180}, kText},
    {"Button", IDC_BUTTON_AMBIENT, "", {10, 148, 94, 172}, kColour},
    {"Static", -1, "Sun color", {104, 132, 200, 180}, kText},
    {"Button", IDC_BUTTON_SUN, "", {110, 148, 194, 172}, kColour},
    {"Button", IDC_BUTTON_PROPAGATE, "Propagate ambients", {4, 186, 150, 206}, kPush},
};

// The only button is IDOK, marked as the default; the static lines spell out the outside test that
// the two checks refer to.
const AFX_DIALOG_CONTROL kPropagateControls[] = {
    {"Button", IDC_CHECK_OUTSIDE, "set in outside objects (set by default)", {8, 8, 260, 22}, kCheck},
    {"Button", IDC_CHECK_INSIDE, "set in inside objects (clear by default)", {8, 26, 260, 40}, kCheck},
    {"Static", -1, "Objects is considered to be \"outside object\" if it is :", {8, 48, 300, 62}, kText},
    {"Static", -1, "- not in any group", {16, 64, 300, 78}, kText},
    {"Static", -1, "- non-portal", {16, 80, 300, 94}, kText},
    {"Static", -1, "otherwise it is considered to be \"inside object\".", {8, 96, 300, 110}, kText},
    {"Button", IDOK, "Propagate", {110, 118, 190, 140}, kPush | BS_DEFPUSHBUTTON},
};

// Per-object settings are three-state, so a selection with differing values can show them as
// mixed. Raytracing in both directions stays two-state: CPluginLParams has no such field, and the
// plug-in holds it once as objectRaytraceBoth. Ids such as IDC_BUTTON_AMBIENT repeat the terrain
// tab's ids, which only need to be unique within one dialog.
const AFX_DIALOG_CONTROL kObjectControls[] = {
    {"Button", IDC_CHECK_USE_LIGHTMAPS, "use lightmaps", {4, 4, 150, 18}, kCheck3},
    {"Static", -1, "Samples per pixel :", {4, 24, 110, 38}, kText},
    {"Edit", IDC_EDIT_SAMPLES, "", {114, 22, 170, 40}, kEdit},
    {"Static", -1, "Texels :", {4, 46, 110, 60}, kText},
    {"Edit", IDC_EDIT_TEXELS, "", {114, 44, 170, 62}, kEdit},
    {"Static", -1, "Ambient color", {4, 66, 100, 110}, kText},
    {"Button", IDC_BUTTON_AMBIENT, "", {10, 80, 94, 104}, kColour},
    {"Button", IDC_CHECK_CAST_SHADOWS, "cast shadows", {4, 116, 150, 130}, kCheck3},
    {"Button", IDC_CHECK_RECEIVE_SHADOWS, "receive shadows", {4, 134, 150, 148}, kCheck3},
    {"Button", IDC_CHECK_ALL_LIGHTS, "use all editor lights", {4, 152, 150, 166}, kCheck3},
    {"Button", IDC_CHECK_USE_SUN, "use sun light", {4, 170, 150, 184}, kCheck3},
    {"Button", IDC_CHECK_RAYTRACE_BOTH, "raytrace in both directions", {4, 188, 190, 202}, kCheck},
    {"Static", -1, "Generate for selected objects", {4, 208, 200, 250}, kText},
    {"Button", IDC_BUTTON_GENERATE, "Generate now", {10, 224, 100, 244}, kPush},
    {"Button", IDC_BUTTON_JOB_SELECTED, "Add to job list", {104, 224, 194, 244}, kPush},
    {"Static", -1, "Generate for all objects", {4, 254, 200, 296}, kText},
    {"Button", IDC_BUTTON_GENERATE_ALL, "Generate now", {10, 270, 100, 290}, kPush},
    {"Button", IDC_BUTTON_JOB_ALL, "Add to job list", {104, 270, 194, 290}, kPush},
    {"Button", IDC_BUTTON_DELETE_LIGHTMAPS, "Delete lightmaps", {4, 300, 200, 320}, kPush},
    {"Button", IDC_BUTTON_DELETE_ALL_LIGHTMAPS, "Delete lightmaps for all objects", {4, 324, 200, 344}, kPush},
    {"ListBox", IDC_LIST_MODELS, "", {4, 350, 200, 430}, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY},
    {"Button", IDC_BUTTON_SAVE_MODEL, "Save", {4, 434, 100, 454}, kPush},
    {"Button", IDC_BUTTON_LOAD_MODEL, "Load", {104, 434, 200, 454}, kPush},
};

const AFX_DIALOG_CONTROL kGenerateTerrainControls[] = {
    {"msctls_progress32", IDC_PROGRESS_TERRAIN, "", {8, 8, 252, 24}, WS_VISIBLE},
    {"Button", IDC_BUTTON_RUN_CANCEL, "Cancel", {90, 32, 170, 52}, kPush},
};

// IDC_STATIC_OBJECT has a real id so that the current object's name can be written into it;
// msctls_progress32 is the common-controls progress bar.
const AFX_DIALOG_CONTROL kGenerateObjectsControls[] = {
    {"Static", -1, "Current object", {4, 4, 236, 16}, kText},
    {"Static", IDC_STATIC_OBJECT, "", {12, 18, 228, 32}, kText},
    {"msctls_progress32", IDC_PROGRESS_OBJECT, "", {12, 36, 228, 50}, kText},
    {"Static", -1, "All objects", {4, 62, 236, 74}, kText},
    {"msctls_progress32", IDC_PROGRESS_ALL, "", {12, 76, 228, 90}, kText},
    {"Button", IDC_BUTTON_RUN_CANCEL, "Cancel", {84, 102, 156, 122}, kPush},
};

// AfxCountOf sizes each control list from its array, so adding a control needs no count change.
// Tab pages are bare popups, and the three dialogs with WS_CAPTION get title bars. Each height
// covers the lowest control, e.g. 460 for the object tab's buttons ending at 454.
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_TERRAIN_LIGHTMAP, "Lighting", {0, 0, 210, 214}, WS_POPUP, kTerrainControls, AfxCountOf(kTerrainControls)},
    {IDD_LIGHT_SPEC, "Light", {0, 0, 180, 200}, WS_POPUP, kLightControls, AfxCountOf(kLightControls)},
    {IDD_PROPAGATE_AMBIENTS, "Propagate ambients", {0, 0, 310, 150}, WS_POPUP | WS_CAPTION, kPropagateControls,
     AfxCountOf(kPropagateControls)},
    {IDD_OBJECT_LIGHTMAP, "Lighting", {0, 0, 210, 460}, WS_POPUP, kObjectControls, AfxCountOf(kObjectControls)},
    {IDD_GENERATE_OBJECTS, "Generating lightmaps", {0, 0, 240, 128}, WS_POPUP | WS_CAPTION, kGenerateObjectsControls,
     AfxCountOf(kGenerateObjectsControls)},
    {IDD_GENERATE_TERRAIN, "Generate terrain lightmap", {0, 0, 260, 60}, WS_POPUP | WS_CAPTION,
     kGenerateTerrainControls, AfxCountOf(kGenerateTerrainControls)},
};

}  // namespace

// Declared extern in plugin.h and handed to PLUGIN_MODULE_ENTRY; the trailing null and zero leave
// the table's third list empty.
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), nullptr, 0};

}  // namespace Raylet
