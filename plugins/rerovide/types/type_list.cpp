// The plug-in's type list against the engine: deletion, updates, the types
// a loaded level brings, and mesh objects turned into trees.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/host/engine.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

// Writes the raw bytes of value into the member. It does nothing when the type lacks the name, so
// names that exist on only one kind are harmless.
void Set(IRerovideObject* type, const char* name, float value) {
  if (CMember* member = type->FindMember(name)) member->GetValue().SetFromData(&value);
}
void SetInt(IRerovideObject* type, const char* name, int value) {
  if (CMember* member = type->FindMember(name)) member->GetValue().SetFromData(&value);
}
// Passes the address of the char pointer, matching how AddString builds string members.
void SetText(IRerovideObject* type, const char* name, const char* text) {
  if (CMember* member = type->FindMember(name)) member->GetValue().SetFromData(&text);
}

// The file name and extension of a path.
std::string FileTitle(const char* path) {
  // A null path gives an empty title. The result is a copy, so it outlives path.
  const std::string text = path ? path : "";
  const size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

void RefreshPanel() {
  if (CRerovideView* view = CRerovideView::Live()) view->UpdateControls();
}

}  // namespace

// Deletes the given types, from one, many or both. Each pointer is first looked up in m_types, so
// a type listed twice or not owned here is skipped. Each deleted type loses its engine record, is
// dropped from every tool and from the property dialog, and is then freed.
void IPluginImpl::DeleteVegetationTypes(IRerovideObject* one, const std::list<IRerovideObject*>* many) {
  std::vector<IRerovideObject*> doomed;
  // The pointers are copied first, so removing from m_types below cannot disturb the walk even
  // when many is m_types itself.
  if (many) doomed.assign(many->begin(), many->end());
  if (one) doomed.push_back(one);
  for (IRerovideObject* type : doomed) {
    if (std::find(m_types.begin(), m_types.end(), type) == m_types.end()) continue;
    const uint8_t index = type->GetEngineIndex();
    if (index != kNoEngineIndex) {
      if (type->IsTree()) {
        if (IEngineTreeManager* trees = TreeManager()) trees->RemoveTreeType(index);
      } else if (IEngineGrassManager* grass = GrassManager()) {
        // After removal typeCount is one smaller, so the type whose index equals the new count
        // held the old last slot. For example, with 5 types, removing index 1 leaves count 4, and
        // the type at 4 becomes 1.
        grass->RemoveGrassType(index);
        // The engine moved its last grass type into the freed index.
        for (IRerovideObject* other : m_types)
          if (!other->IsTree() && other != type && other->GetEngineIndex() == grass->typeCount)
            other->SetEngineIndex(index);
      }
    }
    // Tools must not keep a pointer to a type that is about to be freed.
    for (IRerovideTool* tool : m_standardTools) tool->RemoveType(type);
    for (IRerovideTool* tool : m_predefinedTools) tool->RemoveType(type);
    if (m_objectDlg && m_objectDlg->GetObject() == type) m_objectDlg->SetObject(nullptr);
    m_types.remove(type);
    delete type;
  }
  // The panel is refreshed once after the whole batch, not once per type.
  if (!doomed.empty()) RefreshPanel();
}

// Pushes an edited type's values into its engine record. It then either refreshes the panel or,
// when the property dialog is visible, shows the type there again.
void IPluginImpl::OnObjectChanged(IRerovideObject* type, bool refreshPanel) {
  if (!type) return;
  if (type->IsTree())
    UpdateTreeTypeInEngine(type);
  else
    UpdateGrassTypeInEngine(type);
  if (refreshPanel)
    RefreshPanel();
  else if (m_objectDlg && m_objectDlg->IsWindowVisible())
    SetPropertiesObject(type, true);
}

// Creates a plug-in type for each usable tree record and each grass record, copying the record's
// values into the members, and appends them to m_types.
void IPluginImpl::LoadTypesFromEngine() {
  if (IEngineTreeManager* trees = TreeManager()) {
    // Every record: the count of types in use says nothing of where they
    // stand once a type below them was removed.
    for (int i = 0; i < 256; ++i) {
      const EngineTreeType& record = trees->types[i];
      // Records not in use, or with flag value 2 set, are skipped.
      if (!record.inUse || (record.flags & 2u)) continue;
      auto* type = new CRerovideTreeObject;
      type->SetName(record.typeName);
      type->SetEngineIndex(static_cast<uint8_t>(i));
      SetText(type, "mesh", record.meshName ? record.meshName : "");
      Set(type, "size top", record.sizeTop);
      // Inverts flags bit 0, the reverse of what UpdateTreeTypeInEngine writes, and stores the
      // result as one byte like AddBool.
      const uint8_t collision = (record.flags & 1u) ? 0 : 1;
      if (CMember* member = type->FindMember("collision")) member->GetValue().SetFromData(&collision);
      Set(type, "size base", record.sizeBase);
      Set(type, "distance", record.distance);
      Set(type, "scale min", record.scaleMin);
      Set(type, "scale max", record.scaleMax);
      Set(type, "visibility range", record.visibilityRange);
      Set(type, "blend range", record.blendRange);
      SetInt(type, "priority", record.priority);
      Set(type, "max slope [deg]", record.maxSlope);
      Set(type, "altitude max", record.altitudeMax);
      Set(type, "altitude min", record.altitudeMin);
      SetInt(type, "rand factor", record.randFactor);
      m_types.push_back(type);
    }
  }
  if (IEngineGrassManager* grass = GrassManager()) {
    // The count is clamped to 0 to 255, so indices stay below kNoEngineIndex. For example, 300
    // gives 255 types at indices 0 to 254, and a negative count gives none.
    const int count = grass->types ? std::min(std::max(grass->typeCount, 0), 255) : 0;
    for (int i = 0; i < count; ++i) {
      const EngineGrassType& record = grass->types[i];
      auto* type = new CRerovideGrassObject;
      type->SetName(record.typeName);
      type->SetEngineIndex(static_cast<uint8_t>(i));
      SetInt(type, "priority", record.priority);
      Set(type, "size base", record.sizeBase);
      Set(type, "distance", record.distance);
      Set(type, "scale min", record.scaleMin);
      Set(type, "scale max", record.scaleMax);
      Set(type, "max slope [deg]", record.maxSlope);
      Set(type, "altitude min", record.altitudeMin);
      Set(type, "altitude max", record.altitudeMax);
      Set(type, "tex coord left", record.texLeft);
      Set(type, "tex coord top", record.texTop);
      Set(type, "tex coord right", record.texRight);
      Set(type, "tex coord bottom", record.texBottom);
      Set(type, "visibility range", record.visibilityRange);
      // The material is a fixed-size array that may lack a terminating null, so strnlen bounds the
      // copy.
      const std::string material(record.material, strnlen(record.material, sizeof record.material));
      SetText(type, "material", material.c_str());
      Set(type, "width", record.width);
      Set(type, "height", record.height);
      Set(type, "lvert amplitude 1", record.lvertAmp[0]);
      Set(type, "lvert amplitude 2", record.lvertAmp[1]);
      Set(type, "lvert speed 1", record.lvertSpeed[0]);
      Set(type, "lvert speed 2", record.lvertSpeed[1]);
      Set(type, "rvert amplitude 1", record.rvertAmp[0]);
      Set(type, "rvert amplitude 2", record.rvertAmp[1]);
      Set(type, "rvert speed 1", record.rvertSpeed[0]);
      Set(type, "rvert speed 2", record.rvertSpeed[1]);
      SetInt(type, "rand factor", record.randFactor);
      m_types.push_back(type);
    }
  }
}

// Replaces each editor object of the matching kind and class with a tree instance, using the
// engine record for its mesh. If the mesh has no record, one is created with defaults. Objects
// whose tree was added are deleted together at the end, and the others are kept and reported.
void IPluginImpl::ConvertMeshObjectsToTrees() {
  IEditorApp* app = GetApp();
  IEngineTreeManager* trees = TreeManager();
  if (!app || !trees) return;
  CPooledList all;
  app->GetAllObjects(&all, 1);
  CPooledList converted;
  int kept = 0;
  for (CPooledListCell* cell = all.GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    const char* className = object->GetClassName();
    // Only objects that pass this IsKindOf check and have the class name MeshObjectToTree are
    // converted.
    if (!object->IsKindOf(0x4001) || !className || std::strcmp(className, "MeshObjectToTree") != 0) continue;
    const std::string title = FileTitle(object->GetMeshName());
    int index = trees->FindTreeType(title.c_str(), false);
    // A negative index or kNoEngineIndex means the lookup found nothing usable, so a new record is
    // requested.
    if (index < 0 || index >= kNoEngineIndex) {
      index = trees->FindTreeType(title.c_str(), true);
      if (index < 0 || index >= kNoEngineIndex) {
        Console_Printf("Cannot create tree type for %s\n", title.c_str());
        continue;
      }
      EngineTreeType& record = trees->types[index];
      free(record.typeName);
      // The type name is the mesh title without its extension, so oak.mesh gives oak. A title with
      // no dot is kept whole, because npos takes the full length.
      record.typeName = _strdup(title.substr(0, title.find_last_of('.')).c_str());
      // These defaults equal the starting values that the tree type constructors give the same
      // members.
      record.scaleMin = record.scaleMax = 1.0f;
      record.priority = 1000;
      record.visibilityRange = 22000.0f;
      record.blendRange = 15000.0f;
      record.sizeBase = record.sizeTop = record.distance = 0;
      record.altitudeMin = record.altitudeMax = -1.0f;
      record.maxSlope = 90.0f;
      record.randFactor = 1;
    }
    // The instance takes flags bit 0 of the object.
    const TreeInstanceDesc desc{static_cast<uint8_t>(index), object->GetWorldMatrix(),
                                static_cast<uint8_t>(object->GetFlags() & 1u)};
    if (AddTreeOf(object, desc, "ConvertMeshObjectsToTrees"))
      converted.AddTail(object);
    else
      ++kept;
  }
  ReportObjectsKept(kept);
  // Objects are deleted only after the walk, in one call, so every object in the list stays valid
  // while the loop reads it.
  if (converted.GetCount() > 0) app->DeleteObjects(&converted);
}

}  // namespace Rerovide
