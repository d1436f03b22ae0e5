// Vegetation statistics: rows per linked type, the dump and its failures.
#include <sys/stat.h>

#include <cstring>

#include "platform/crt/disk_write.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/file_dialog.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "plugins/rerovide/ui/statistics_dlg.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"
#include "shared/plugin/resource_switch.h"

namespace testing_rerovide {
namespace {

// Adds a helper that shows the statistics dialog headlessly, and clears the file-dialog and
// modal-script queues after each test. A queued answer left unused by one test would otherwise be
// taken by the next test's dialog.
class StatisticsTest : public RerovideTest {
 protected:
  void TearDown() override {
    headless::ClearFileDialogs();
    // The queues are cleared before the base TearDown, which shuts the host down and reports its
    // failures.
    headless::ClearModalScripts();
    RerovideTest::TearDown();
  }
  // Opens the dialog; `script` runs inside it, then it closes.
  std::vector<std::pair<std::string, std::string>> Rows(std::function<void(Rerovide::CRerovideStatisticsDlg&)> script = nullptr) {
    // The rows are filled inside the modal script while the dialog is still open, and handed back
    // after DoModal returns.
    std::vector<std::pair<std::string, std::string>> rows;
    // Kept alive for the whole call, so it stays in place while the dialog is built and run.
    CResourceSwitch resources;
    Rerovide::CRerovideStatisticsDlg dialog;
    // The list is read before `script` runs, so the rows show the dialog as it opened, not after a
    // dump. EndDialog makes DoModal return.
    headless::PushModalScript([&](CDialog&) {
      for (int i = 0; i < dialog.m_list.GetItemCount(); ++i)
        rows.emplace_back(dialog.m_list.GetItemText(i, 0), dialog.m_list.GetItemText(i, 1));
      if (script) script(dialog);
      dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
    return rows;
  }
};

// Two linked types with instances and one unlinked type. The unlinked one must not get a row, and
// the tree row comes before the grass row.
TEST_F(StatisticsTest, LinkedTypesAreCountedListedAndDumped) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  IRerovideObject* meadow = GrassType("meadow", "grass.mtl");
  TreeType("unlinked", "birch.3da", false);
  // Twelve trees along z = 500, at x = 50, 120, …, 820, all inside the 1000-wide terrain.
  for (int i = 0; i < 12; ++i) {
    Matrix4 transform;
    transform.SetTranslation(50.0f + 70.0f * static_cast<float>(i), 0, 500);
    ASSERT_NE(trees().AddTree(oak->GetEngineIndex(), &transform, 1), nullptr);
  }
  // A 68 x 50 grid: x runs 1 to 1 + 67 * 14 = 939 and z runs 1 to 1 + 49 * 19 = 932, so every
  // patch lies on the terrain.
  for (int i = 0; i < 3400; ++i) {
    const Vector3 at{1.0f + static_cast<float>(i % 68) * 14.0f, 0, 1.0f + static_cast<float>(i / 68) * 19.0f};
    grass().AddPatch(meadow->GetEngineIndex(), &at, 0);
  }
  ASSERT_EQ(GrassCount(), 3400);
  // The answer for the save dialog that the dump opens.
  headless::QueueFileDialogScript({{}, Path("stats.txt"), true});
  const auto rows = Rows([](Rerovide::CRerovideStatisticsDlg& dialog) {
    EXPECT_EQ(dialog.m_list.GetColumnWidth(1), 80);
    dialog.OnBnClickedButtonDump();
  });
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"oak", "12"}, {"meadow", "3400"}}));
  // One line per row, name and count joined by "  --  ", in the list's order.
  EXPECT_EQ(testkit::ReadFile(Path("stats.txt")), "oak  --  12\nmeadow  --  3400\n");
  const auto& shown = headless::FileDialogs().back();
  EXPECT_FALSE(shown.open);
  EXPECT_NE(shown.flags & OFN_OVERWRITEPROMPT, 0u);
  // Without a grass manager, the grass row is dropped and the tree row stays.
  scene().hasGrassManager = false;
  EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{{"oak", "12"}}));
}

TEST_F(StatisticsTest, DumpFailuresWriteOneLineAndNoFile) {
  TreeType("oak", "oak.3da");
  // A directory named like a file, so opening it for writing fails.
  ASSERT_EQ(mkdir(Path("folder.txt").c_str(), 0755), 0);
  // A missing parent folder, a directory, and a name holding printf conversions; the last must
  // come out in the log exactly as chosen.
  const char* const names[] = {"missing/stats.txt", "folder.txt", "missing/%s%n.txt"};
  const std::string prefix = "[CRerovideStatisticsDlg::OnBnClickedButtonDump] failed to open file ";
  for (const char* name : names) {
    // The log is opened fresh each round and reset after, so each capture holds only that round's
    // output.
    Log_Open(true);
    testing::internal::CaptureStdout();
    headless::QueueFileDialogScript({{}, Path(name), true});
    Rows([](Rerovide::CRerovideStatisticsDlg& dialog) { dialog.OnBnClickedButtonDump(); });
    const std::string console = testing::internal::GetCapturedStdout();
    Log_ResetForTest();
    // One line: the prefix, the path as chosen (relative to the program folder).
    EXPECT_EQ(console.rfind(prefix, 0), 0u) << console;
    // The only newline is the last character.
    EXPECT_EQ(console.find('\n'), console.size() - 1) << console;
    // For "missing/stats.txt" (17 characters), this compares the last 18 characters with the name
    // plus its newline.
    EXPECT_EQ(console.substr(console.size() - 1 - std::strlen(name)), std::string(name) + "\n") << console;
  }
  struct stat info;
  ASSERT_EQ(stat(Path("folder.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // No failure creates the missing folder, and the directory is left a directory.
  EXPECT_FALSE(testkit::PathExists(Path("missing")));

  // A failed final sync: the write failure's line, the old file stays.
  testkit::WriteFile(Path("stats.txt"), "old\n");
  Log_Open(true);
  testing::internal::CaptureStdout();
  headless::QueueFileDialogScript({{}, Path("stats.txt"), true});
  // Only the final commit fails; it is switched off again before anything else runs.
  headless::FailCommits(true);
  Rows([](Rerovide::CRerovideStatisticsDlg& dialog) { dialog.OnBnClickedButtonDump(); });
  headless::FailCommits(false);
  const std::string console = testing::internal::GetCapturedStdout();
  Log_ResetForTest();
  EXPECT_EQ(console.rfind("[CRerovideStatisticsDlg::OnBnClickedButtonDump] failed to write file ", 0), 0u) << console;
  // The earlier contents survive, so the failed dump never replaced the file.
  EXPECT_EQ(testkit::ReadFile(Path("stats.txt")), "old\n");
}

}  // namespace
}  // namespace testing_rerovide
