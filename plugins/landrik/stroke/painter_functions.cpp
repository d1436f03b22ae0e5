// The four painter functions: Blur, Posterize, RelativeHeight, SetHeight.
#include <algorithm>
#include <climits>
#include <cmath>

#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/plugin/resources.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/log/log.h"
#include "shared/props/member.h"

namespace Landrik {
namespace {

// Attribute names shared by the constructors and readers below; a lookup only succeeds when both
// sides use the same string.
const char kNeighbourhood[] = "Neighbourhood size";
const char kDivisions[] = "Height divisions number";
const char kUseDst[] = "Use only dest buffer";
// Largest level count of Posterize.
const int kMaxDivisions = 65536;
// Levels at least this far from a height are never chosen.
const float kMaxLevelDistance = 10000.0f;

}  // namespace

// Blur

CBlurFunction::CBlurFunction()
    : CPainterFunction({"[CBlurFunction::Save] no name\n", "[CBlurFunction::SetCursor] no cursor handle\n"},
                       IDC_CURSOR_BLUR) {
  // Blur registers three attributes: the mode, a neighbourhood of 1 (a 3×3 window) and a
  // dest-buffer switch that defaults to true.
  AddOwn(MakeModeAttribute(), "[CBlurFunction::CBlurFunction] cannot add mode member\n");
  AddOwn(MakeIntAttribute(kNeighbourhood, 1),
         "[CBlurFunction::CBlurFunction] cannot add %s member\n");
  AddOwn(MakeBoolAttribute(kUseDst, true), "[CBlurFunction::CBlurFunction] cannot add %s member\n");
}

// With the dest buffer on, each proposal is computed from already changed heights and simply
// replaces them. Otherwise the farther-from-source rule stops a later, weaker pass from undoing a
// stronger one.
float CBlurFunction::Choose(float source, float current, float proposed) {
  bool useDst = false;
  // If the attribute is missing, useDst stays false, so the function falls back to the base rule
  // after logging.
  if (!ReadBool(kUseDst, &useDst)) Log_Printf("[CBlurFunction::Max] cannot find %s member\n", kUseDst);
  return useDst ? proposed : CPainterFunction::Choose(source, current, proposed);
}

bool CBlurFunction::GetDstVerts() {
  bool useDst = false;
  if (!ReadBool(kUseDst, &useDst)) Log_Printf("[CBlurFunction::GetDstVerts] cannot find %s member\n", kUseDst);
  return useDst;
}

bool CBlurFunction::DoOperation(SPainterOperation* op) {
  if (!op->brush) {
    Log_Printf("[CBlurFunction::DoOperation] no brush interface\n");
    return false;
  }
  ITerrainModification* m = op->modification;
  if (!m) {
    Log_Printf("[CBlurFunction::DoOperation] no modification interface\n");
    return false;
  }
  int n = 0, mode = 0;
  bool useDst = false;
  if (!ReadInt(kNeighbourhood, &n)) {
    Log_Printf("[CBlurFunction::DoOperation] cannot find %s attribute. Operation canceled.\n", kNeighbourhood);
    return false;
  }
  if (!ReadBool(kUseDst, &useDst)) {
    Log_Printf("[CBlurFunction::DoOperation] cannot find %s attribute. Operation canceled.\n", kUseDst);
    return false;
  }
  // ReadMode returns 0 when the attribute is missing and a negative value when the mode is -1;
  // both cancel the step.
  const int read = ReadMode(&mode);
  if (read == 0) {
    Log_Printf("[CBlurFunction::DoOperation] cannot find Mode attribute. Operation canceled.\n");
    return false;
  }
  if (read < 0) {
    Log_Printf("[CBlurFunction::DoOperation] mode == -1. Operation canceled\n");
    return false;
  }
  mode = ModeWithKeys(mode);
  // With no vertices there is nothing to average; returning true still lets the empty set be
  // written back.
  if (op->set->valid.empty()) return true;
  // Box sums of the heights around the set, from a table of sums over the
  // smallest rectangle that holds every neighbourhood.
  const long long sizeX = m->GetBufferSizeX(), sizeZ = m->GetBufferSizeZ();
  // Finds the index bounds of the set, so the sum table only has to cover the cells that some
  // neighbourhood can reach.
  long long minX = LLONG_MAX, maxX = LLONG_MIN, minZ = LLONG_MAX, maxZ = LLONG_MIN;
  for (const SVertData& v : op->set->valid) {
    minX = std::min<long long>(minX, v.ix), maxX = std::max<long long>(maxX, v.ix);
    minZ = std::min<long long>(minZ, v.iz), maxZ = std::max<long long>(maxZ, v.iz);
  }
  const long long reach = n;
  // Widens the bounds by the reach and clamps them to the buffer.
  const long long left = std::max(0LL, minX - reach), right = std::min(sizeX - 1, maxX + reach);
  const long long top = std::max(0LL, minZ - reach), bottom = std::min(sizeZ - 1, maxZ + reach);
  // The bounds can end up reversed if the set lies wholly outside the buffer; nothing is changed
  // in that case.
  if (left > right || top > bottom) return true;
  // The table has one more row and one more column than the area, and they stay zero, so lookups
  // at row 0 or column 0 need no branch. For example, left 10 and right 14 give a width of 6.
  const size_t width = static_cast<size_t>(right - left + 2), height = static_cast<size_t>(bottom - top + 2);
  m_sums.assign(width * height, 0.0);
  // Entry (r, c) holds the sum of all cells from the top-left of the area to row r − 1 and column
  // c − 1. It is built from a running row sum plus the entry above it.
  for (size_t r = 1; r < height; ++r) {
    const int z = static_cast<int>(top + static_cast<long long>(r) - 1);
    double row = 0.0;
    double* out = &m_sums[r * width];
    const double* above = out - width;
    for (size_t c = 1; c < width; ++c) {
      const int x = static_cast<int>(left + static_cast<long long>(c) - 1);
      // Sums are kept in double so that large totals lose less precision before the subtraction.
      row += useDst ? m->GetDstHeight(x, z) : m->GetSrcHeight(x, z);
      out[c] = above[c] + row;
    }
  }
  for (SVertData& v : op->set->valid) {
    // The window is clipped at the buffer edges, and the count below uses the clipped size. With n
    // = 1 at ix = 0, the window has 2 columns and 3 rows, so 6 cells.
    const long long x0 = std::max(0LL, v.ix - reach), x1 = std::min(sizeX - 1, v.ix + reach);
    const long long z0 = std::max(0LL, v.iz - reach), z1 = std::min(sizeZ - 1, v.iz + reach);
    if (x0 > x1 || z0 > z1) continue;
    const size_t c0 = static_cast<size_t>(x0 - left), c1 = static_cast<size_t>(x1 - left) + 1;
    const size_t r0 = static_cast<size_t>(z0 - top), r1 = static_cast<size_t>(z1 - top) + 1;
    // Inclusion–exclusion over the four corners of the table gives the sum inside the window in
    // constant time.
    const double sum =
        m_sums[r1 * width + c1] - m_sums[r0 * width + c1] - m_sums[r1 * width + c0] + m_sums[r0 * width + c0];
    const double count = static_cast<double>((x1 - x0 + 1) * (z1 - z0 + 1));
    const float mean = static_cast<float>(sum / count);
    // Moves the height toward the mean by weight times fade. With mean 10, y 6, weight 1 and fade
    // 0.5, d is 2 and y becomes 8, if the mode allows it.
    const float d = (mean - v.y) * v.weight * op->fade;
    if (ModeAllows(mode, d)) v.y += d;
  }
  return true;
}

// Posterize

CPosterizeFunction::CPosterizeFunction()
    : CPainterFunction({"[CPosterizeFunction::Save] no name\n", "[CPosterizeFunction::SetCursor] no cursor handle\n"},
                       IDC_CURSOR_POSTERIZE) {
  AddOwn(MakeModeAttribute(), "[CPosterizeFunction::CPosterizeFunction] cannot add mode member\n");
  AddOwn(MakeIntAttribute(kDivisions, 1),
         "[CPosterizeFunction::CPosterizeFunction] cannot add %s member\n");
  AddOwn(MakeBoolAttribute(kUseDst, true),
         "[CPosterizeFunction::CPosterizeFunction] cannot add %s member\n");
}

float CPosterizeFunction::Choose(float source, float current, float proposed) {
  bool useDst = false;
  if (!ReadBool(kUseDst, &useDst)) Log_Printf("[CPosterizeFunction::Max] cannot find %s member\n", kUseDst);
  return useDst ? proposed : CPainterFunction::Choose(source, current, proposed);
}

bool CPosterizeFunction::GetDstVerts() {
  bool useDst = false;
  if (!ReadBool(kUseDst, &useDst)) Log_Printf("[CPosterizeFunction::GetDstVerts] cannot find %s member\n", kUseDst);
  return useDst;
}

bool CPosterizeFunction::CalcHeightDivisions(int count, ITerrainModification* modification) {
  // Levels are rebuilt only when the count changes; an unchanged count reuses the cached list.
  if (!m_levels.empty() && static_cast<int>(m_levels.size()) == count) return true;
  m_levels.clear();
  // An invalid count, or no modification, leaves the list empty and cancels the step.
  if (count < 1 || count > kMaxDivisions || !modification) return false;
  // The levels are step, 2·step, and so on up to the Y size. A Y size of 1000 with count 4 gives
  // 250, 500, 750 and 1000; zero is not a level.
  const float step = modification->GetYSize() / static_cast<float>(count);
  Console_Printf("[CPosterizeFunction::CalcHeightDivisions]\n");
  float level = 0.0f;
  for (int k = 0; k < count; ++k) {
    level += step;
    m_levels.push_back(level);
    Console_Printf("   %f\n", level);
  }
  return true;
}

bool CPosterizeFunction::DoOperation(SPainterOperation* op) {
  if (!op->brush) {
    Log_Printf("[CPosterizeFunction::DoOperation] no brush interface\n");
    return false;
  }
  if (!op->modification) {
    Log_Printf("[CPosterizeFunction::DoOperation] no modification interface\n");
    return false;
  }
  int n = 0, mode = 0;
  if (!ReadInt(kDivisions, &n)) {
    Log_Printf("[CPosterizeFunction::DoOperation] cannot find %s attribute. Operation canceled.\n", kDivisions);
    return false;
  }
  const int read = ReadMode(&mode);
  if (read == 0) {
    Log_Printf("[CPosterizeFunction::DoOperation] cannot find Mode attribute. Operation canceled.\n");
    return false;
  }
  if (read < 0) {
    Log_Printf("[CPosterizeFunction::DoOperation] mode == -1. Operation canceled\n");
    return false;
  }
  if (!CalcHeightDivisions(n, op->modification)) {
    Log_Printf("[CPosterizeFunction::DoOperation] failed to calculate height divisions array. Operation canceled\n");
    return false;
  }
  for (SVertData& v : op->set->valid) {
    // The search starts at kMaxLevelDistance, so a level that far away or farther is never chosen.
    // Because the test is strictly less-than, the lower of two equally near levels wins.
    float best = 0.0f, bestDistance = kMaxLevelDistance;
    bool found = false;
    for (float level : m_levels) {
      const float distance = std::fabs(level - v.y);
      if (distance < bestDistance) {
        best = level;
        bestDistance = distance;
        found = true;
      }
    }
    // The vertex is skipped if no level was found or if the best level is not positive; the
    // negated test also skips NaN.
    if (!found || !(best > 0.0f)) continue;
    // With levels 250 and 500 and y 300, best is 250 and d is −50 × weight × fade.
    const float d = (best - v.y) * v.weight * op->fade;
    if (ModeAllows(mode, d)) v.y += d;
  }
  return true;
}

// RelativeHeight

CRelativeHeightFunction::CRelativeHeightFunction()
    : CPainterFunction({"[CRelativeHeightFunction::Save] no name\n",
                        "[CRelativeHeightFunction::SetCursor] no cursor handle\n"},
                       IDC_CURSOR_HEIGHT) {
  // The default offset is 500 height units.
  AddOwn(MakeFloatAttribute("Delta height", 500.0f),
         "[CRelativeHeightFunction::CRelativeHeightFunction] cannot add %s member\n");
}

bool CRelativeHeightFunction::DoOperation(SPainterOperation* op) {
  if (!op->brush) {
    Log_Printf("[CRelativeHeightFunction::DoOperation] no brush interface\n");
    return false;
  }
  float delta = 0.0f;
  if (!ReadFloat("Delta height", &delta)) {
    Log_Printf("[CRelativeHeightFunction::DoOperation] cannot find Delta height attribute. Operation canceled.\n");
    return false;
  }
  // There is no mode check, so the delta is always added. With fade 0.5, delta 500 and weight 0.8,
  // a vertex rises by 200.
  const float scale = op->fade * delta;
  for (SVertData& v : op->set->valid) v.y += v.weight * scale;
  return true;
}

// SetHeight

CSetHeightFunction::CSetHeightFunction()
    : CPainterFunction({"[CSetHeightFunction::Save] no name\n", "[CSetHeightFunction::SetCursor] no cursor handle\n"},
                       IDC_CURSOR_HEIGHT) {
  AddOwn(MakeFloatAttribute("Height", 500.0f), "[CSetHeightFunction::CSetHeightFunction] cannot add %s member\n");
  AddOwn(MakeModeAttribute(), "[CSetHeightFunction::CSetHeightFunction] cannot add mode member\n");
  AddOwn(MakeBoolAttribute("Pick height", false),
         "[CSetHeightFunction::CSetHeightFunction] cannot add %s member\n");
}

HCURSOR CSetHeightFunction::CloneCursor() const {
  // Uses the loaded cursor if there is one; otherwise it loads the set-height resource, which
  // differs from the one passed to the constructor.
  return m_cursor ? m_cursor : LoadOwnCursor(IDC_CURSOR_SET_HEIGHT);
}

bool CSetHeightFunction::DoOperation(SPainterOperation* op) {
  if (!op->brush) {
    Log_Printf("[CSetHeightFunction::DoOperation] no brush interface\n");
    return false;
  }
  int mode = 0;
  const int read = ReadMode(&mode);
  if (read == 0) {
    Log_Printf("[CSetHeightFunction::DoOperation] cannot find Mode attribute. Operation canceled.\n");
    return false;
  }
  if (read < 0) {
    Log_Printf("[CSetHeightFunction::DoOperation] mode == -1. Operation canceled\n");
    return false;
  }
  float height = 0.0f;
  if (!ReadFloat("Height", &height)) {
    Log_Printf("[CSetHeightFunction::DoOperation] cannot find Height attribute. Operation canceled.\n");
    return false;
  }
  mode = ModeWithKeys(mode);
  for (SVertData& v : op->set->valid) {
    // With a height of 500, y 300, weight 1 and fade 0.5, d is 100, so y becomes 400 if the mode
    // allows it.
    const float d = (height - v.y) * v.weight * op->fade;
    if (ModeAllows(mode, d)) v.y += d;
  }
  return true;
}

// This runs before the first step of a stroke, so with Pick height on, that step already uses the
// height taken at the press. The attribute list is refreshed so that the new value is shown.
void CSetHeightFunction::OnInitialTerrainPointCalculated(Vector3 point) {
  bool pick = false;
  if (!ReadBool("Pick height", &pick)) {
    Log_Printf("[CSetHeightFunction::OnInitialTerrainPointCalculated] cannot find Pick height attribute. Operation canceled.\n");
    return;
  }
  if (!pick) return;
  CMember* height = FindAttribute("Height");
  // The type is checked because SetFromData copies from a float, which only fits a float member.
  if (!height || height->GetType() != MEMBER_FLOAT) {
    Log_Printf("[CSetHeightFunction::OnInitialTerrainPointCalculated] cannot find Height attribute. Operation canceled.\n");
    return;
  }
  height->GetValue().SetFromData(&point.y);
  BrushLink().RefreshAttributeList();
}

}  // namespace Landrik
