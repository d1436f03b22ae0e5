// The scripted common file dialog: folders visited, the chosen name, the
// refusal hook and the record of every dialog shown.
#include "platform/mfc/file_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "testkit/testkit.h"
#include "platform/win32/reset.h"

namespace {

class WatchedDialog : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;
  std::vector<std::string> log;
  std::string refuse;  // OnFileNameOK refuses this path

 protected:
  void OnFolderChange() override {
    char current[4096];
    log.push_back("folder " + GetFolderPath() + " cwd " + (_getcwd(current, sizeof current) ? current : "?"));
  }
  BOOL OnFileNameOK() override {
    log.push_back("ok? " + GetPathName());
    return GetPathName() == refuse;
  }
};

class FileDialogTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    headless::ResetWin32();
    headless::ClearFileDialogs();
    ASSERT_EQ(_mkdir("a"), 0);
    ASSERT_EQ(_mkdir("b"), 0);
  }
  void TearDown() override {
    headless::ClearFileDialogs();
    DataDirTest::TearDown();
  }
};

TEST_F(FileDialogTest, ScriptVisitsFoldersThenChoosesAName) {
  WatchedDialog dialog(TRUE, "tga", "start.tga", OFN_FILEMUSTEXIST, "Images (*.tga)|*.tga|All|*.*||");
  // The filter in the structure: '\0' between the texts, two at the end.
  const char expected[] = "Images (*.tga)\0*.tga\0All\0*.*\0";
  EXPECT_EQ(std::memcmp(dialog.m_ofn.lpstrFilter, expected, sizeof expected), 0);
  EXPECT_EQ(dialog.m_ofn.Flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_EXPLORER));
  EXPECT_STREQ(dialog.m_ofn.lpstrFile, "start.tga");
  const std::string initial = Path("a");
  dialog.m_ofn.lpstrInitialDir = initial.c_str();

  headless::QueueFileDialogScript({{Path("b"), Path("a")}, "picked", true});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), Path("a/picked.tga"));  // joined to the folder, default extension added
  EXPECT_EQ(dialog.GetFileName(), "picked.tga");
  EXPECT_STREQ(dialog.m_ofn.lpstrFile, Path("a/picked.tga").c_str());
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"folder " + Path("b") + " cwd " + Path("b"),
                                                  "folder " + Path("a") + " cwd " + Path("a"),
                                                  "ok? " + Path("a/picked.tga")}));
  ASSERT_EQ(headless::FileDialogs().size(), 1u);
  const headless::FileDialogRecord& record = headless::FileDialogs()[0];
  EXPECT_TRUE(record.open);
  EXPECT_EQ(record.initialDir, initial);
  EXPECT_EQ(record.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_EXPLORER));
  EXPECT_EQ(record.filter, "Images (*.tga)|*.tga|All|*.*||");
  EXPECT_EQ(record.fileName, "start.tga");
}

TEST_F(FileDialogTest, RefusalCancelAndMissingScriptAllAnswerCancel) {
  WatchedDialog dialog(FALSE, ".stl");
  dialog.refuse = "/elsewhere/x.stl";
  headless::QueueFileDialogScript({{}, "/elsewhere/x", true});  // absolute: the folder does not matter
  headless::QueueFileDialogScript({{Path("b")}, "", false});
  headless::QueueFileDialogScript({{}, "/elsewhere/y.bin", true});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetPathName(), "");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), "/elsewhere/y.bin");  // an extension is kept
  EXPECT_EQ(headless::PendingFileDialogScripts(), 0u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no file dialog script"), std::string::npos);
  EXPECT_EQ(dialog.GetPathName(), "");
  EXPECT_EQ(headless::FileDialogs().size(), 4u);
  EXPECT_FALSE(headless::FileDialogs()[0].open);
}

TEST_F(FileDialogTest, NoChangeDirKeepsTheCurrentDirectory) {
  WatchedDialog dialog(TRUE, nullptr, nullptr, OFN_NOCHANGEDIR);
  headless::QueueFileDialogScript({{Path("b")}, "x", true});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), Path("b/x"));
  char current[4096];
  ASSERT_NE(_getcwd(current, sizeof current), nullptr);
  EXPECT_EQ(std::string(current), dir());
}

}  // namespace
