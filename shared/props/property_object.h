// Something whose properties the editor shows and edits: a list of members.
#pragma once

#include <list>

class CMember;

class IPropertyObject {
 public:
  virtual ~IPropertyObject() = default;
  virtual std::list<CMember*>& GetMembers() = 0;
  virtual const std::list<CMember*>& GetMembers() const = 0;
  // The first member whose name equals `name` exactly; null when none.
  virtual CMember* FindMember(const char* name) = 0;
  virtual const CMember* FindMember(const char* name) const = 0;
};
