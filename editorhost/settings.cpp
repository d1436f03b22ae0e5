// The test editor's settings text: every plug-in's options in one script.
#include <memory>

#include "editorhost/editor_host.h"
#include "shared/file/file.h"
#include "shared/parser/ctcparse.h"

namespace editorhost {

// Plug-ins write in Plugins() order, each through Call, and Commit runs only after all of them
// have written. A file_exception from any of these steps gives false. Close runs on every path.
bool EditorHost::SaveSettings(const std::string& path) {
  fs::file file;
  bool ok = false;
  try {
    if (file.Open(path.c_str(), 1)) {
      file.Printf("// Settings of the test editor: every plug-in's options.\n");
      for (LoadedPlugin* p : Plugins()) Call(p, "SaveOptions", [&] { p->plugin->SaveOptions(&file); });
      file.Commit();
      ok = true;
    }
  } catch (const fs::file_exception&) {
    ok = false;
  }
  file.Close();
  if (!ok) Fail("SaveSettings: cannot write " + path);
  return ok;
}

// The file is read and parsed before any plug-in is called. On either failure no LoadOptions runs.
// The tree is shared by all plug-ins and freed on return.
bool EditorHost::LoadSettings(const std::string& path) {
  CTCParse parser(path.c_str(), CTCParse::Callbacks());
  if (!parser.ReadFile(path.c_str())) {
    Fail("LoadSettings: cannot read " + path);
    return false;
  }
  if (!parser.Parse()) {
    Fail("LoadSettings: " + path + " does not parse");
    return false;
  }
  std::unique_ptr<CTCPARSE_KEYWORD> tree(parser.TakeTree());
  for (LoadedPlugin* p : Plugins()) Call(p, "LoadOptions", [&] { p->plugin->LoadOptions(tree.get()); });
  return true;
}

}  // namespace editorhost
