// The test editor's main frame, plug-in tool bars and the plug-in panel.
#include "editorhost/editor_host.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/toolbar.h"

namespace editorhost {

// The 1280×960 frame is made on first use and registered as the headless main window. After a
// failure nothing is kept, so the next call tries again.
CWnd* EditorHost::MainFrame() {
  if (!m_frame) {
    auto frame = std::make_unique<CWnd>();
    if (!frame->Create(nullptr, mainTitle.c_str(), WS_VISIBLE, CRect(0, 0, 1280, 960), nullptr, 0)) {
      Fail("the main frame cannot be created");
      return nullptr;
    }
    m_frame = std::move(frame);
    headless::SetMainWnd(m_frame.get());
  }
  return m_frame.get();
}

void EditorHost::SetMainTitle(const std::string& title) {
  // The title is stored even without a frame, so a frame created later starts with it.
  mainTitle = title;
  if (m_frame) m_frame->SetWindowText(title.c_str());
}

bool EditorHost::CreatePluginToolBar(CToolBar* bar, unsigned resourceId) {
  Record("IEditorApp::CreatePluginToolBar", std::to_string(resourceId));
  CWnd* frame = MainFrame();
  if (!bar || !frame) {
    Fail("CreatePluginToolBar: no tool bar");
    return false;
  }
  // Both Create and LoadToolBar must succeed. On failure the bar is not listed in toolBars.
  if (!bar->Create(frame) || !bar->LoadToolBar(resourceId)) {
    Fail("CreatePluginToolBar: tool bar " + std::to_string(resourceId) + " cannot be made");
    return false;
  }
  toolBars.push_back(bar);
  return true;
}

bool EditorHost::ShowPluginView(const CRuntimeClass* viewClass) {
  Record("IEditorApp::ShowPluginView", viewClass && viewClass->m_lpszClassName ? viewClass->m_lpszClassName : "(null)");
  // Any earlier view is destroyed first, even when the new one then fails, so at most one plug-in
  // view exists.
  DestroyPluginView();
  if (!viewClass) {
    Fail("ShowPluginView: no class");
    return false;
  }
  CObject* object = viewClass->CreateObject();
  // The runtime class may make any CObject; anything that is not a form view is deleted.
  auto* view = dynamic_cast<CFormView*>(object);
  if (!view) {
    delete object;
    Fail(std::string("ShowPluginView: ") + viewClass->m_lpszClassName + " makes no form view");
    return false;
  }
  CWnd* frame = MainFrame();
  if (!frame || !view->Create(nullptr, viewClass->m_lpszClassName, WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 720), frame,
                              kPluginViewId)) {
    delete view;
    Fail(std::string("ShowPluginView: ") + viewClass->m_lpszClassName + " cannot be created");
    return false;
  }
  m_pluginView = view;
  // OnInitialUpdate runs through Call on behalf of the current caller, after m_pluginView is set.
  Call(const_cast<LoadedPlugin*>(m_caller), "OnInitialUpdate", [view] { view->OnInitialUpdate(); });
  return true;
}

void EditorHost::HidePluginView() {
  Record("IEditorApp::HidePluginView");
  DestroyPluginView();
}

void EditorHost::DestroyPluginView() {
  CFormView* view = m_pluginView;
  if (!view) return;
  // The member is cleared before destruction, so any call made during DestroyWindow finds no view.
  m_pluginView = nullptr;
  view->DestroyWindow();
  delete view;
}

CWnd* EditorHost::FindControl(bool panel, int id) {
  if (panel) return m_pluginView ? m_pluginView->GetDlgItem(id) : nullptr;
  // The first visible dialog holding the control, oldest first.
  for (CWnd* window : headless::AttachedWindows()) {
    auto* dialog = dynamic_cast<CDialog*>(window);
    if (dialog && dialog->IsWindowVisible())
      if (CWnd* control = dialog->GetDlgItem(id)) return control;
  }
  return nullptr;
}

}  // namespace editorhost
