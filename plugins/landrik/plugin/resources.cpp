#include "plugins/landrik/plugin/resources.h"

namespace Landrik {
namespace {

const AFX_CURSOR_RESOURCE kCursors[] = {
    {IDC_CURSOR_HEIGHT, 32, 32, {15, 15}},     {IDC_CURSOR_POINT_HEIGHT, 32, 32, {15, 15}},
    {IDC_CURSOR_BLUR, 32, 32, {15, 15}},       {IDC_CURSOR_SET_HEIGHT, 32, 32, {15, 15}},
    {IDC_CURSOR_RAMP, 32, 32, {15, 15}},       {IDC_CURSOR_POSTERIZE, 32, 32, {15, 15}},
};

AFX_RESOURCE_TABLE MakeTable() {
  AFX_RESOURCE_TABLE table = {nullptr, 0, nullptr, 0, nullptr, 0};
  table.cursors = kCursors;
  table.cursorCount = AfxCountOf(kCursors);
  return table;
}

}  // namespace

const AFX_RESOURCE_TABLE kResources = MakeTable();

}  // namespace Landrik
