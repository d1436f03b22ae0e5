// What the tree list control's source files share; not for users of the control.
#pragma once

#include <string>

#include "shared/controls/tree_list_ctrl.h"
#include "shared/props/member.h"

namespace tree_list {

// Width of an item's "..." button.
constexpr int kButtonWidth = 24;

inline bool IsEnumMember(const CMember& member) {
  return member.GetEnumKind() == 1 && member.GetType() == MEMBER_INT;
}

inline std::string TypeNameOfElements(const CMember& list) { return list.GetTypeName(); }

}  // namespace tree_list
