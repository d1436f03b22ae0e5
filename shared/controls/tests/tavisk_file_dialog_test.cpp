// The plug-ins' file dialog: start folder, the way back to the program
// directory, relative paths and the root limit.
#include "shared/controls/tavisk_file_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/crt/crt.h"
#include "testkit/testkit.h"
#include "platform/win32/reset.h"

namespace {

// Returns the process's working directory, or an empty string if _getcwd fails. The tests compare
// it with the program directory to show that the dialog puts the working directory back after
// DoModal.
std::string CurrentDirectory() {
  char buffer[4096];
  return _getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Cuts a slash-separated path at its last '/', so "/a/b/prog" gives "/a/b". With no '/' at all,
// find_last_of returns npos and the whole string comes back.
std::string Parent(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// Each test runs in the fixture's scratch data directory. The Win32 state and the queued and
// recorded file dialogs are cleared on both sides, so records from one test never reach the next.
class TaviskFileDialogTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    headless::ResetWin32();
    headless::ClearFileDialogs();
  }
  void TearDown() override {
    headless::ClearFileDialogs();
    DataDirTest::TearDown();
  }
};

// The default name "sub/x.tga" sets the start folder: its folder part is taken under the program
// directory, which the next lines work out from the running executable.
TEST_F(TaviskFileDialogTest, ProgramDirectoryStartFolderAndRelativePaths) {
  CTaviskFileDialog dialog(TRUE, "tga", "sub/x.tga", OFN_FILEMUSTEXIST, "Images (*.tga)|*.tga||");
  char exe[4096];
  // readlink does not NUL-terminate its output, so one byte is held back and the string is built
  // from the returned length.
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  const std::string program = Parent(std::string(exe, static_cast<size_t>(length)));
  EXPECT_EQ(dialog.GetProgramDir(), program);

  // A file in a folder beside the program directory, which is one "../" step away.
  const std::string sibling = Parent(program) + "/S/c.txt";
  EXPECT_EQ(dialog.MakeRelativePath(program + "/a/b.txt"), "a/b.txt");
  EXPECT_EQ(dialog.MakeRelativePath(sibling), "../S/c.txt");
  EXPECT_EQ(dialog.MakeRelativePath("rel/x.txt"), "rel/x.txt");  // cannot be made relative: unchanged
  EXPECT_EQ(CTaviskFileDialog::FullPathOf("a/b.txt"), program + "/a/b.txt");
  EXPECT_EQ(CTaviskFileDialog::FullPathOf("../S/c.txt"), sibling);
  EXPECT_EQ(CTaviskFileDialog::FullPathOf("/x/y.txt"), "/x/y.txt");

  // The script names no folder and types "data/y". The expected result shows the name resolved
  // against the start folder "sub" and given the default extension "tga".
  headless::QueueFileDialogScript({{}, "data/y", true});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), program + "/sub/data/y.tga");
  EXPECT_EQ(dialog.GetRelativePathName(), "sub/data/y.tga");
  // The working directory ends at the program directory, even though the dialog started in its
  // "sub" folder.
  EXPECT_EQ(CurrentDirectory(), program);

  // With no script queued, the headless dialog cancels. "plain" has only a bare file name and
  // "none" has no name at all, so both start in the program directory.
  CTaviskFileDialog plain(FALSE, nullptr, "x.tga");
  CTaviskFileDialog none(FALSE);
  EXPECT_EQ(plain.DoModal(), IDCANCEL);  // no script: cancelled
  EXPECT_EQ(none.DoModal(), IDCANCEL);
  ASSERT_EQ(headless::FileDialogs().size(), 3u);
  EXPECT_EQ(headless::FileDialogs()[0].initialDir, program + "/sub");
  EXPECT_EQ(headless::FileDialogs()[1].initialDir, program);
  EXPECT_EQ(headless::FileDialogs()[2].initialDir, program);
  // A save dialog built without flags is recorded with hide-read-only, overwrite-prompt and
  // explorer flags.
  EXPECT_EQ(headless::FileDialogs()[2].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER));
}

TEST_F(TaviskFileDialogTest, RootLimitRefusesWhatLiesOutside) {
  // "R2" shares the text prefix "R", and "R/..x" begins with two dots without being a parent step.
  // Together they show that the root check looks at whole folder names.
  for (const char* folder : {"R", "R/sub", "R2", "R/..x"}) ASSERT_EQ(_mkdir(folder), 0);
  const std::string root = Path("R");
  struct Row {
    const char* what;
    headless::FileDialogScript script;
    INT_PTR result;
    size_t messages;
  };
  // Each row scripts one answer: the folder the dialog is in, the typed name, and whether OK is
  // pressed. Refused rows end as IDCANCEL. messages counts the warning boxes, and the sibling row
  // expects one even though Cancel is pressed, because its folder lies outside the root.
  const Row rows[] = {
      {"file in the root's parent", {{dir()}, "f.txt", true}, IDCANCEL, 2},  // the folder, then the refusal
      {"file in a sub-folder", {{Path("R/sub")}, "f.txt", true}, IDOK, 0},
      {"sibling folder sharing the prefix", {{Path("R2")}, "", false}, IDCANCEL, 1},
      {"folder named ..x inside", {{Path("R/..x")}, "f.txt", true}, IDOK, 0},
      {"full path typed in a folder inside", {{Path("R/sub")}, Path("f.txt"), true}, IDCANCEL, 1},
      {"cancel", {{}, "", false}, IDCANCEL, 0},
  };
  // A fresh dialog is made for every row, and the message boxes are cleared, so each row counts
  // only its own warnings.
  for (const Row& row : rows) {
    headless::ClearMessageBoxes();
    CTaviskFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
    dialog.SetRootDir(root);
    headless::QueueFileDialogScript(row.script);
    EXPECT_EQ(dialog.DoModal(), row.result) << row.what;
    ASSERT_EQ(headless::MessageBoxes().size(), row.messages) << row.what;
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) {
      // Every warning names the root exactly as given to SetRootDir, which here is an absolute
      // path inside the data directory.
      EXPECT_EQ(box.text, "You must select file within directory (or its subdirectory): " + root);
      EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    // Whether the answer is accepted, refused or cancelled, the working directory ends at the
    // program directory.
    EXPECT_EQ(CurrentDirectory(), dialog.GetProgramDir()) << row.what;
  }
}

// A relative root is joined to the program directory, so "data" lets through only files below
// program/data.
TEST_F(TaviskFileDialogTest, RelativeRootIsTakenFromTheProgramDirectory) {
  CTaviskFileDialog dialog(TRUE);
  dialog.SetRootDir("data");
  headless::ClearMessageBoxes();
  // Two scripts are queued for the two DoModal calls. The first, inside program/data, is accepted
  // and reported relative. The second, outside, gets one warning and then cancels because no
  // script is left.
  headless::QueueFileDialogScript({{}, dialog.GetProgramDir() + "/data/m/x.mat", true});
  headless::QueueFileDialogScript({{}, dialog.GetProgramDir() + "/other/x.mat", true});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetRelativePathName(), "data/m/x.mat");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

}  // namespace
