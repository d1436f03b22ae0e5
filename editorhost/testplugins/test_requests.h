// Requests the test plug-ins answer, so that tests can look inside them.
#pragma once

#include <cstring>
#include <string>

#include "platform/win32/types.h"
#include "shared/log/log.h"
#include "shared/plugin/plugin_module.h"
#include "shared/props/class_registry.h"

enum {
  TEST_REQUEST_REPORT = 100,           // out: TestPluginReport
  TEST_REQUEST_SET_REGISTRY = 101,     // in: the registry pointer to keep
  TEST_REQUEST_THROW = 102,            // throws inside a resource switch
  TEST_REQUEST_BROADCAST = 103,        // broadcasts event 7 inside a resource switch
  TEST_REQUEST_STRING = 104,           // out: std::string, string 1 looked up inside a resource switch
  TEST_REQUEST_DESTRUCTOR_FLAG = 105,  // in: int* set to 1 when the plug-in object is destroyed
  TEST_REQUEST_GROUP_MEMBERS = 106,    // in: a group; out: TestListReport
  TEST_REQUEST_REFUSE_DELETE = 107,    // in: int*, non-zero refuses deletions
  TEST_REQUEST_DELETE_ON_EVENT = 108,  // in: an object the plug-in deletes on the next event 4
  // in: a film; the plug-in adds a camera track "PluginCam" with a camera
  // position key (1, 2, 3) at 1 s made by the level's key factory;
  // out: CFilmKey*, the key (null when something was missing)
  TEST_REQUEST_FILM_KEY = 109,
};

// A list of the plug-in's own, filled by the host's GetGroupMembers, then
// dropped as the plug-in's last list.
struct TestListReport {
  int count;
  int cellsFromListPool;   // cells whose pool is the list's pool
  bool listPoolIsModules;  // the list took this module's pool
  bool poolFreed;          // no module pool left after the list went
  int poolsFreed;          // pools this module's code freed meanwhile
};

enum {
  TEST_TYPE_FULL = 50,
  TEST_TYPE_MINIMAL = 51,
  TEST_CHUNK_VALUE = 5400,  // the object's value, 8 bytes
  TEST_CHUNK_SHORT = 5401,  // 10 bytes of which the plug-in reads 2
};

// What a plug-in sees of its own copy of the shared library.
struct TestPluginReport {
  const void* logFunction;    // address of Log_Printf in this module
  const void* classRegistry;  // Props_GetClassRegistry()
  HINSTANCE module;           // the module's instance handle
  HINSTANCE handleInEvent;    // resource handle seen in the last OnEvent
  int events;                 // OnEvent calls
  int modeMouseDowns;         // mouse presses that reached the plug-in's mode
  int loadChunkCalls;
  int deleteParamsCalls;
  int eventCodes[8];  // the last event codes, oldest first, 0 when unused
};

// What this module's copy of the library holds; the caller adds its own
// counters.
inline TestPluginReport ModuleReport(HINSTANCE handleInEvent, int events) {
  TestPluginReport report;
  std::memset(&report, 0, sizeof report);
  report.logFunction = reinterpret_cast<const void*>(&Log_Printf);
  report.classRegistry = Props_GetClassRegistry();
  report.module = Plugin_GetModuleHandle();
  report.handleInEvent = handleInEvent;
  report.events = events;
  return report;
}
