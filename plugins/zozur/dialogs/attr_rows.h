// One row of the key attributes list: an owned typed member and the
// handler of its "..." button, and what a handler receives and answers.
#pragma once

#include <memory>
#include <string>

#include "shared/props/member.h"

class IEngineObject;

namespace Zozur {

struct AttrButtonRequest {
  std::string text;               // the row's value text; the handler's answer
  IEngineObject* object = nullptr;  // the object the key refers to
  int fxType = 0;                   // the key kind as an engine effect type
};

typedef void (*AttrButtonHandler)(AttrButtonRequest* request);

struct AttrRow {
  AttrRow(CMember* member, AttrButtonHandler handler) : member(member), handler(handler) {}
  std::unique_ptr<CMember> member;
  AttrButtonHandler handler;
};

}  // namespace Zozur
