#include "platform/filesystem/filesystem.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/filesystem/filesystem_testing.h"
#include "testkit/testkit.h"
#include "platform/win32/clock.h"

namespace {

using FileSystemTest = testkit::DataDirTest;

// Reads a whole file through the file system; "<missing>" when it cannot open.
std::string Slurp(const char* path) {
  int handle = FS_open(path, 0);
  if (!handle) return "<missing>";
  int length = FS_length(handle);
  std::string bytes(length > 0 ? length : 0, '\0');
  int read = FS_read(handle, bytes.data(), length);
  FS_close(handle);
  return read == length ? bytes : "<short>";
}

void Spill(const char* path, const std::string& bytes) {
  int handle = FS_open(path, 1);
  ASSERT_GT(handle, 0) << path;
  EXPECT_EQ(FS_write(handle, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  FS_close(handle);
}

TEST_F(FileSystemTest, MixedCaseAndBackslashesFindTheFile) {
  ASSERT_EQ(_mkdir("Data"), 0);
  ASSERT_EQ(_mkdir("Data/Textures"), 0);
  testkit::WriteFile(Path("Data/Textures/Stone.PNG"), "png");
  ASSERT_TRUE(FS_add_source("data", 1, 1, 1));
  EXPECT_EQ(Slurp("textures\\stone.png"), "png");
  EXPECT_EQ(Slurp("TEXTURES/Stone.png"), "png");
  EXPECT_TRUE(FS_exists("Textures\\STONE.png"));
  EXPECT_FALSE(FS_exists("textures"));  // a folder is no file
  EXPECT_FALSE(FS_exists("textures/none.png"));
  EXPECT_FALSE(FS_exists(nullptr));
}

TEST_F(FileSystemTest, SourcesAreSearchedInMountOrder) {
  ASSERT_EQ(_mkdir("first"), 0);
  ASSERT_EQ(_mkdir("second"), 0);
  testkit::WriteFile(Path("first/a.txt"), "first a");
  testkit::WriteFile(Path("second/a.txt"), "second a");
  testkit::WriteFile(Path("second/b.txt"), "second b");
  testkit::WriteZip(Path("test.pak"), {{"a.txt", "pack a"}, {"c.txt", "pack c"}});

  ASSERT_TRUE(FS_add_source("test.pak", 1, 1, 1));
  ASSERT_TRUE(FS_add_source("first", 1, 1, 1));
  ASSERT_TRUE(FS_add_source("second", 1, 1, 1));
  EXPECT_EQ(Slurp("a.txt"), "pack a");
  EXPECT_EQ(Slurp("b.txt"), "second b");
  EXPECT_EQ(Slurp("c.txt"), "pack c");

  FS_init();
  EXPECT_FALSE(FS_exists("b.txt"));  // nothing mounted: the current folder
  EXPECT_EQ(Slurp("first/a.txt"), "first a");
  EXPECT_EQ(Slurp(Path("second/b.txt").c_str()), "second b");  // absolute
  EXPECT_FALSE(FS_add_source("missing-folder", 1, 1, 1));
  EXPECT_FALSE(FS_add_source(nullptr, 1, 1, 1));
  ASSERT_TRUE(FS_add_source("", 1, 1, 1));
  EXPECT_EQ(Slurp("first\\A.TXT"), "first a");
}

TEST_F(FileSystemTest, ZipEntriesStoredAndDeflated) {
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  testkit::WriteZip(Path("Test.pak"), {{"scripts/r_init.scr", "stored text"},
                                       {"Models/Box.3DA", big, true},
                                       {"empty.txt", ""},
                                       {"folder/", ""}});
  ASSERT_TRUE(FS_add_source("test.pak", 1, 1, 1));
  EXPECT_EQ(Slurp("scripts/r_init.scr"), "stored text");
  EXPECT_EQ(Slurp("models\\box.3da"), big);
  EXPECT_EQ(Slurp("./models/../Models/box.3da"), big);
  EXPECT_EQ(Slurp("empty.txt"), "");
  EXPECT_FALSE(FS_exists("folder"));
  EXPECT_FALSE(FS_exists("folder/"));

  // Packs are read-only: with no folder mounted, writing goes to the
  // current folder.
  Spill("empty.txt", "written");
  EXPECT_EQ(testkit::ReadFile(Path("empty.txt")), "written");
  EXPECT_EQ(Slurp("empty.txt"), "");
}

TEST_F(FileSystemTest, DamagedPackIsNotMounted) {
  ASSERT_EQ(_mkdir("data"), 0);
  testkit::WriteFile(Path("data/x.txt"), "x");
  testkit::WriteZip(Path("good.pak"), {{"x.txt", "from the pack", true}});
  std::string whole = testkit::ReadFile(Path("good.pak"));
  testkit::WriteFile(Path("truncated.pak"), whole.substr(0, whole.size() - 10));
  testkit::WriteFile(Path("text.pak"), "not a zip at all");

  ASSERT_TRUE(FS_add_source("data", 1, 1, 1));
  for (const char* pack : {"truncated.pak", "text.pak"}) {
    testkit::ClearDebugOutput();
    EXPECT_FALSE(FS_add_source(pack, 1, 1, 1)) << pack;
    std::string output = testkit::DebugOutput();
    EXPECT_NE(output.find(pack), std::string::npos) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
  }
  EXPECT_EQ(Slurp("x.txt"), "x");
}

TEST_F(FileSystemTest, DamagedEntryFailsToOpen) {
  testkit::WriteZip(Path("p.pak"), {{"a.bin", std::string(4000, 'a'), true}, {"b.bin", "bbbb"}});
  std::string bytes = testkit::ReadFile(Path("p.pak"));
  // Flip a byte inside the stored data of b.bin: the CRC no longer matches.
  size_t at = bytes.find("bbbb");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'c';
  testkit::WriteFile(Path("p.pak"), bytes);
  ASSERT_TRUE(FS_add_source("p.pak", 1, 1, 1));
  EXPECT_TRUE(FS_exists("b.bin"));
  EXPECT_EQ(FS_open("b.bin", 0), 0);
  EXPECT_EQ(Slurp("a.bin"), std::string(4000, 'a'));
}

TEST_F(FileSystemTest, HandlesReadWriteSeekTell) {
  Spill("f.bin", "0123456789");
  int h = FS_open("F.BIN", 0);
  ASSERT_GT(h, 0);
  char buffer[16] = {};
  EXPECT_EQ(FS_length(h), 10);
  EXPECT_EQ(FS_read(h, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(FS_tell(h), 4);
  EXPECT_TRUE(FS_seek(h, 2, 1));
  EXPECT_EQ(FS_read(h, buffer, 16), 4);  // short read is no failure
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(FS_read(h, buffer, 16), 0);
  EXPECT_TRUE(FS_seek(h, -3, 2));
  EXPECT_EQ(FS_tell(h), 7);
  EXPECT_FALSE(FS_seek(h, -1, 0));
  EXPECT_FALSE(FS_seek(h, -20, 2));
  EXPECT_FALSE(FS_seek(h, 0, 3));
  EXPECT_EQ(FS_tell(h), 7);
  EXPECT_EQ(FS_read(h, buffer, -1), -1);
  EXPECT_EQ(FS_read(h, nullptr, 1), -1);
  EXPECT_EQ(FS_write(h, "x", 1), -1);  // opened for reading
  FS_close(h);
  FS_close(h);  // harmless
  EXPECT_EQ(FS_read(h, buffer, 1), -1);
  EXPECT_EQ(FS_tell(h), -1);
  EXPECT_EQ(FS_length(h), -1);
  EXPECT_FALSE(FS_seek(h, 0, 0));

  int w = FS_open("f.bin", 1);  // truncates
  ASSERT_GT(w, 0);
  EXPECT_EQ(FS_length(w), 0);
  EXPECT_EQ(FS_read(w, buffer, 1), -1);
  EXPECT_EQ(FS_write(w, "ab", -1), -1);
  EXPECT_EQ(FS_write(w, "abc", 3), 3);
  EXPECT_TRUE(FS_seek(w, 1, 0));
  EXPECT_EQ(FS_write(w, "X", 1), 1);
  FS_close(w);
  EXPECT_EQ(testkit::ReadFile(Path("f.bin")), "aXc");
  EXPECT_EQ(FS_open("missing.bin", 0), 0);
  EXPECT_EQ(FS_open("f.bin", 2), 0);
  EXPECT_EQ(FS_open(nullptr, 0), 0);
}

TEST_F(FileSystemTest, WritesGoToTheFirstMountedFolder) {
  ASSERT_EQ(_mkdir("pack-dir"), 0);
  ASSERT_EQ(_mkdir("out"), 0);
  testkit::WriteZip(Path("a.pak"), {{"x", "x"}});
  ASSERT_TRUE(FS_add_source("a.pak", 1, 1, 1));
  ASSERT_TRUE(FS_add_source("out", 1, 1, 1));
  Spill("new.txt", "new");
  EXPECT_EQ(testkit::ReadFile(Path("out/new.txt")), "new");
  EXPECT_EQ(FS_open("no-folder/new.txt", 1), 0);
}

TEST_F(FileSystemTest, LongPathsWork) {
  std::string relative;
  for (int i = 0; i < 30; ++i) {
    relative += (i ? "/" : "") + std::string(20, static_cast<char>('a' + i % 26));
    ASSERT_EQ(_mkdir(relative.c_str()), 0);
  }
  relative += "/file.txt";
  ASSERT_GT(relative.size(), 600u);
  Spill(relative.c_str(), "deep");
  EXPECT_EQ(Slurp(relative.c_str()), "deep");
  std::vector<char> full(2048);
  ASSERT_TRUE(FS_full_path(relative.c_str(), full.data(), static_cast<int>(full.size())));
  EXPECT_EQ(std::string(full.data()), Path(relative));
}

TEST_F(FileSystemTest, FullPathAndWriteTime) {
  ASSERT_EQ(_mkdir("data"), 0);
  testkit::WriteFile(Path("data/Shader.vsh"), "x");
  ASSERT_TRUE(FS_add_source("data", 1, 1, 1));
  char full[512];
  ASSERT_TRUE(FS_full_path("shader.vsh", full, sizeof full));
  EXPECT_EQ(std::string(full), Path("data/Shader.vsh"));
  EXPECT_FALSE(FS_full_path("shader.vsh", full, 5));
  ASSERT_TRUE(FS_full_path("new.txt", full, sizeof full));  // where it would be written
  EXPECT_EQ(std::string(full), Path("data/new.txt"));
  testkit::WriteZip(Path("p.pak"), {{"packed.vsh", "p"}});
  FS_init();
  ASSERT_TRUE(FS_add_source("p.pak", 1, 1, 1));
  EXPECT_FALSE(FS_full_path("packed.vsh", full, sizeof full));
  EXPECT_NE(FS_write_time("packed.vsh"), 0);
  ASSERT_TRUE(FS_add_source("data", 1, 1, 1));

  testkit::SetWriteTime(Path("data/Shader.vsh"), 1234567890123456789);
  EXPECT_EQ(FS_write_time("SHADER.vsh"), 1234567890123456789);
  EXPECT_EQ(FS_write_time("missing"), 0);
}

TEST(FileSystemNormalizeTest, Table) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"A\\B/../c.TXT", "a/c.txt"},
      {"./x//y", "x/y"},
      {"Data\\Textures\\Stone.png", "data/textures/stone.png"},
      {"../up/x", "../up/x"},
      {"a/../../b", "../b"},
      {"/Abs//Path/", "/abs/path/"},
      {"a/./b/.", "a/b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(c.in, c.in + std::strlen(c.in) + 1);
    FS_path_normalize(buffer.data(), buffer.data());  // in place
    EXPECT_STREQ(buffer.data(), c.out) << c.in;
    EXPECT_LE(std::strlen(buffer.data()), std::strlen(c.in));
  }
  char one[32], two[32];
  FS_path_normalize(one, "Models\\Box.3da");
  FS_path_normalize(two, "./models//sub/../BOX.3DA");
  EXPECT_STREQ(one, two);
}

class Counter : public IFSNotify {
 public:
  void OnFileChanged() override {
    ++calls;
    if (unregister_self) FS_notify_unregister(this);
  }
  int calls = 0;
  bool unregister_self = false;
};

TEST_F(FileSystemTest, TouchedFileNotifiesOnceThroughOnFrame) {
  testkit::WriteFile(Path("mat.mat"), "v1");
  testkit::SetWriteTime(Path("mat.mat"), 1000000000);
  int h = FS_open("mat.mat", 0);
  ASSERT_GT(h, 0);
  FS_close(h);

  Counter a, b, self;
  self.unregister_self = true;
  FS_notify_register(&a);
  FS_notify_register(&a);  // counts once
  FS_notify_register(&self);
  FS_notify_register(&b);
  FS_notify_unregister(nullptr);  // unknown: nothing happens

  FS_on_frame();
  EXPECT_EQ(a.calls, 0);  // nothing changed

  testkit::SetWriteTime(Path("mat.mat"), 2000000000);
  FS_allow_frame_check_for_test();
  FS_on_frame();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(self.calls, 1);
  FS_allow_frame_check_for_test();
  FS_on_frame();  // no further change
  EXPECT_EQ(a.calls, 1);

  // Comparisons follow the platform clock, at most one each 250 ms: a change
  // right after a check waits.
  headless::SetClockMode(headless::ClockMode::Manual);
  FS_allow_frame_check_for_test();
  FS_on_frame();
  testkit::SetWriteTime(Path("mat.mat"), 3000000000);
  headless::AdvanceClock(249000000);
  FS_on_frame();
  EXPECT_EQ(a.calls, 1);
  headless::AdvanceClock(1000000);
  FS_on_frame();
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(self.calls, 1);  // it unregistered itself
  headless::SetClock(0);     // a clock set back does not stop the checks
  testkit::SetWriteTime(Path("mat.mat"), 4000000000);
  FS_on_frame();
  EXPECT_EQ(a.calls, 3);
  FS_notify_unregister(&a);
  FS_notify_unregister(&b);
  headless::SetClockMode(headless::ClockMode::Real);
}

}  // namespace
