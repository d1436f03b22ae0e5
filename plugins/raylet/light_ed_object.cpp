/*
 * Implements the editor light. A type change creates, reuses or releases up to two helper meshes
 * through the plugin's scene and marks both dirty flags. UpdateRangeHelpers consumes those flags
 * to re-place and recolour the helpers before rendering them. Load reads the lighting fields of a
 * chunk record, refuses unknown types, mends non-finite or out-of-range values, and with `full`
 * replaces the engine object with one loaded from the rest of the chunk. Save writes the same
 * fields back, low byte first.
 */
#include "plugins/raylet/light_ed_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/raylet/chunk_reader.h"
#include "plugins/raylet/plugin.h"
#include "shared/log/log.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace Raylet {

const char kOmniMesh[] = ".\\data\\interface\\LightOmni.3da";
const char kSpotMesh[] = ".\\data\\interface\\LightSpot.3da";

namespace {

Matrix4 Identity() {
  Matrix4 m;
  m.SetIdentity();
  return m;
}

// Radius factor of a cone of `angle` degrees.
float ConeRadius(float range, float angle) {
  // An angle within 0.00001 of zero counts as one degree. A range of 0, or an angle of exactly
  // 180, gives a factor of 1 instead of the tangent.
  if (std::fabs(angle) < 0.00001f) angle = 1.0f;
  if (range == 0.0f || angle == 180.0f) return 1.0f;
  return range * std::tan(angle * 0.008726646f);
}

// A value a file holds that no light can: the default in its place, with a log line.
void KeepFinite(float* value, float fallback, const char* name) {
  // Only NaN and infinities are replaced; large finite values pass through to the clamping that
  // follows.
  if (std::isfinite(*value)) return;
  Log_Printf("[CLightEdObject::Load] non-finite %s replaced by %g\n", name, static_cast<double>(fallback));
  *value = fallback;
}

}  // namespace

CLightEdObject::~CLightEdObject() {
  // A light that never showed a helper returns without looking for a scene, so it logs nothing.
  if (!helpers[0] && !helpers[1]) return;
  if (!Plugin().GetScene()) {
    Log_Printf("[CLightEdObject::~CLightEdObject()] cannot release data\n");
    return;
  }
  ReleaseHelper(0);
  ReleaseHelper(1);
}

void CLightEdObject::ReleaseHelper(int index) {
  IEngineScene* scene = Plugin().GetScene();
  if (!helpers[index] || !scene) return;
  scene->ReleaseObject(helpers[index]);
  helpers[index] = nullptr;
}

void CLightEdObject::ShowMesh(int index, const char* mesh) {
  // An existing helper only switches its mesh; its transform and colour stay as they were.
  if (helpers[index]) {
    helpers[index]->SetMesh(mesh);
    return;
  }
  IEngineScene* scene = Plugin().GetScene();
  if (!scene) return;
  // A new helper starts at the light's world matrix, or the identity when there is no object.
  // SetLightType then sets transformDirty, so the next UpdateRangeHelpers scales it.
  helpers[index] = scene->CreateHelperObject(mesh, object ? object->GetWorldMatrix() : Identity());
}

void CLightEdObject::SetLightType(int newType) {
  // Setting the same type again does not mark anything dirty.
  if (newType == type) return;
  switch (newType) {
    // Omni uses helper 0 only. Spot uses helpers 0 and 1 for fall off and hot spot. Sun and none
    // have no helper.
    case LIGHT_OMNI:
      ReleaseHelper(1);
      ShowMesh(0, kOmniMesh);
      break;
    case LIGHT_SPOT:
      ShowMesh(0, kSpotMesh);
      ShowMesh(1, kSpotMesh);
      break;
    default:
      ReleaseHelper(0);
      ReleaseHelper(1);
      break;
  }
  type = newType;
  transformDirty = colourDirty = 1;
}

void CLightEdObject::SetColor(const float rgba[4]) {
  // All four floats are copied, but UpdateRangeHelpers later replaces the alpha.
  std::memcpy(colour, rgba, sizeof colour);
  colourDirty = 1;
}

void CLightEdObject::CopyFrom(const CLightEdObject& other) {
  attenuationOn = other.attenuationOn;
  enabled = other.enabled;
  std::memcpy(colour, other.colour, sizeof colour);
  fallOff = other.fallOff;
  hotSpot = other.hotSpot;
  range = other.range;
  renderRange = other.renderRange;
  isNegative = other.isNegative;
  // The type goes last, through SetLightType, so the helpers follow it. The object, attachment and
  // selection are not copied.
  SetLightType(other.type);
}

void CLightEdObject::UpdateRangeHelpers() {
  if (transformDirty) UpdateHelperTransforms();
  if (colourDirty) {
    // This writes 0.7 into the light's own alpha, which a later Save stores.
    colour[3] = 0.7f;
    for (IEngineObject* helper : helpers)
      if (helper) helper->SetColour(colour);
    colourDirty = 0;
  }
  for (IEngineObject* helper : helpers)
    if (helper) helper->Render();
}

void CLightEdObject::UpdateHelperTransforms() {
  Matrix4 world = object ? object->GetWorldMatrix() : Identity();
  // Dividing each of the first three rows by its length removes the object's scale, so a helper's
  // size comes only from range and angles. A zero-length row is left as it is.
  for (int row = 0; row < 3; ++row) {
    const float length = std::sqrt(world.m[row][0] * world.m[row][0] + world.m[row][1] * world.m[row][1] +
                                   world.m[row][2] * world.m[row][2]);
    if (length > 0)
      for (int c = 0; c < 3; ++c) world.m[row][c] /= length;
  }
  if (type == LIGHT_OMNI && helpers[0]) {
    Matrix4 scaled = world;
    for (int row = 0; row < 3; ++row)
      for (int c = 0; c < 3; ++c) scaled.m[row][c] *= range;
    helpers[0]->SetTransform(scaled);
  } else if (type == LIGHT_SPOT) {
    // Index 0 is the fall-off cone and index 1 the hot-spot cone, matching the meshes SetLightType
    // made.
    const float angles[2] = {fallOff, hotSpot};
    for (int i = 0; i < 2; ++i) {
      if (!helpers[i]) continue;
      const float r = ConeRadius(range, angles[i]);
      Matrix4 cone = world;
      for (int c = 0; c < 3; ++c) {
        // The first two rows widen by the cone radius, and the third is stretched by minus the
        // range. With a range of 0 the radius factor is 1 and the third row becomes zero.
        cone.m[0][c] *= r;
        cone.m[1][c] *= r;
        cone.m[2][c] *= -range;
      }
      helpers[i]->SetTransform(cone);
    }
  }
  // Sun and none clear the flag without touching any helper.
  transformDirty = 0;
}

bool CLightEdObject::GetWorldPlace(Vector3* position, Vector3* direction) const {
  if (!object) return false;
  const Matrix4& world = object->GetWorldMatrix();
  *position = {world.m[3][0], world.m[3][1], world.m[3][2]};
  *direction = {world.m[2][0], world.m[2][1], world.m[2][2]};
  return true;
}

bool CLightEdObject::Load(ChunkReader& in, IEngineObject* parent, int version, bool full) {
  // Fields are read straight into the members, so a short read leaves the fields read before it
  // changed.
  int lightType = type;
  uint8_t selectedByte = 0;
  bool ok = true;
  for (float& c : colour) ok = ok && in.F32(&c);
  ok = ok && in.F32(&range) && in.U8(&selectedByte) && in.I32(&attenuationOn) && in.I32(&enabled) &&
       in.I32(&lightType) && in.F32(&fallOff) && in.F32(&hotSpot);
  // A 5403 record has no "is negative" byte. Counted as 16 colour bytes + 4 + 1 + 3×4 + 2×4, it is
  // 41 bytes (LIGHT_RECORD_V1); with the byte it is 42.
  if (ok && version != 5403) ok = in.U8(&isNegative);
  // The selected byte is stored even when a later read failed.
  selected = selectedByte;
  if (!ok) return false;
  if (lightType < LIGHT_NONE || lightType > LIGHT_SUN) {
    Log_Printf("[CLightEdObject::Load] unknown light type %d, record refused\n", lightType);
    return false;
  }
  type = lightType;  // helpers follow when the level-loaded event switches the type
  MendReadValues();
  // Without `full`, the current engine object is kept.
  if (!full) return true;
  if (object) {
    // The old engine object is released before the new one is loaded.
    if (IEngineScene* scene = Plugin().GetScene()) scene->ReleaseObject(object);
    object = nullptr;
  }
  // Only 5412 records carry the attachment id, which gives 46 bytes in all.
  if (version == 5412 && !in.I32(&attachedId)) return false;
  if (!parent) return false;
  object = parent->LoadChildObject(&in.File(), 0x4000, in.Remaining());
  // DropNonFiniteObject has already released the object and set it to null when it returns false.
  if (!object || !DropNonFiniteObject()) return false;
  object->ClearHostByte();
  return true;
}

void CLightEdObject::MendReadValues() {
  const float defaultColour[4] = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) KeepFinite(&colour[i], defaultColour[i], "colour");
  KeepFinite(&range, 300.0f, "range");
  KeepFinite(&fallOff, 0, "fall off");
  KeepFinite(&hotSpot, 0, "hot spot");
  // The light tab's bounds: a range of at least 0, a fall off of 0..180
  // degrees, a hot spot of 0..fall off.
  const float read[3] = {range, fallOff, hotSpot};
  range = std::max(range, 0.0f);
  fallOff = std::clamp(fallOff, 0.0f, 180.0f);
  // The hot spot is clamped after the fall off, so its bound is the clamped fall off. Example:
  // fall off 200 and hot spot 190 become 180 and 180, with one log line.
  hotSpot = std::clamp(hotSpot, 0.0f, fallOff);
  if (read[0] != range || read[1] != fallOff || read[2] != hotSpot)
    Log_Printf("[CLightEdObject::Load] out-of-range values clamped: range %g -> %g, fall off %g -> %g, "
               "hot spot %g -> %g\n",
               static_cast<double>(read[0]), static_cast<double>(range), static_cast<double>(read[1]),
               static_cast<double>(fallOff), static_cast<double>(read[2]), static_cast<double>(hotSpot));
}

bool CLightEdObject::DropNonFiniteObject() {
  // Having no object is not a failure.
  if (!object || IsFiniteMatrix(object->GetTransform())) return true;
  Log_Printf("[CLightEdObject::Load] light object with a non-finite transform, record refused\n");
  if (IEngineScene* scene = Plugin().GetScene()) scene->ReleaseObject(object);
  object = nullptr;
  return false;
}

void CLightEdObject::Save(fs::file* file, bool full, const IEngineObject* home) const {
  for (float c : colour) WriteF32(file, c);
  WriteF32(file, range);
  // The "is negative" byte is always written, so every record saved has the 5412 layout.
  WriteU8(file, selected);
  WriteI32(file, attenuationOn);
  WriteI32(file, enabled);
  WriteI32(file, type);
  WriteF32(file, fallOff);
  WriteF32(file, hotSpot);
  WriteU8(file, isNegative);
  if (!full) return;
  // A missing attachment, or one equal to `home`, is written as id 0.
  WriteI32(file, attached && attached != home ? attached->GetId() : 0);
  // With no engine object, nothing follows the attachment id.
  if (object) object->SaveObject(file);
}

bool IsFiniteMatrix(const Matrix4& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

void WriteU8(fs::file* file, uint8_t value) { file->Write(&value, 1); }

void WriteI32(fs::file* file, int value) {
  // The value is shifted as unsigned so the bytes come out low first whatever the host order is.
  // Example: 0x01020304 is written as 04 03 02 01.
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  file->Write(bytes, 4);
}

void WriteF32(fs::file* file, float value) {
  uint32_t bits;
  // memcpy copies the float's bit pattern into an integer without breaking aliasing rules.
  std::memcpy(&bits, &value, 4);
  WriteI32(file, static_cast<int>(bits));
}

}  // namespace Raylet
