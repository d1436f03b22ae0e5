/*
 * Reads an editor action's members by name, taking a member only when its stored type matches the
 * one asked for. It also builds new members that carry a type name, for the actions' constructors.
 * Every getter goes through Typed, so a missing member and a member of another type both give the
 * caller's fallback.
 */
#include "plugins/rerovide/actions/action_members.h"

#include "shared/props/member.h"
#include "shared/props/member_value.h"

namespace Rerovide {

namespace {

const CMemberValue* Typed(const CEditorAction& action, const char* name, int type) {
  const CMember* member = action.FindMember(name);
  // Null when no member has that name, and also when its type differs, for example MEMBER_INT
  // asked of a bool member.
  return member && member->GetType() == type ? &member->GetValue() : nullptr;
}

}  // namespace

CMember* ActionMember(const char* name, int type, const char* typeName, const char* category, const void* initial) {
  auto* member = new CMember(name, type, initial, category, 0);
  member->SetTypeName(typeName);
  return member;
}

bool MemberBool(const CEditorAction& action, const char* name, bool fallback) {
  const CMemberValue* value = Typed(action, name, MEMBER_BOOL);
  return value ? value->GetBool() : fallback;
}

int MemberInt(const CEditorAction& action, const char* name, int fallback) {
  const CMemberValue* value = Typed(action, name, MEMBER_INT);
  return value ? value->GetInt() : fallback;
}

float MemberFloat(const CEditorAction& action, const char* name, float fallback) {
  const CMemberValue* value = Typed(action, name, MEMBER_FLOAT);
  return value ? value->GetFloat() : fallback;
}

std::string MemberString(const CEditorAction& action, const char* name) {
  const CMemberValue* value = Typed(action, name, MEMBER_STRING);
  const char* text = value ? value->GetString() : nullptr;
  // A string member that holds null gives an empty string, as a missing member does.
  return text ? text : "";
}

}  // namespace Rerovide
