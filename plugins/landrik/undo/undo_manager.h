// What a stroke hands its changes to.
#pragma once

#include <vector>

#include "plugins/landrik/stroke/vert_data_set.h"

class IEngineTerrain;

namespace Landrik {

class ILandrikUndoManager {
 public:
  virtual ~ILandrikUndoManager() = default;
  virtual void Clear() = 0;
  // The changed cells of one stroke, absolute grid coordinates, rows z then
  // x; false when the stroke could not be recorded.
  virtual bool Add(const std::vector<SHeightChange>& changes) = 0;
  virtual void MakeUndo(IEngineTerrain* terrain) = 0;
  virtual void MakeRedo(IEngineTerrain* terrain) = 0;
};

}  // namespace Landrik
