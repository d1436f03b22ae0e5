// A plug-in that implements only the slots every plug-in must implement,
// and otherwise keeps the defaults.
#include <cstring>

#include "editorhost/testplugins/test_requests.h"
#include "shared/log/log.h"
#include "shared/plugin/plugin_module.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/class_registry.h"

namespace {

// Overrides only the required slots and keeps every default, so tests can check the default
// behaviour.
class MinimalPlugin : public CPluginBase {
 public:
  void GetCommandText(int index, int, char* out) override {
    // Gives an empty text, and only for its own index; any other index leaves the buffer as it
    // was.
    if (out && index == GetOwnIndex()) out[0] = '\0';
  }
  void Initialize() override {}
  void Activate(bool) override {}
  void Shutdown() override {}
  void OnCommand(int, int) override {}
  int* GetID(int* out) override {
    if (out) *out = static_cast<int>(GetIdWord());
    return out;
  }
  int GetType() override { return TEST_TYPE_MINIMAL; }
  // Counts events and records the resource handle current inside the switch, which the broadcast
  // test compares with this module's own handle.
  void OnEvent(int code, void*) override {
    CResourceSwitch guard;
    ++m_events;
    m_handleInEvent = AfxGetResourceHandle();
    if (code == PLUGIN_EVENT_HOST_SHUTDOWN) DropHostPointers();
  }
  // Answers only the report and registry requests; every other request code is ignored.
  void OnRequest(int code, int, void* in, void* out) override {
    if (code == TEST_REQUEST_REPORT && out) {
      *static_cast<TestPluginReport*>(out) = ModuleReport(m_handleInEvent, m_events);
    } else if (code == TEST_REQUEST_SET_REGISTRY) {
      Props_SetClassRegistry(static_cast<CClassRegistry*>(in));
    }
  }

 private:
  int m_events = 0;
  HINSTANCE m_handleInEvent = nullptr;
};

MinimalPlugin g_plugin;

}  // namespace

// No resource table, so this module brings no templates or strings of its own.
PLUGIN_MODULE_ENTRY(nullptr)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
