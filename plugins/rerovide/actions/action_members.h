// Members of the plug-in's actions, read by name and type: a missing member
// or one of another type gives the default.
#pragma once

#include <string>

#include "shared/plugin/editor_action.h"

class CMember;

namespace Rerovide {

CMember* ActionMember(const char* name, int type, const char* typeName, const char* category, const void* initial);
bool MemberBool(const CEditorAction& action, const char* name, bool fallback = false);
int MemberInt(const CEditorAction& action, const char* name, int fallback = 0);
float MemberFloat(const CEditorAction& action, const char* name, float fallback);
std::string MemberString(const CEditorAction& action, const char* name);

}  // namespace Rerovide
