#include "plugins/raylet/lightmap_callbacks.h"

#include <algorithm>
#include <cmath>

#include "platform/mfc/progress_ctrl.h"
#include "platform/win32/windows.h"
#include "plugins/raylet/plugin_lparams.h"
#include "shared/log/log.h"
#include "shared/math/vector3.h"
#include "shared/plugin/message_pump.h"

namespace Raylet {

namespace {

const float kTargetTolerance = 0.5f;
const float kStepLength = 0.1f;
const float kSectionLength = 2000.0f;  // OcclusionSections: ceil(length x 0.0005)
// Pass-2 restarts within one section; each moves at least one step forward,
// so this bounds a section of 2000 units crossing thin non-casters.
const int kMaxRestarts = 4096;

bool NearTarget(const float p[3], const Vector3& to) {
  return std::fabs(p[0] - to.x) <= kTargetTolerance && std::fabs(p[1] - to.y) <= kTargetTolerance &&
         std::fabs(p[2] - to.z) <= kTargetTolerance;
}

Vector3 At(const float p[3]) { return {p[0], p[1], p[2]}; }
Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// An object without lighting parameters casts shadows.
bool CastsShadows(IEngineObject* object) {
  const CPluginLParams* params = CPluginLParams::Get(object, false);
  return !params || params->castShadows != 0;
}

bool Occluded(const LightTraceRecord& hit, Vector3* to, const STraceSurface** surface, float* uv) {
  *to = At(hit.position);
  if (surface) *surface = hit.surface;
  if (uv) {
    uv[0] = hit.uv[0];
    uv[1] = hit.uv[1];
  }
  return true;
}

// What one section of a shadow ray found.
enum class Section { kClear, kEnd, kOccluded };

// Pass 1 over the section a-b: level geometry and terrain, forward and then
// backward. A hit near the target ends the pass.
inline __attribute__((always_inline)) Section LevelSection(IEngineLevel* level, const Vector3& a,
                                                           const Vector3& b, const Vector3& target,
                                                           LightTraceRecord* record) {
  if (level->TraceSegment(a, b, record)) {
    if (!NearTarget(record->position, target)) return Section::kOccluded;
    return level->TraceSegment(b, a, record) ? Section::kOccluded : Section::kEnd;
  }
  if (level->TraceSegment(b, a, record))
    return NearTarget(record->position, target) ? Section::kEnd : Section::kOccluded;
  return Section::kClear;
}

// Pass 2 over the section from `start` to `end` of the ray from `from` to
// `target`: objects; a non-caster lets the ray on a step past its hit. A
// hit near the target ends the ray.
inline __attribute__((always_inline)) Section ObjectsSection(IEngineLevel* level, Vector3 start,
                                                             const Vector3& end, const Vector3& from,
                                                             const Vector3& target,
                                                             LightTraceRecord* record) {
  for (int restart = 0; restart < kMaxRestarts; ++restart) {
    if (!level->TraceSegmentObjects(start, end, record)) break;
    if (NearTarget(record->position, target)) return Section::kEnd;
    if (!record->object || CastsShadows(record->object)) return Section::kOccluded;
    // The ray's direction, worked out again only here, off the common path.
    const Vector3 d = Sub(target, from);
    const Vector3 step = Scale(d, kStepLength / std::sqrt(Dot(d, d)));
    const Vector3 next = Add(At(record->position), step);
    // On only while the rest of the section still points along the ray
    // and the restart moved forward.
    if (Dot(Sub(end, next), step) <= 0 || Dot(Sub(next, start), step) <= 0) break;
    start = next;
  }
  return Section::kClear;
}

}  // namespace

const float* LightMapGen_XformCallback(void* context, int entityIndex) {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const auto* scene = static_cast<const SLightMapGenContext*>(context);
  const SLoadedModel* model = scene && scene->litObject ? scene->litObject->GetLoadedModel() : nullptr;
  if (!model || entityIndex < 0 || static_cast<size_t>(entityIndex) >= model->entities.size()) return kIdentity;
  return model->entities[static_cast<size_t>(entityIndex)].world;
}

bool LightMapGen_ProgressCallback(void* context, int percent) {
  const auto* scene = static_cast<const SLightMapGenContext*>(context);
  Log_Printf("progress: %d\n", percent);
  if (scene && scene->progress) scene->progress->SetPos(percent);
  if (PumpMessages() == EPumpEnd::kQuit && scene && scene->continueFlag) *scene->continueFlag = false;
  return !scene || !scene->continueFlag || !*scene->continueFlag;
}

int OcclusionSections(float length) {
  if (!(length > 0) || !std::isfinite(length)) return 0;
  return std::max(1, static_cast<int>(std::ceil(static_cast<double>(length) * 0.0005)));
}

bool LightMapGen_OcclusionTest(void* context, const Vector3* from, Vector3* to, int flag,
                               const STraceSurface** surface, float* uv) {
  const auto* scene = static_cast<const SLightMapGenContext*>(context);
  if (!scene || !scene->level || !from || !to) return false;
  IEngineLevel* level = scene->level;
  const Vector3 target = *to;
  const Vector3 d = Sub(target, *from);
  // Most rays fit one section: no square root or division for them.
  const float lengthSquared = Dot(d, d);
  if (!(lengthSquared > 0)) return false;  // no segment: nothing in between
  const int sections =
      lengthSquared <= kSectionLength * kSectionLength ? 1 : OcclusionSections(std::sqrt(lengthSquared));
  if (sections == 0) return false;

  LightTraceRecord record;
  if (surface) {
    record.flags |= LightTraceRecord::kWantSurface;
    *surface = nullptr;
  }
  if (uv) record.flags |= LightTraceRecord::kWantCoordinates;
  record.ignore = flag ? scene->litObject : nullptr;

  // A ray of one section traces from `from` to the target as they are.
  if (sections == 1) {
    const Section level1 = LevelSection(level, *from, target, target, &record);
    if (level1 == Section::kOccluded) return Occluded(record, to, surface, uv);
    const Section objects = ObjectsSection(level, *from, target, *from, target, &record);
    return objects == Section::kOccluded ? Occluded(record, to, surface, uv) : false;
  }

  // Section ends by one multiplication each; the last one is the target
  // itself.
  const float perSection = 1.0f / static_cast<float>(sections);
  auto sectionEnd = [&](int i) {
    return i >= sections ? target : Add(*from, Scale(d, static_cast<float>(i) * perSection));
  };
  // Pass 1: level geometry and terrain, forward and then backward.
  Vector3 a = *from;
  for (int i = 0; i < sections; ++i) {
    const Vector3 b = sectionEnd(i + 1);
    const Section result = LevelSection(level, a, b, target, &record);
    if (result == Section::kOccluded) return Occluded(record, to, surface, uv);
    if (result == Section::kEnd) break;
    a = b;
  }
  // Pass 2: objects.
  Vector3 sectionStart = *from;
  for (int i = 0; i < sections; ++i) {
    const Vector3 end = sectionEnd(i + 1);
    const Section result = ObjectsSection(level, sectionStart, end, *from, target, &record);
    if (result == Section::kOccluded) return Occluded(record, to, surface, uv);
    if (result == Section::kEnd) return false;
    sectionStart = end;
  }
  return false;
}

}  // namespace Raylet
