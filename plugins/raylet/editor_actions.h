// The plug-in's two editor actions. Process answers the progress dialog's
// result: 1 finished, 2 cancelled, 0 when nothing was run.
#pragma once

#include <string>

#include "shared/plugin/editor_action.h"

namespace Raylet {

class CLightContainer;

// The parameter record of "Generate terrain lightmap".
struct STerrainLightmapParams {
  std::string fileName;
  int width = 0;
  int height = 0;
  unsigned char useSun = 0;
  float extents[6] = {0, 0, 0, 0, 0, 0};  // minimum x, y, z, maximum x, y, z
  unsigned char wholeTerrain = 0;
  unsigned char raytraceBoth = 0;
  CLightContainer* lights = nullptr;  // set by the action
};

class CEAJGenerateLightmapsForObjects : public CEditorActionJobList {
 public:
  CEAJGenerateLightmapsForObjects();
  CEAJGenerateLightmapsForObjects(const CEAJGenerateLightmapsForObjects& other) = default;
  IEditorAction* Clone() const override { return new CEAJGenerateLightmapsForObjects(*this); }
  const char* GetName() const override { return "Generate lightmaps for objects"; }
  // "<name> - all" or "<name> - some", by "Generate for all objects".
  std::string GetDescription() const override;
  // `objects`: a CPooledList or null (then "Generate for all objects" or
  // "Objects ID" choose); `showMessage`: the show-result-message byte or null.
  int Process(void* objects, void* showMessage) override;
};

class CEAJGenerateTerrainLightmap : public CEditorActionJobList {
 public:
  CEAJGenerateTerrainLightmap();
  CEAJGenerateTerrainLightmap(const CEAJGenerateTerrainLightmap& other) = default;
  IEditorAction* Clone() const override { return new CEAJGenerateTerrainLightmap(*this); }
  const char* GetName() const override { return "Generate terrain lightmap"; }
  int Process(void* objects, void* parameters) override;
};

}  // namespace Raylet
