// The plug-in's two editor actions. Generation itself comes with the
// generators; until then Process runs nothing and answers 0.
#pragma once

#include <string>

#include "shared/plugin/editor_action.h"

namespace Raylet {

class CEAJGenerateLightmapsForObjects : public CEditorActionJobList {
 public:
  CEAJGenerateLightmapsForObjects();
  CEAJGenerateLightmapsForObjects(const CEAJGenerateLightmapsForObjects& other) = default;
  IEditorAction* Clone() const override { return new CEAJGenerateLightmapsForObjects(*this); }
  const char* GetName() const override { return "Generate lightmaps for objects"; }
  // "<name> - all" or "<name> - some", by "Generate for all objects".
  std::string GetDescription() const override;
  int Process(void* objects, void* showMessage) override;
};

class CEAJGenerateTerrainLightmap : public CEditorActionJobList {
 public:
  CEAJGenerateTerrainLightmap();
  CEAJGenerateTerrainLightmap(const CEAJGenerateTerrainLightmap& other) = default;
  IEditorAction* Clone() const override { return new CEAJGenerateTerrainLightmap(*this); }
  const char* GetName() const override { return "Generate terrain lightmap"; }
  int Process(void* parameters, void* extra) override;
};

}  // namespace Raylet
