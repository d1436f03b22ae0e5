// An editor light: the lighting values the scene object of class
// "LightEditorObject" does not hold, and the two helper meshes that show its
// range.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "shared/math/matrix4.h"

namespace fs {
class ChunkReader;
}  // namespace fs

namespace Raylet {

using ChunkReader = fs::ChunkReader;

enum {
  LIGHT_NONE = 0,
  LIGHT_OMNI = 1,
  LIGHT_SPOT = 2,
  LIGHT_SUN = 3,
};

// Record sizes up to the hot spot, the "is negative" byte and the attachment.
enum { LIGHT_RECORD_V1 = 41, LIGHT_RECORD_V2 = 42, LIGHT_RECORD_FULL = 46 };

extern const char kOmniMesh[];
extern const char kSpotMesh[];

class CLightEdObject {
 public:
  CLightEdObject() = default;
  CLightEdObject(const CLightEdObject&) = delete;
  CLightEdObject& operator=(const CLightEdObject&) = delete;
  // Releases the helpers through the scene; without a scene they are kept.
  virtual ~CLightEdObject();

  int type = LIGHT_NONE;
  float hotSpot = 0;  // degrees
  float fallOff = 0;  // degrees
  float range = 300.0f;
  float colour[4] = {1, 1, 1, 1};
  uint8_t isNegative = 0;
  IEngineObject* attached = nullptr;  // remembered across a save
  int attachedId = 0;                 // after a load, until re-attached
  IEngineObject* helpers[2] = {nullptr, nullptr};
  uint8_t transformDirty = 0;
  uint8_t colourDirty = 0;
  int attenuationOn = 1;
  IEngineObject* object = nullptr;  // the scene object of the light
  uint8_t selected = 0;
  int enabled = 1;
  int renderRange = 0;

  void SetLightType(int newType);
  void SetColor(const float rgba[4]);
  void CopyFrom(const CLightEdObject& other);
  void UpdateRangeHelpers();
  void UpdateHelperTransforms();
  void ForgetHelpers() { helpers[0] = helpers[1] = nullptr; }
  // Where the light stands in the world and where it points (its world
  // matrix's translation and third row, so a light attached under an object
  // moves with it); false, leaving both as they were, without an engine object.
  bool GetWorldPlace(Vector3* position, Vector3* direction) const;

  // The record of chunk `version` (5403, 5411 or 5412) from `in`. With
  // `full`, the engine object is loaded as a child of `parent` from the rest
  // of the range. False when the fields or the engine object do not fit.
  bool Load(ChunkReader& in, IEngineObject* parent, int version, bool full);
  // Values read from a file: a non-finite one takes its default, with a log
  // line each; range, fall off and hot spot out of the light tab's bounds
  // are clamped to them, with one log line for the record.
  void MendReadValues();
  // False, with a log line, when the engine object's transform is not finite;
  // that object is then released.
  bool DropNonFiniteObject();
  // The 5412 record; with `full` also the attachment and the engine object.
  // `home`, the object the engine object is loaded under again, is written
  // as no attachment.
  void Save(fs::file* file, bool full, const IEngineObject* home = nullptr) const;

 private:
  void ReleaseHelper(int index);
  void ShowMesh(int index, const char* mesh);
};

// True when all sixteen elements are finite.
bool IsFiniteMatrix(const Matrix4& m);

}  // namespace Raylet
