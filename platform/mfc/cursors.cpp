// LoadCursorA: the system arrow, or a cursor of a module's resource table.
#include "platform/mfc/module_state.h"
#include "platform/mfc/resources.h"
#include "platform/win32/window.h"

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  if (!instance) {
    if (name == IDC_ARROW) return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x40000 + id));
    return nullptr;
  }
  const AFX_RESOURCE_TABLE* table = headless::ModuleResources(instance);
  if (!table || !table->cursors) return nullptr;
  for (size_t i = 0; i < table->cursorCount; ++i) {
    // The entry's address stands for the loaded cursor.
    if (table->cursors[i].id == id)
      return reinterpret_cast<HCURSOR>(const_cast<AFX_CURSOR_RESOURCE*>(&table->cursors[i]));
  }
  return nullptr;
}
