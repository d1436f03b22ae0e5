#include "platform/win32/handles.h"

#include <cstdint>
#include <map>
#include <utility>

namespace win32 {
namespace {

std::map<uintptr_t, std::unique_ptr<HandleObject>>& Table() {
  static std::map<uintptr_t, std::unique_ptr<HandleObject>> table;
  return table;
}

uintptr_t g_next = 0x1000;

}  // namespace

HANDLE Handle_Add(std::unique_ptr<HandleObject> object) {
  uintptr_t key = g_next;
  g_next += 4;
  Table()[key] = std::move(object);
  return reinterpret_cast<HANDLE>(key);
}

HandleObject* Handle_Get(HANDLE handle) {
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  return it == Table().end() ? nullptr : it->second.get();
}

bool Handle_Remove(HANDLE handle) { return Table().erase(reinterpret_cast<uintptr_t>(handle)) > 0; }

size_t Handle_Count() { return Table().size(); }

}  // namespace win32

BOOL CloseHandle(HANDLE handle) { return win32::Handle_Remove(handle) ? TRUE : FALSE; }
