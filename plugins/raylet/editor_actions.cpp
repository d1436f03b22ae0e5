/*
 * Builds the property members of the plug-in's two editor actions. Each member is named and typed,
 * sits in the Properties group, and has an initial value or none. The objects action's description
 * comes from its all-objects flag.
 */
#include "plugins/raylet/editor_actions.h"

#include "shared/props/member.h"
#include "shared/props/member_value.h"

namespace Raylet {

namespace {

// The member's type code and type name are both set, each action passing a matching pair such as
// MEMBER_BOOL with "bool".
CMember* Member(const char* name, int type, const char* typeName, const void* initial) {
  auto* member = new CMember(name, type, initial, "Properties", 0);
  member->SetTypeName(typeName);
  return member;
}

}  // namespace

CEAJGenerateLightmapsForObjects::CEAJGenerateLightmapsForObjects() {
  const bool no = false;
  AddMember(Member("Generate for all objects", MEMBER_BOOL, "bool", &no));
  // A null initial value leaves the list empty.
  AddMember(Member("Objects ID", MEMBER_OBJECTREFLIST, "string", nullptr));
}

std::string CEAJGenerateLightmapsForObjects::GetDescription() const {
  const CMember* all = FindMember("Generate for all objects");
  // A missing member and a false value both give "some".
  return std::string(GetName()) + " - " + (all && all->GetValue().GetBool() ? "all" : "some");
}

CEAJGenerateTerrainLightmap::CEAJGenerateTerrainLightmap() {
  const bool no = false;
  const int zero = 0;
  const float origin[3] = {0, 0, 0};
  AddMember(Member("File name", MEMBER_STRING, "string", nullptr));
  AddMember(Member("Use sun", MEMBER_BOOL, "bool", &no));
  AddMember(Member("Extents min", MEMBER_VECTOR, "vector", origin));
  // Both extents start at the origin, so the box is empty until the user edits it.
  AddMember(Member("Extents max", MEMBER_VECTOR, "vector", origin));
  AddMember(Member("Whole terrain", MEMBER_BOOL, "bool", &no));
  AddMember(Member("Width", MEMBER_INT, "int", &zero));
  AddMember(Member("Height", MEMBER_INT, "int", &zero));
  AddMember(Member("Raytrace both directions", MEMBER_BOOL, "bool", &no));
}

}  // namespace Raylet
