// The lighting parameters of one model object, kept in the object's plug-in
// data under the plug-in's type.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

namespace Raylet {

class CPluginLParams {
 public:
  virtual ~CPluginLParams() = default;

  int useLightmaps = 1;  // 3 is the object tab's "mixed", never stored
  float spareFactor = 4.0f;
  uint8_t castShadows = 1;
  float ambient[3] = {0, 0, 0};
  float texels = 1.0f;  // per 100 world units
  int samples = 1;
  uint8_t useAllEditorLights = 1;
  uint8_t useSun = 1;

  // A record with the defaults attached to the object; one attached before
  // is deleted. Null without an object or editor information.
  static CPluginLParams* Create(IEngineObject* object);
  // The attached record; without one, null, or a new one with `create`.
  static CPluginLParams* Get(IEngineObject* object, bool create);
  // Deletes the attached record and clears the slot.
  static void Delete(IEngineObject* object);
};

}  // namespace Raylet
