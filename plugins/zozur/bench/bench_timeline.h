// A timeline control without an editor for the benchmarks: a top-level
// frame of the given client size holding it, and `rows` rows, every third
// hidden when asked.
#pragma once

#include <memory>

#include "editorhost/editor_host.h"
#include "platform/win32/msgbox.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "shared/plugin/plugin_module.h"

struct BenchTimeline {
  BenchTimeline(int width, int height, int rows, bool hideThirds) {
    frame.Create(nullptr, "scenario", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    ctrl = std::make_unique<Zozur::CZozurMainCtrl>();  // no editor: the default records
    headless::ClearMessageBoxes();
    ctrl->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &frame, 1);
    for (int i = 0; i < rows; ++i)
      if (Zozur::CTrackCtrl* row = ctrl->AddRow(false)) row->SetShown(!hideThirds || i % 3 != 0);
  }
  ~BenchTimeline() {
    ctrl.reset();
    frame.DestroyWindow();
  }
  CWnd frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
};

// The test editor, not recording, with the film plug-in's code started and
// a new level; the plug-in is shut down with it.
struct BenchEditor {
  BenchEditor() {
    static const struct Module {
      Module() { Plugin_AttachModule(&Zozur::kResources); }
      ~Module() { Plugin_DetachModule(); }
    } module;
    host = std::make_unique<editorhost::EditorHost>();
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    Plugin_InitializeMe(plugin, host.get(), 3, &host->scene());
    host->AddInProcess(&plugin, "Zozur", 3);
    plugin.Initialize();
    host->NewLevel();
    host->recording = false;
  }
  ~BenchEditor() {
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    plugin.OnNew();
    plugin.Shutdown();
    plugin.DropHostPointers();
  }
  std::unique_ptr<editorhost::EditorHost> host;
};
