// Command-line runner of the test editor: loads the plug-ins named on the
// command line, runs their life cycle once (or a script of user actions) and
// prints every call they made into the editor and every failure. Exit code 1
// when anything failed, 2 on a bad command line or script.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "editorhost/editor_host.h"
#include "editorhost/script.h"

int main(int argc, char** argv) {
  const char* usage = "usage: %s [--initialize-first] [--script FILE] plugin.so...\n";
  editorhost::EditorHost host;
  host.RegisterEditorClasses();
  const char* scriptPath = nullptr;
  int loaded = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--initialize-first") == 0) {
      host.initializeBeforeShortcuts = true;
      continue;
    }
    if (std::strcmp(argv[i], "--script") == 0) {
      if (++i == argc) {
        std::fprintf(stderr, usage, argv[0]);
        return 2;
      }
      scriptPath = argv[i];
      continue;
    }
    ++loaded;
    std::string error;
    if (host.Load(argv[i], &error) != editorhost::LoadResult::Ok)
      std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
  }
  if (loaded == 0) {
    std::fprintf(stderr, usage, argv[0]);
    return 2;
  }
  if (scriptPath) {
    std::ifstream script(scriptPath);
    if (!script) {
      std::fprintf(stderr, "%s: cannot read\n", scriptPath);
      return 2;
    }
    std::ostringstream printed;
    std::ostringstream errors;
    const int status = editorhost::RunScriptMode(host, script, printed, errors, &std::cerr);
    if (status != 0) {
      std::fprintf(stderr, "%s: %s", scriptPath, errors.str().c_str());
      return status;
    }
    std::fputs(printed.str().c_str(), stdout);
  } else {
    host.StartAll();
    host.ShutdownAll();
    host.UnloadAll();
  }
  for (const editorhost::HostCall& call : host.calls)
    std::printf("%s(%s)\n", call.op.c_str(), call.args.c_str());
  for (const auto& counted : host.callCounts)
    if (const uint64_t more = host.CallsNotKept(counted.first))
      std::printf("%s: %llu more calls\n", counted.first.c_str(), static_cast<unsigned long long>(more));
  for (const std::string& failure : host.failures) std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
  return host.failures.empty() ? 0 : 1;
}
