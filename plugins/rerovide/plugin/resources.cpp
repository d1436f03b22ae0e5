// The plug-in's resource table: the tools' cursors.
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"

namespace Rerovide {

namespace {

const AFX_CURSOR_RESOURCE kCursors[] = {
    {IDC_CURSOR_ADD, 32, 32, {0, 31}},
    {IDC_CURSOR_REMOVE, 32, 32, {0, 31}},
    {IDC_CURSOR_ADD_SINGLE, 32, 32, {0, 31}},
};

}  // namespace

const AFX_RESOURCE_TABLE kResources = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, kCursors, AfxCountOf(kCursors)};

}  // namespace Rerovide
