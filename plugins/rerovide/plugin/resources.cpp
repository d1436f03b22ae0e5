// The plug-in's resource table: the tool bar, its texts, the panel's form
// and the tools' cursors.
#include "platform/mfc/controls.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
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
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_REROVIDE_VIEW, "", {0, 0, 220, 400}, WS_CHILD, kViewControls, AfxCountOf(kViewControls)},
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
