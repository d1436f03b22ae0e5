// The plant lighting run: sun rays from every tree instance and grass patch
// against the objects that cast shadows and the trees. The lighting dialog
// calls it and shows its progress.
#pragma once

#include <cstdint>

#include "shared/plugin/pooled_list.h"

namespace Rerovide {

// What the run asks of the window that shows it.
class ILightingProgress {
 public:
  virtual ~ILightingProgress() = default;
  // The run starts over `total` tree instances and grass patches.
  virtual void Begin(int64_t total) = 0;
  // Before each of them: messages, then progress; false once the run was
  // stopped.
  virtual bool Step(int64_t done, int64_t total) = 0;
  // Whether the run was stopped (asked before the grass and at the end).
  virtual bool Stopped() const = 0;
};

// What to light: trees and grass with their samples (at least 1 for what
// is lit) and whether a transparent hit lets the sun through.
struct LightingChoice {
  bool trees = false, grass = false;
  int samplesPerTree = 0, samplesPerGrass = 0;
  bool alphaTrees = false, alphaGrass = false;
};

enum class LightingEnd {
  kNotStarted,     // no terrain, tree manager, environment or (for grass) grass manager, or no valid sun
  kNothingToLight,  // no tree instance or grass patch
  kDone,
  kStopped,
};

LightingEnd CalculatePlantLighting(const LightingChoice& choice, ILightingProgress& progress);

// Sets bit 8 of every object of kind 0x4000 whose lightmap plug-in says it
// casts shadows and clears it on the others, listing the changes.
void MarkShadowCasters(CPooledList* objects, CPooledList* set, CPooledList* cleared);

}  // namespace Rerovide
