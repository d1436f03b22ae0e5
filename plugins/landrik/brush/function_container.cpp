/*
 * Owns the function prototypes and finds them by class name with a case-sensitive strcmp.
 * AddFunction uses FindFunction to refuse a second prototype of the same class, and Clear, also
 * run by the destructor, deletes them all.
 */
#include "plugins/landrik/brush/function_container.h"

#include <cstring>

#include "plugins/landrik/stroke/landrik_function.h"
#include "shared/log/log.h"

namespace Landrik {

CFunctionContainer::~CFunctionContainer() { Clear(); }

void CFunctionContainer::Clear() {
  for (ILandrikFunction* function : m_functions) delete function;
  m_functions.clear();
}

bool CFunctionContainer::AddFunction(ILandrikFunction* function) {
  if (!function) {
    Log_Printf("[CFunctionContainer::AddFunction] pFunction == NULL\n");
    return false;
  }
  // A refused function stays the caller's to delete.
  if (FindFunction(function->GetClassName())) {
    Log_Printf("[CFunctionContainer::AddFunction] function of name %s already exists\n", function->GetClassName());
    return false;
  }
  m_functions.push_back(function);
  return true;
}

ILandrikFunction* CFunctionContainer::FindFunction(const char* className) const {
  // A null name finds nothing, so callers may pass text read from a file that may be missing.
  if (!className) return nullptr;
  for (ILandrikFunction* function : m_functions)
    if (std::strcmp(function->GetClassName(), className) == 0) return function;
  return nullptr;
}

}  // namespace Landrik
