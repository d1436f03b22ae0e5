// The object generator: one model object's lightmap through CLGen, with the
// lights of a container and shadow rays through the editor's level.
#pragma once

#include <functional>
#include <vector>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lightmap_callbacks.h"

class CProgressCtrl;
class IEngineObject;

namespace Raylet {

class CLightContainer;

class CLightMapGen {
 public:
  CLightMapGen(CLightContainer& editorLights, CLightContainer& modelLights)
      : m_editorLights(editorLights), m_modelLights(modelLights) {}
  CLightMapGen(const CLightMapGen&) = delete;
  CLightMapGen& operator=(const CLightMapGen&) = delete;
  virtual ~CLightMapGen() = default;

  // Generates the object's lightmap file with the lights of `lights`.
  // `samples` and `raytraceBoth` are taken and not used. True only when the
  // generator finished the file; refusals are logged. The object reloads
  // its lightmaps whenever the generator ran.
  bool GenerateLightMap(IEngineObject* object, int samples, int raytraceBoth, float texels, const float ambient[3],
                        CLightContainer* lights, CProgressCtrl* progress, bool* continueFlag);

  // The generator lights of the container for the object: disabled lights
  // and attenuated lights out of reach of the object's box are left out.
  static std::vector<SLGenLight> CollectLights(IEngineObject* object, CLightContainer& lights);

  // Sees (and may change) each object's lights before they go to CLGen;
  // for tests.
  std::function<void(IEngineObject* object, std::vector<SLGenLight>* lights)> lightsHook;

  CLightContainer& EditorLights() { return m_editorLights; }
  CLightContainer& ModelLights() { return m_modelLights; }
  // What the callbacks see; empty outside GenerateLightMap.
  const SLightMapGenContext& Context() const { return m_context; }

 private:
  CLightContainer& m_editorLights;
  CLightContainer& m_modelLights;
  SLightMapGenContext m_context;
};

// The plug-in's object generator, over its two light containers.
CLightMapGen& ObjectGenerator();

}  // namespace Raylet
