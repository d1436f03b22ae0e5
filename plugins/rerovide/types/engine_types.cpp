// Vegetation types into the engine's tree and grass type records.
#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/types/rerovide_object.h"

namespace Rerovide {

namespace {

// The file name and extension of a path.
const char* FileTitle(const char* path) {
  // Keeps the text after the last slash or backslash, so models/oak.mesh gives oak.mesh. A path
  // that ends in a separator gives an empty title.
  const char* title = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') title = c + 1;
  return title;
}

void ReplaceText(char*& field, const char* text) {
  // The old text is freed before a fresh _strdup copy is stored, so each record field must be null
  // or come from malloc.
  free(field);
  field = _strdup(text);
}

// An index the manager gave: 0 to 254, else 255.
uint8_t AsIndex(int index) { return index >= 0 && index < kNoEngineIndex ? static_cast<uint8_t>(index) : kNoEngineIndex; }

}  // namespace

// Links an unlinked tree type to a new engine record made for its mesh title, then writes the
// type's parameters into the record at its index. Returns false for a non-tree, a missing manager,
// an empty mesh, or a mesh that already has a record.
bool IPluginImpl::UpdateTreeTypeInEngine(IRerovideObject* type) {
  IEngineTreeManager* trees = TreeManager();
  if (!type || !type->IsTree() || !trees) return false;
  const char* title = FileTitle(TypeString(type, "mesh"));
  uint8_t index = type->GetEngineIndex();
  if (index == kNoEngineIndex) {
    if (!*title) return false;  // no mesh yet: nothing to link
    // The call with false only looks the mesh up. A hit means another record already serves this
    // mesh, so this type stays unlinked rather than sharing it.
    if (AsIndex(trees->FindTreeType(title, false)) != kNoEngineIndex) return false;  // the mesh has a type
    index = AsIndex(trees->FindTreeType(title, true));
    if (index == kNoEngineIndex) return false;
    type->SetEngineIndex(index);
  }
  // The index here is 0 to 254, used directly into the manager's record table.
  EngineTreeType& record = trees->types[index];
  record.inUse = 1;
  ReplaceText(record.meshName, title);
  ReplaceText(record.typeName, type->GetName());
  record.priority = TypeInt(type, "priority");
  record.sizeBase = TypeFloat(type, "size base");
  record.sizeTop = TypeFloat(type, "size top");
  record.distance = TypeFloat(type, "distance");
  record.altitudeMin = TypeFloat(type, "altitude min");
  record.altitudeMax = TypeFloat(type, "altitude max");
  record.maxSlope = TypeFloat(type, "max slope [deg]");
  record.visibilityRange = TypeFloat(type, "visibility range");
  record.blendRange = TypeFloat(type, "blend range");
  record.randFactor = TypeInt(type, "rand factor");
  record.scaleMax = TypeFloat(type, "scale max");
  record.scaleMin = TypeFloat(type, "scale min");
  // Bit 0 of flags is set when collision is off, the reverse of the member; LoadTypesFromEngine
  // reads it back the same way.
  if (TypeBool(type, "collision"))
    record.flags &= ~1u;
  else
    record.flags |= 1u;
  return true;
}

// Looks for an engine grass type with the same material and texture rectangle. Returns
// kNoEngineIndex when none exists or there is no manager.
uint8_t IPluginImpl::FindGrassType(IRerovideObject* type) {
  IEngineGrassManager* grass = GrassManager();
  if (!grass || !type) return kNoEngineIndex;
  const GrassTexPoint leftTop = {TypeFloat(type, "tex coord left"), TypeFloat(type, "tex coord top")};
  const GrassTexPoint rightBottom = {TypeFloat(type, "tex coord right"), TypeFloat(type, "tex coord bottom")};
  return AsIndex(grass->FindGrassType(TypeString(type, "material"), leftTop, rightBottom));
}

bool IPluginImpl::UpdateGrassTypeInEngine(IRerovideObject* type) {
  IEngineGrassManager* grass = GrassManager();
  if (!type || type->IsTree() || !grass) return false;
  uint8_t index = type->GetEngineIndex();
  if (index == kNoEngineIndex) {
    // A grass type identical in material and texture rectangle would be a duplicate, so this type
    // stays unlinked.
    if (FindGrassType(type) != kNoEngineIndex) return false;  // an identical engine type exists
    index = AsIndex(grass->AddGrassType());
    if (index == kNoEngineIndex) return false;
    type->SetEngineIndex(index);
  }
  // Guards against a table the manager has not allocated and against an index at or past
  // typeCount.
  if (!grass->types || index >= grass->typeCount) return false;
  ReplaceText(grass->types[index].typeName, type->GetName());
  // Material and visibility are set through manager calls rather than written into the record
  // directly.
  grass->SetTypeMaterial(index, TypeString(type, "material"));
  grass->SetTypeVisibility(index, TypeFloat(type, "visibility range"));
  // The manager may have moved its table.
  EngineGrassType& record = grass->types[index];
  record.priority = TypeInt(type, "priority");
  record.maxSlope = TypeFloat(type, "max slope [deg]");
  record.altitudeMin = TypeFloat(type, "altitude min");
  record.altitudeMax = TypeFloat(type, "altitude max");
  record.sizeBase = TypeFloat(type, "size base");
  record.distance = TypeFloat(type, "distance");
  record.randFactor = TypeInt(type, "rand factor");
  grass->SetTypeSize(index, TypeFloat(type, "width"), TypeFloat(type, "height"), TypeFloat(type, "scale min"),
                     TypeFloat(type, "scale max"));
  // Read again after SetTypeSize, which may also move the table, so record is not used past this
  // point.
  EngineGrassType& sized = grass->types[index];
  sized.texLeft = TypeFloat(type, "tex coord left");
  sized.texTop = TypeFloat(type, "tex coord top");
  sized.texRight = TypeFloat(type, "tex coord right");
  sized.texBottom = TypeFloat(type, "tex coord bottom");
  sized.lvertAmp[0] = TypeFloat(type, "lvert amplitude 1");
  sized.lvertAmp[1] = TypeFloat(type, "lvert amplitude 2");
  sized.lvertSpeed[0] = TypeFloat(type, "lvert speed 1");
  sized.lvertSpeed[1] = TypeFloat(type, "lvert speed 2");
  sized.rvertAmp[0] = TypeFloat(type, "rvert amplitude 1");
  sized.rvertAmp[1] = TypeFloat(type, "rvert amplitude 2");
  sized.rvertSpeed[0] = TypeFloat(type, "rvert speed 1");
  sized.rvertSpeed[1] = TypeFloat(type, "rvert speed 2");
  return true;
}

// Builds the generation attribute list from throwaway grass and tree types, used only for their
// member names, each paired with true. Duplicates are skipped, giving the nine shared names
// followed by size top.
void IPluginImpl::BuildGenerationAttributeList() {
  std::vector<std::string> names;
  CRerovideGrassObject().AppendGenerationNames(names);
  CRerovideTreeObject().AppendGenerationNames(names);
  m_generationAttributes.clear();
  for (const std::string& name : names) m_generationAttributes.push_back({name, true});
}

}  // namespace Rerovide
