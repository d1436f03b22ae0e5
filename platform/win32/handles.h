// The process's table of kernel handles (files, the console, later other
// kernel objects). Each family registers its own object kind; CloseHandle
// releases any of them.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/win32/types.h"

// Closes a kernel handle of any kind; FALSE for an unknown handle.
BOOL CloseHandle(HANDLE handle);

namespace win32 {

class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

// Registers `object` and returns its new handle (never null or
// INVALID_HANDLE_VALUE).
HANDLE Handle_Add(std::unique_ptr<HandleObject> object);
// The object behind a handle, or null for an unknown handle.
HandleObject* Handle_Get(HANDLE handle);
// Typed look-up: null when the handle is unknown or of another kind.
template <class T>
T* Handle_As(HANDLE handle) {
  return dynamic_cast<T*>(Handle_Get(handle));
}
// Destroys the object; false for an unknown handle.
bool Handle_Remove(HANDLE handle);
// Handles open now (tests check that nothing is left open).
size_t Handle_Count();

}  // namespace win32
