// Scripts of the test editor's runner: the input is the script text, run by
// the runner's script mode on a fresh editor without plug-ins. Every file
// or folder a line names is taken to the scratch folder first.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "editorhost/editor_host.h"
#include "editorhost/script.h"
#include "platform/filesystem/filesystem.h"
#include "platform/mfc/dialog.h"

namespace {

// The word of `line` that names a file, or null.
std::string* FileWord(editorhost::ScriptLine& line) {
  std::vector<std::string>& w = line.words;
  if (w.size() == 2 && (w[0] == "write-heights" || w[0] == "save-level" || w[0] == "load-level" ||
                        w[0] == "program" || w[0] == "editor-data"))
    return &w[1];
  if (w.size() == 3 && w[0] == "job") return &w[2];
  return nullptr;
}

// The lines again as text, every word quoted; false when a word holds a quote.
bool Write(std::vector<editorhost::ScriptLine>& lines, const std::string& folder, std::string* text) {
  for (editorhost::ScriptLine& line : lines) {
    if (std::string* file = FileWord(line))
      *file = folder + "/file" + std::to_string(std::hash<std::string>()(*file) % 4);
    for (const std::string& word : line.words) {
      if (word.find('"') != std::string::npos) return false;
      *text += '"' + word + "\" ";
    }
    *text += '\n';
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = FuzzScratchFolder("editorhost_script_fuzz");
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  editorhost::Script script;
  std::string error;
  if (!editorhost::ParseScript(in, &script, &error)) return 0;
  std::string text;
  if (!Write(script.beforeStart, folder, &text)) return 0;
  text += "start\n";
  if (!Write(script.afterStart, folder, &text)) return 0;
  std::istringstream safe(text);
  std::ostringstream out, err;
  {
    editorhost::EditorHost host;
    editorhost::RunScriptMode(host, safe, out, err);
  }
  // The script mode mounts the program folder and the editor data each run.
  FS_init();
  FS_add_source(folder.c_str(), 1, 1, 1);
  headless::ClearModalScripts();
  return 0;
}
