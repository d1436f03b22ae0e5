// The terrain plug-in object driven in process over a fresh test editor,
// started as the editor starts it.
#pragma once

#include <sys/stat.h>

#include "platform/mfc/file_dialog.h"
#include "platform/win32/msgbox.h"
#include "plugins/landrik/modes/mode_terraforming.h"
#include "plugins/landrik/tests/landrik_fixture.h"

namespace testing_landrik {

class LandrikPluginTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    ASSERT_TRUE(AttachModule());
    // The default brush bitmap under the data path.
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/brushes", 0755), 0);
    WriteGreyPng("data/brushes/round.png", 4, 4, std::vector<uint8_t>(16, 255));
    host = std::make_unique<EditorHost>();
    ASSERT_EQ(Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene()), &plugin());
    host->AddInProcess(&plugin(), "Landrik", 3);
    plugin().Initialize();
  }
  void TearDown() override {
    plugin().OnNew();
    plugin().Shutdown();
    plugin().DropHostPointers();
    host.reset();
    testkit::DataDirTest::TearDown();
  }

  IPluginImpl& plugin() { return Landrik::Plugin(); }
  editorhost::Scene& scene() { return host->scene(); }
  // Ops recorded since `from` (an index into the host's calls).
  std::vector<std::string> OpsFrom(size_t from, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (size_t i = from; i < host->calls.size(); ++i)
      if (host->calls[i].op.compare(0, prefix.size(), prefix) == 0) out.push_back(host->calls[i].op);
    return out;
  }
  size_t Count(const std::string& op) {
    size_t n = 0;
    for (const auto& call : host->calls) n += call.op == op;
    return n;
  }
  // The working brush of a function, made current.
  ILandrikBrush* UseBrush(const char* function) {
    ILandrikBrush* brush = plugin().Brushes().FindBrushByFunction(function);
    plugin().SetCurrentBrush(brush);
    return brush;
  }

  std::unique_ptr<EditorHost> host;
};

}  // namespace testing_landrik
