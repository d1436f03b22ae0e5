// MFC's module state: the application's and the extension modules' instance
// handles, the current resource handle and the chain of extension modules
// (CDynLinkLibrary) searched for resources. One per process, on the thread
// that first used the layer.
#pragma once

#include "platform/mfc/resources.h"
#include "platform/win32/types.h"
#include "platform/win32/ui_thread.h"

// Set up by the module itself before AfxInitExtensionModule: `resources` is
// its resource table (or null).
struct AFX_EXTENSION_MODULE {
  BOOL bInitialized;
  HMODULE hModule;
  HMODULE hResource;
  const AFX_RESOURCE_TABLE* resources;
};

// Marks the module initialised with its instance handle. FALSE for a null
// handle (and when a test asked for the next initialisation to fail).
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance);
// Destroys the module's CDynLinkLibrary objects and marks it uninitialised.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL all = FALSE);

// A link of the resource chain; created by a module after its
// initialisation, destroyed by AfxTermExtensionModule.
class CDynLinkLibrary {
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& module);
  virtual ~CDynLinkLibrary();
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

  HMODULE m_hModule;
  HMODULE m_hResource;
  const AFX_RESOURCE_TABLE* m_resources;
  AFX_EXTENSION_MODULE* m_module;
};

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
HINSTANCE AfxGetInstanceHandle();
// The application's main window, or null.
class CWnd;
CWnd* AfxGetMainWnd();

namespace headless {

// The window AfxGetMainWnd gives (null: none).
void SetMainWnd(CWnd* window);

// The application's own module: its instance handle and resources. The
// current resource handle becomes the application's when it was unset.
void SetAppModule(HINSTANCE instance, const AFX_RESOURCE_TABLE* resources);
// The next AfxInitExtensionModule fails.
void FailNextExtensionModuleInit();
// Number of CDynLinkLibrary links alive.
int DynLinkLibraryCount();
// The resource table of a module in the chain (or the application), or null.
const AFX_RESOURCE_TABLE* ModuleResources(HINSTANCE instance);
// Forgets the application module, the chain and the resource handle.
void ResetModuleState();

}  // namespace headless
