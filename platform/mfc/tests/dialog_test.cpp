// Dialogs and form views from templates, modal loops driven by scripts,
// tool bars from resources, menus, run-time classes and message boxes.
#include "platform/mfc/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/msgbox.h"
#include "platform/mfc/toolbar.h"
#include "platform/win32/reset.h"

namespace {

enum { IDD_SETTINGS = 100, IDD_PANEL = 101, IDR_TOOLS = 200, IDC_NAME = 1000, IDC_FLAG = 1001 };

const AFX_DIALOG_CONTROL kSettingsControls[] = {
    {"Edit", IDC_NAME, "initial", {10, 10, 110, 30}, WS_VISIBLE},
    {"Button", IDC_FLAG, "Flag", {10, 40, 110, 60}, WS_VISIBLE | BS_AUTOCHECKBOX},
    {"Button", IDOK, "OK", {10, 70, 60, 90}, WS_VISIBLE},
    {"Button", IDCANCEL, "Cancel", {70, 70, 120, 90}, WS_VISIBLE},
};
const AFX_DIALOG_CONTROL kPanelControls[] = {{"Static", 2000, "Terrain", {0, 0, 80, 16}, WS_VISIBLE}};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_SETTINGS,
     "Settings",
     {0, 0, 200, 120},
     WS_POPUP | WS_CAPTION,
     kSettingsControls,
     AfxCountOf(kSettingsControls)},
    {IDD_PANEL, "", {0, 0, 100, 100}, WS_CHILD, kPanelControls, AfxCountOf(kPanelControls)},
};
const int kToolIds[] = {2101, 0, 2102, 32797};
const AFX_TOOLBAR_RESOURCE kToolBars[] = {{IDR_TOOLS, 16, 15, kToolIds, AfxCountOf(kToolIds)}};
const AFX_RESOURCE_TABLE kResources = {kDialogs,  AfxCountOf(kDialogs), nullptr, 0,
                                       kToolBars, AfxCountOf(kToolBars)};

std::vector<std::string> g_log;

class SettingsDialog : public CDialog {
 public:
  explicit SettingsDialog(CWnd* parent = nullptr) : CDialog(IDD_SETTINGS, parent) {}
  BOOL OnInitDialog() override {
    m_name.SubclassDlgItem(IDC_NAME, this);
    g_log.push_back("init " + m_name.GetWindowText());
    return TRUE;
  }
  void OnOK() override {
    name = m_name.GetWindowText();
    CDialog::OnOK();
  }
  void OnFlag() { g_log.push_back("flag clicked"); }
  CEdit m_name;
  std::string name;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SettingsDialog, CDialog)
ON_BN_CLICKED(IDC_FLAG, OnFlag)
END_MESSAGE_MAP()

// Counts closes and closes as a dialog does.
class ClosingDialog : public SettingsDialog {
 public:
  void OnClose() {
    ++closes;
    CDialog::OnClose();
  }
  int closes = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClosingDialog, SettingsDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

class PanelView : public CFormView {
  DECLARE_DYNCREATE(PanelView)

 public:
  PanelView() : CFormView(IDD_PANEL) {}
};
IMPLEMENT_DYNCREATE(PanelView, CFormView)

class Frame : public CWnd {
 public:
  void OnTool() { g_log.push_back("tool 0x4302"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Frame, CWnd)
ON_COMMAND(0x4302, OnTool)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
    headless::ClearModalScripts();
    headless::SetAppModule(reinterpret_cast<HINSTANCE>(0x1000), &kResources);
    g_log.clear();
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override {
    frame.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    EXPECT_EQ(headless::GdiObjectCount(), 0);
    EXPECT_EQ(headless::MenuCount(), 0);
    headless::ResetModuleState();
  }
  Frame frame;
  ui::Driver driver;
};

TEST_F(DialogTest, ModalScriptTypesAndConfirms) {
  SettingsDialog dialog(&frame);
  driver.OnNextModal([&](CDialog& shown) {
    EXPECT_FALSE(IsWindowEnabled(frame.m_hWnd));  // the parent is disabled
    driver.SetFocus(&dialog.m_name);
    dialog.m_name.SetSel(0, -1);
    driver.Type("terrain");
    driver.Click(shown.GetDlgItem(IDC_FLAG), 1, 1);
    driver.Click(shown.GetDlgItem(IDOK), 1, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.name, "terrain");
  EXPECT_EQ(g_log, (std::vector<std::string>{"init initial", "flag clicked"}));
  EXPECT_TRUE(IsWindowEnabled(frame.m_hWnd));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, EscapeCancelsAndAnUnscriptedDialogIsCancelled) {
  SettingsDialog escaped(&frame);
  driver.OnNextModal([&](CDialog& shown) {
    driver.SetFocus(shown.GetDlgItem(IDC_NAME));
    driver.KeyDown(VK_ESCAPE);
  });
  EXPECT_EQ(escaped.DoModal(), IDCANCEL);
  EXPECT_TRUE(escaped.name.empty());
  SettingsDialog unscripted(&frame);
  EXPECT_EQ(unscripted.DoModal(), IDCANCEL);
  CDialog missing(999, &frame);
  EXPECT_EQ(missing.DoModal(), -1);
}

// As MFC's modal loop: a quit ends the dialog with -1 and goes on to the
// outer loop with its code.
TEST_F(DialogTest, AQuitEndsTheModalLoopAndIsPostedAgain) {
  SettingsDialog dialog(&frame);
  driver.OnNextModal([&](CDialog&) { PostQuitMessage(7); });
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame.m_hWnd));
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(DialogTest, ModelessDialogAndDynamicFormView) {
  SettingsDialog modeless;
  ASSERT_TRUE(modeless.Create(IDD_SETTINGS, &frame));
  ASSERT_NE(modeless.GetDlgItem(IDOK), nullptr);
  EXPECT_EQ(modeless.m_name.GetWindowText(), "initial");
  driver.Click(modeless.GetDlgItem(IDOK), 1, 1);
  EXPECT_FALSE(modeless.IsWindowVisible());  // ended: hidden, still there
  EXPECT_TRUE(IsWindow(modeless.m_hWnd));
  modeless.DestroyWindow();

  // WM_CLOSE cancels a dialog, also through a close handler's default.
  ClosingDialog closing;
  ASSERT_TRUE(closing.Create(IDD_SETTINGS, &frame));
  for (int round = 1; round <= 2; ++round) {
    closing.ShowWindow(SW_SHOW);
    closing.SendMessage(WM_CLOSE);
    EXPECT_EQ(closing.closes, round);
    EXPECT_FALSE(closing.IsWindowVisible());
    EXPECT_TRUE(IsWindow(closing.m_hWnd));
  }
  closing.DestroyWindow();

  CObject* object = RUNTIME_CLASS(PanelView)->CreateObject();
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CFormView)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_EQ(RUNTIME_CLASS(CWnd)->CreateObject(), nullptr);
  auto* view = static_cast<PanelView*>(object);
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &frame, 5));
  EXPECT_EQ(::GetParent(view->m_hWnd), frame.m_hWnd);
  char text[16];
  GetWindowTextA(GetDlgItem(view->m_hWnd, 2000), text, sizeof text);
  EXPECT_STREQ(text, "Terrain");
  delete view;
}

TEST_F(DialogTest, ToolBarFromResourceRenumberedAndClicked) {
  CToolBar bar;
  ASSERT_TRUE(bar.Create(&frame));
  ASSERT_TRUE(bar.LoadToolBar(IDR_TOOLS));
  ASSERT_EQ(bar.GetCount(), 4);
  UINT id, style;
  int image;
  bar.GetButtonInfo(2, id, style, image);
  EXPECT_EQ(id, 2102u);
  EXPECT_EQ(image, 1);
  bar.GetButtonInfo(1, id, style, image);
  EXPECT_EQ(style, static_cast<UINT>(TBBS_SEPARATOR));
  // Renumbered to the plug-in's command identifiers, style and image kept.
  for (int i = 0; i < bar.GetCount(); ++i) {
    bar.GetButtonInfo(i, id, style, image);
    if (id) bar.SetButtonInfo(i, id == 2101 ? 0x4301 : id == 2102 ? 0x4302 : 0x4300, style, image);
  }
  bar.SetWindowText("Terrain");
  EXPECT_EQ(bar.GetWindowText(), "Terrain");
  EXPECT_EQ(bar.GetItemID(2), 0x4302u);
  bar.SendMessage(TB_PRESSBUTTON, 0x4301, MAKELONG(TRUE, 0));
  bar.SendMessage(TB_CHECKBUTTON, 0x4301, MAKELONG(TRUE, 0));
  bar.GetButtonInfo(0, id, style, image);
  EXPECT_EQ(style & (TBBS_PRESSED | TBBS_CHECKED), static_cast<UINT>(TBBS_PRESSED | TBBS_CHECKED));
  driver.Click(&bar, 16 + 8 + 3, 3);  // the third button
  EXPECT_EQ(g_log, (std::vector<std::string>{"tool 0x4302"}));
  EXPECT_FALSE(bar.LoadToolBar(999));
}

TEST_F(DialogTest, MenusForTheContextMenuSlots) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 0x4301, "Set height");
  menu.AppendMenu(MF_SEPARATOR);
  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 0x4302, "Attach movie");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "Zozur");
  menu.InsertMenu(0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 0x4303, "First");
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "Set height");
  EXPECT_EQ(menu.GetMenuItemID(2), 0u);
  ASSERT_NE(menu.GetSubMenu(3), nullptr);
  EXPECT_EQ(menu.GetSubMenu(3)->GetMenuString(0x4302, MF_BYCOMMAND), "Attach movie");
  EXPECT_EQ(menu.GetMenuState(0x4303, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(DialogTest, MessageBoxesAreRecordedAndAnswered) {
  headless::ClearMessageBoxes();
  driver.AnswerMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox("Delete the brush?", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(frame.MessageBox("Saved"), IDOK);
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(headless::MessageBoxes()[0].caption, "Tavisk");
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Delete the brush?");
  EXPECT_EQ(headless::MessageBoxes()[1].owner, frame.m_hWnd);
  MessageBeep(0);
  EXPECT_EQ(headless::Beeps().back(), 0u);
}

}  // namespace
