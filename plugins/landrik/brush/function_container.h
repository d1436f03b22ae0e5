// The function prototypes, unique by class name, that brushes clone from.
#pragma once

#include <list>

namespace Landrik {

class ILandrikFunction;

class CFunctionContainer {
 public:
  CFunctionContainer() = default;
  virtual ~CFunctionContainer();
  CFunctionContainer(const CFunctionContainer&) = delete;
  CFunctionContainer& operator=(const CFunctionContainer&) = delete;

  // Takes the prototype; null and a class name already present are refused.
  bool AddFunction(ILandrikFunction* function);
  ILandrikFunction* FindFunction(const char* className) const;
  // Deletes every prototype.
  void Clear();

 private:
  std::list<ILandrikFunction*> m_functions;
};

}  // namespace Landrik
