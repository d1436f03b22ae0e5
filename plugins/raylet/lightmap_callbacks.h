// The callbacks the object generator hands to CLGen: shadow rays through the
// level, world matrices of the model's entities, progress and cancel.
#pragma once

#include "platform/host/host.h"

class CProgressCtrl;

namespace Raylet {

// What the callbacks see while one object is generated. Filled before
// CLGen::Generate and cleared afterwards (ClearOnExit), so no pointer into
// the level or the dialog outlives the run.
struct SLightMapGenContext {
  IEngineLevel* level = nullptr;
  IEngineObject* litObject = nullptr;
  CProgressCtrl* progress = nullptr;  // the current object's bar
  bool* continueFlag = nullptr;  // cleared: stop
  void Clear() { *this = SLightMapGenContext(); }
};

// Clears the context when it goes out of scope.
class ClearOnExit {
 public:
  explicit ClearOnExit(SLightMapGenContext& context) : m_context(context) {}
  ~ClearOnExit() { m_context.Clear(); }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  SLightMapGenContext& m_context;
};

// True when something lies between `from` and `to` (context: a
// SLightMapGenContext). Pass 1 traces the level geometry and terrain section
// by section (sections of at most 2000 units), pass 2 the objects, passing
// through objects that cast no shadow. A hit within 0.5 of `to` on every
// axis counts as the target itself. When occluded the hit goes to *to and,
// when asked for, its surface and texture coordinates to the outputs.
// `flag` set: the lit object is passed through.
bool LightMapGen_OcclusionTest(void* context, const Vector3* from, Vector3* to, int flag,
                               const STraceSurface** surface, float* uv);

// The world matrix (16 floats) of entity `entityIndex` of the lit object's
// loaded model; the identity out of range.
const float* LightMapGen_XformCallback(void* context, int entityIndex);

// Shows `percent` on the current object's bar, dispatches the pending
// window messages (so "Cancel" gets through) and answers true (stop) once
// the continue flag is cleared; a quit clears it.
bool LightMapGen_ProgressCallback(void* context, int percent);

// Sections a shadow ray of `length` units is cut into.
int OcclusionSections(float length);

}  // namespace Raylet
