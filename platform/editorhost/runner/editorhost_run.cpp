// Command-line runner of the test editor: loads the plug-ins named on the
// command line, runs their life cycle once and prints every call they made
// into the editor and every failure. Exit code 1 when anything failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/editorhost/editor_host.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--initialize-first] plugin.so...\n", argv[0]);
    return 2;
  }
  editorhost::EditorHost host;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--initialize-first") == 0) {
      host.initializeBeforeShortcuts = true;
      continue;
    }
    std::string error;
    if (host.Load(argv[i], &error) != editorhost::LoadResult::Ok)
      std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
  }
  host.StartAll();
  host.ShutdownAll();
  host.UnloadAll();
  for (const editorhost::HostCall& call : host.calls)
    std::printf("%s(%s)\n", call.op.c_str(), call.args.c_str());
  for (const std::string& failure : host.failures) std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
  return host.failures.empty() ? 0 : 1;
}
