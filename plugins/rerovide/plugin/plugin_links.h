// What the tools, the lighting run and the generator start reach of the
// vegetation plug-in object: the editor's interfaces and the planting state.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "plugins/rerovide/plugin/debug_line.h"
#include "shared/plugin/host_link.h"

namespace Rerovide {

class CRerovideGrid;
class IRerovideObject;
class IRerovideTool;

class IPlantingLink {
 public:
  // The engine's objects the plug-in works on; each may be null.
  virtual IEngineTerrain* Terrain() = 0;
  virtual IEngineTreeManager* TreeManager() = 0;
  virtual IEngineGrassManager* GrassManager() = 0;
  virtual const CRerovideGrid& Grid() const = 0;

  // The vegetation types; the list owns them.
  virtual std::list<IRerovideObject*>& Types() = 0;
  virtual bool UpdateGrassTypeInEngine(IRerovideObject* type) = 0;
  // The engine grass type with the type's material and coordinates, or 255.
  virtual uint8_t FindGrassType(IRerovideObject* type) = 0;

  virtual IRerovideTool* GetCurrentTool() const = 0;
  // Planting may replace the plants in the way.
  virtual bool AllowsOverwrite() const = 0;
  // The lines of the debug channel.
  virtual std::vector<DebugLine>& DebugLines() = 0;

 protected:
  ~IPlantingLink() = default;
};

// Each is the plug-in object (defined beside it).
IHostLink& HostLink();
IPlantingLink& PlantingLink();

}  // namespace Rerovide
