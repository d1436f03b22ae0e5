// Job files of the vegetation plug-in's job-list actions: the input is
// the file (a "Job" block of member blocks and "ActionSpecData" blocks). Each
// action reads it, is cloned and written back; the automatic tool hands its
// settings to the named tool, and each dialog is closed as it opens.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "editorhost/editor_host.h"
#include "platform/mfc/dialog.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "shared/file/file.h"
#include "shared/parser/parse_tree.h"
#include "shared/parser/parser.h"
#include "shared/plugin/editor_action.h"
#include "shared/plugin/plugin_module.h"

namespace {

struct Setup {
  Setup() {
    Plugin_AttachModule(&Rerovide::kResources);
    folder = FuzzScratchFolder("rerovide_job_spec_fuzz");
    host = std::make_unique<editorhost::EditorHost>();
    host->recording = false;
    Rerovide::IPluginImpl& plugin = Rerovide::Plugin();
    Plugin_InitializeMe(plugin, host.get(), 0, &host->scene());
    host->AddInProcess(&plugin, "Rerovide", 0);
    plugin.OnNew();
  }
  ~Setup() {
    Rerovide::IPluginImpl& plugin = Rerovide::Plugin();
    plugin.OnNew();
    plugin.DropHostPointers();
    host.reset();
    Plugin_DetachModule();
  }
  std::string folder;
  std::unique_ptr<editorhost::EditorHost> host;
};

void Exercise(IEditorAction& action, const CTCPARSE_KEYWORD* job, const std::string& out) {
  action.ReadSpec(job);
  std::unique_ptr<IEditorAction> clone(action.Clone());
  try {
    fs::file file;
    file.Open(out.c_str(), 1);
    clone->WriteSpec(file);
    file.Commit();
  } catch (const fs::file_exception&) {
  }
  headless::PushModalScript([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
  clone->Process(nullptr, nullptr);
  headless::ClearModalScripts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string path = setup.folder + "/job.txt";
  if (!WriteFuzzInput(path, data, size)) return 0;
  const std::string declarations = std::string(kJobListDeclarations) + "!Job()\n";
  std::unique_ptr<CTCPARSE_KEYWORD> job(Parser_GetTreeFromTextFileDef(path.c_str(), declarations.c_str()));
  if (!job || !job->IsNamed("Job")) return 0;
  Rerovide::CEAJRerovideAutoTool tool;
  Exercise(tool, job.get(), setup.folder + "/tool.txt");
  Rerovide::CEAJRerovideCalcPlantLighting lighting;
  Exercise(lighting, job.get(), setup.folder + "/lighting.txt");
  return 0;
}
