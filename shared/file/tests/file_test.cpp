/*
 * Tests fs::file, its exception texts, the whole-file readers and the two path helpers against
 * files opened by bare name and read back through Path. CodeOf turns a thrown file_exception into
 * its code, so each failure can be checked inline. The headless hooks make writes or commits fail
 * on demand. They show that a failure is reported by the call that flushes, and that the file on
 * disk keeps its old bytes. One test drives hundreds of random writes, seeks and reads through the
 * buffer and compares every position, length and byte with the same steps on a std::string.
 */
#include "shared/file/file.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"
#include "testkit/testkit.h"
#include "shared/file/filesystem.h"
#include "shared/log/log.h"

namespace {

using FileTest = testkit::DataDirTest;

// The code of the file_exception `body` throws, or -1 when it throws none.
template <class Body>
int CodeOf(Body body) {
  // Only file_exception is caught; any other exception leaves the test.
  try {
    body();
  } catch (const fs::file_exception& e) {
    return e.code;
  }
  return -1;
}

TEST(FileExceptionTest, Texts) {
  const char* expected[] = {"Error opening file",
                            "Error reading file",
                            "Error writing file",
                            "Error getting file length",
                            "Error getting position in file",
                            "Error when seeking",
                            "Null string",
                            "Null string",
                            "Unknown error"};
  // Codes 0 to 8 cover every case of the switch plus the default; -1 checks that a negative code
  // also falls to the default.
  for (int code = 0; code <= 8; ++code)
    EXPECT_STREQ(fs::file_exception::GetText(fs::file_exception(code)), expected[code]) << code;
  EXPECT_STREQ(fs::file_exception::GetText(fs::file_exception(-1)), "Unknown error");
}

TEST_F(FileTest, MissingFileWarnsOnTheConsoleThenThrowsCodeZero) {
  Log_Open(true);
  // Stdout is captured, so the two console warnings from Open can be compared exactly.
  testing::internal::CaptureStdout();
  fs::file f;
  EXPECT_EQ(CodeOf([&] { f.Open("missing.txt", 0); }), 0);
  // A null path fails like a missing file, with "(null)" in the warning.
  EXPECT_EQ(CodeOf([&] { f.Open(nullptr, 0); }), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING [file] cannot open file missing.txt\nWARNING [file] cannot open file (null)\n");
  EXPECT_EQ(f.Handle(), 0);
  EXPECT_EQ(testkit::DebugOutput(), "");  // the console sink only
}

TEST_F(FileTest, ReadWriteAndTheirFailures) {
  {
    fs::file out;
    out.Open("data.bin", 1);
    EXPECT_EQ(out.Write("abcdef", 6), 6);
    EXPECT_EQ(out.Tell(), 6);
    // Seeks back to 0 inside the gathered bytes; the next byte then overwrites 'a', giving
    // "Abcdef" on disk.
    EXPECT_TRUE(out.Seek(0, 0));
    EXPECT_EQ(out.Write("A", 1), 1);
    // A negative size is refused with the write code before anything is buffered.
    EXPECT_EQ(CodeOf([&] { out.Write("x", -1); }), 2);
    char byte;
    EXPECT_EQ(CodeOf([&] { out.Read(&byte, 1); }), 1);  // opened for writing
  }                                                     // the destructor closes
  EXPECT_EQ(testkit::ReadFile(Path("data.bin")), "Abcdef");

  fs::file in;
  // Opened under a different case, and still the same file.
  in.Open("DATA.bin", 0);
  EXPECT_EQ(in.GetLength(), 6);
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, 4), 4);
  EXPECT_STREQ(buffer, "Abcd");
  EXPECT_EQ(CodeOf([&] { in.Read(buffer, 4); }), 1);  // only two bytes left
  EXPECT_EQ(CodeOf([&] { in.Read(buffer, -1); }), 1);
  // A negative absolute position is rejected with the seek code.
  EXPECT_EQ(CodeOf([&] { in.Seek(-1, 0); }), 5);
  // A handle opened for reading refuses writes.
  EXPECT_EQ(CodeOf([&] { in.Write("x", 1); }), 2);
  in.Close();
  // Repeated Close is harmless; afterwards every call throws its own code.
  in.Close();
  EXPECT_EQ(CodeOf([&] { in.Read(buffer, 1); }), 1);
  EXPECT_EQ(CodeOf([&] { in.Read(buffer, 0); }), 1);  // no bytes still need an open file
  EXPECT_EQ(CodeOf([&] { in.Write("x", 1); }), 2);
  EXPECT_EQ(CodeOf([&] { in.GetLength(); }), 3);
  EXPECT_EQ(CodeOf([&] { in.Tell(); }), 4);
  EXPECT_EQ(CodeOf([&] { in.Seek(0, 0); }), 5);
}

TEST_F(FileTest, CloseAndCommitReportAWriteThatDidNotReachTheDisk) {
  testkit::WriteFile(Path("kept.bin"), "old");
  fs::file out;
  out.Open("kept.bin", 1);
  out.Write("new", 3);
  // FailCommits makes the close report that the written file did not reach the disk.
  headless::FailCommits(true);
  EXPECT_FALSE(out.Close());
  // The failed close still closed the handle, so this one has nothing to do.
  EXPECT_TRUE(out.Close());  // nothing open any more
  out.Open("kept.bin", 1);
  out.Write("new", 3);
  // Commit throws where Close returned false, and the handle is gone either way.
  EXPECT_EQ(CodeOf([&] { out.Commit(); }), 2);
  EXPECT_EQ(out.Handle(), 0);
  headless::FailCommits(false);
  // Neither failed save replaced the old content.
  EXPECT_EQ(testkit::ReadFile(Path("kept.bin")), "old");

  // A folder put in the target's place while writing.
  out.Open("gone.bin", 1);
  out.Write("x", 1);
  ASSERT_EQ(mkdir(Path("gone.bin").c_str(), 0755), 0);
  // The commit cannot put the file where a folder now stands: code 2, and the folder stays.
  EXPECT_EQ(CodeOf([&] { out.Commit(); }), 2);
  EXPECT_TRUE(testkit::PathExists(Path("gone.bin")));

  fs::file in;
  in.Open("kept.bin", 0);
  // Closing a file opened for reading reports success.
  EXPECT_TRUE(in.Close());
  out.Open("kept.bin", 1);
  out.Write("new", 3);
  // Without injected failures the commit does not throw and replaces the content.
  EXPECT_EQ(CodeOf([&] { out.Commit(); }), -1);
  EXPECT_EQ(testkit::ReadFile(Path("kept.bin")), "new");
  EXPECT_EQ(CodeOf([&] { out.Commit(); }), -1);  // repeated: nothing open
}

// Writes, seeks and reads of every size through the buffer, checked against
// the same steps on a string.
TEST_F(FileTest, BufferedStepsGiveTheBytesOfUnbufferedOnes) {
  // A fixed seed makes the random steps the same on every run; next(range) gives 0 to range - 1.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  // Sizes sit around the 65536-byte block. The first four stay inline, 65535 fills all but one
  // byte of a fresh block, and 65536 and larger go to the handle directly.
  const uint32_t sizes[] = {1, 4, 7, 100, 65535, 65536, 70000, 200000};
  std::string model;
  size_t at = 0;
  {
    fs::file out;
    out.Open("steps.bin", 1);
    for (int step = 0; step < 400; ++step) {
      // Kinds 0-3 write a small block, 4-5 a block of any size, 6 seeks absolutely, 7 relatively,
      // 8 to the end, and 9 does nothing.
      const uint32_t kind = next(10);
      if (kind < 6) {
        const uint32_t size = kind < 4 ? sizes[next(4)] : sizes[next(8)];
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>('a' + next(26));
        ASSERT_EQ(out.Write(bytes.data(), static_cast<int>(size)), static_cast<int>(size));
        // A write past the model's end grows it; one inside overwrites.
        if (model.size() < at + size) model.resize(at + size);
        model.replace(at, size, bytes);
        at += size;
      } else if (kind < 8) {
        // The target lies anywhere from 0 to the current length, so seeks both inside and outside
        // the buffered range occur.
        at = next(static_cast<uint32_t>(model.size()) + 1);
        ASSERT_TRUE(kind == 6 ? out.Seek(static_cast<int>(at), 0)
                              : out.Seek(static_cast<int>(at) - out.Tell(), 1));
      } else if (kind == 8) {
        ASSERT_TRUE(out.Seek(0, 2));
        at = model.size();
      }
      // After every step the buffered position and length must match the model, including gathered
      // bytes not yet on disk.
      ASSERT_EQ(out.Tell(), static_cast<int>(at)) << step;
      ASSERT_EQ(out.GetLength(), static_cast<int>(model.size())) << step;
    }
    out.Commit();
  }
  ASSERT_EQ(testkit::ReadFile(Path("steps.bin")), model);

  fs::file in;
  in.Open("steps.bin", 0);
  at = 0;
  for (int step = 0; step < 400; ++step) {
    const uint32_t kind = next(10);
    // Kinds 0-4 read a small block and 5-6 a block of any size, both clipped at the end; 7 seeks
    // absolutely and 8-9 relatively.
    if (kind < 7) {
      uint32_t size = kind < 5 ? sizes[next(4)] : sizes[next(8)];
      if (at + size > model.size()) size = static_cast<uint32_t>(model.size() - at);
      std::string bytes(size, '\0');
      ASSERT_EQ(in.Read(&bytes[0], static_cast<int>(size)), static_cast<int>(size));
      ASSERT_EQ(bytes, model.substr(at, size)) << step;
      at += size;
    } else {
      at = next(static_cast<uint32_t>(model.size()) + 1);
      ASSERT_TRUE(kind == 7 ? in.Seek(static_cast<int>(at), 0)
                            : in.Seek(static_cast<int>(at) - in.Tell(), 1));
    }
    ASSERT_EQ(in.Tell(), static_cast<int>(at)) << step;
  }
  // Origin 2 always goes to the handle.
  ASSERT_TRUE(in.Seek(-3, 2));
  char tail[4] = {};
  EXPECT_EQ(in.Read(tail, 3), 3);
  EXPECT_EQ(std::string(tail), model.substr(model.size() - 3));
  EXPECT_EQ(CodeOf([&] { in.Read(tail, 1); }), 1);  // at the end
}

TEST_F(FileTest, BufferedWritesStillReportEveryFailure) {
  // A full disk under small writes: the flush at the close fails, the old file stays.
  testkit::WriteFile(Path("full.bin"), "old");
  fs::file out;
  out.Open("full.bin", 1);
  headless::FailWritesAfter(10);
  // All 400 bytes fit in the block, so no write fails until the flush at Commit.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out.Write("abcd", 4), 4);
  EXPECT_EQ(CodeOf([&] { out.Commit(); }), 2);
  EXPECT_EQ(testkit::ReadFile(Path("full.bin")), "old");

  // A flush forced by a full buffer or a seek past the buffered bytes throws.
  const std::string block(40000, 'x');
  // With forced 0, a second 40000-byte write no longer fits in 65536 bytes and flushes the first.
  // With forced 1, a seek to 100000 leaves the 40000 gathered bytes and flushes them.
  for (int forced = 0; forced < 2; ++forced) {
    headless::FailWritesAfter(10);
    out.Open("full.bin", 1);
    out.Write(block.data(), static_cast<int>(block.size()));
    if (forced == 0)
      EXPECT_EQ(CodeOf([&] { out.Write(block.data(), static_cast<int>(block.size())); }), 2);
    else
      EXPECT_EQ(CodeOf([&] { out.Seek(100000, 0); }), 2);
    headless::FailWritesAfter(-1);
    out.Write("more", 4);  // the save stays failed
    // Close still returns false; later writes do not undo the earlier failure in this save.
    EXPECT_FALSE(out.Close()) << forced;
    EXPECT_EQ(testkit::ReadFile(Path("full.bin")), "old");
  }

  // Reading a written file gives code 1 after its bytes went out.
  out.Open("full.bin", 1);
  out.Write("new", 3);
  char byte;
  // Read switches to reading, which first flushes "new" and then finds the handle write-only; the
  // position and length stay at 3.
  EXPECT_EQ(CodeOf([&] { out.Read(&byte, 1); }), 1);
  EXPECT_EQ(out.Tell(), 3);
  EXPECT_EQ(out.GetLength(), 3);
  // Writing resumes at position 3, so "er" appends.
  out.Write("er", 2);
  out.Commit();
  EXPECT_EQ(testkit::ReadFile(Path("full.bin")), "newer");

  // An adopted handle is buffered the same way.
  fs::file direct(FS_open("direct.bin", 1));
  ASSERT_NE(direct.Handle(), 0);
  direct.Write("ab", 2);
  EXPECT_EQ(CodeOf([&] { direct.Read(&byte, 1); }), 1);
  direct.Commit();
  EXPECT_EQ(testkit::ReadFile(Path("direct.bin")), "ab");
  // Move-assigning closes the committed file, already closed, and takes the read-only handle.
  direct = fs::file(FS_open("direct.bin", 0));
  EXPECT_EQ(CodeOf([&] { direct.Write("c", 1); }), 2);
  // Reads on the adopted handle still work after the refused write.
  EXPECT_EQ(direct.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'a');
  EXPECT_TRUE(direct.Close());
}

TEST_F(FileTest, MovingHandsTheHandleOver) {
  testkit::WriteFile(Path("m.txt"), "m");
  fs::file a;
  a.Open("m.txt", 0);
  int handle = a.Handle();
  // After both move construction and move assignment, the source is left with handle 0.
  fs::file b(std::move(a));
  EXPECT_EQ(a.Handle(), 0);
  EXPECT_EQ(b.Handle(), handle);
  fs::file c;
  c = std::move(b);
  EXPECT_EQ(c.Handle(), handle);
  EXPECT_EQ(c.GetLength(), 1);
  // Gathered bytes go with the handle.
  fs::file w;
  w.Open("moved.bin", 1);
  w.Write("xy", 2);
  fs::file v(std::move(w));
  v.Write("z", 1);
  // Assigning over c closes its handle for m.txt first. The gathered "xy" and "z" travel with v
  // and are committed together.
  c = std::move(v);
  c.Commit();
  EXPECT_EQ(testkit::ReadFile(Path("moved.bin")), "xyz");
  // So do bytes read ahead, and the moved-from file reads nothing.
  fs::file r;
  r.Open("moved.bin", 0);
  char byte = 0;
  // The first read fills the read-ahead block, and the moved-to file continues from it with 'y'.
  r.Read(&byte, 1);
  fs::file s(std::move(r));
  EXPECT_EQ(s.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  // The moved-from file has no handle, so reads and writes throw.
  EXPECT_EQ(CodeOf([&] { r.Read(&byte, 1); }), 1);
  EXPECT_EQ(CodeOf([&] { r.Write("x", 1); }), 2);
}

TEST_F(FileTest, PrintfBufferSizes) {
  struct Case {
    size_t length;
    int result;
  };
  // 256 exactly fills the stack buffer, 300 needs the first heap retry, 524288 is the largest
  // accepted, and 524289 is refused.
  const Case cases[] = {{0, 0}, {256, 256}, {300, 300}, {524288, 524288}, {524289, -1}};
  for (const Case& c : cases) {
    std::string text(c.length, 'p');
    {
      fs::file f;
      f.Open("p.txt", 1);
      EXPECT_EQ(f.Printf("%s", text.c_str()), c.result) << c.length;
    }
    // A refused text leaves the file empty.
    EXPECT_EQ(testkit::ReadFile(Path("p.txt")).size(), c.result < 0 ? 0u : c.length) << c.length;
  }
  fs::file f;
  f.Open("q.txt", 1);
  EXPECT_EQ(f.Printf("%d:%s\n", 7, "x"), 4);
  f.Close();
  EXPECT_EQ(testkit::ReadFile(Path("q.txt")), "7:x\n");
  // On a closed file the formatted text still reaches Write, which throws code 2.
  EXPECT_EQ(CodeOf([&] { f.Printf("closed"); }), 2);
}

TEST_F(FileTest, WriteStringLayout) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // The length prefix is little-endian: 3 gives 03 00, and an empty text gives only two zero
  // bytes.
  const Case cases[] = {{"", std::string(2, '\0')},
                        {"abc", std::string("\x03\x00"
                                            "abc",
                                            5)}};
  for (const Case& c : cases) {
    {
      fs::file f;
      f.Open("s.bin", 1);
      f.WriteString(c.text.c_str());
    }
    EXPECT_EQ(testkit::ReadFile(Path("s.bin")), c.bytes);
  }
  std::string longest(65535, 's');
  std::string too_long(65536, 's');
  fs::file f;
  f.Open("s.bin", 1);
  EXPECT_EQ(CodeOf([&] { f.WriteString(nullptr); }), 7);
  // The over-long text is refused before its prefix is written, so the position stays 0.
  EXPECT_EQ(CodeOf([&] { f.WriteString(too_long.c_str()); }), 2);
  EXPECT_EQ(f.Tell(), 0);  // nothing written
  f.WriteString(longest.c_str());
  f.Close();
  std::string written = testkit::ReadFile(Path("s.bin"));
  // 65535 bytes plus the two-byte prefix FF FF.
  ASSERT_EQ(written.size(), 65537u);
  EXPECT_EQ(written.substr(0, 2), "\xFF\xFF");
}

TEST_F(FileTest, ReadWholeFile) {
  testkit::WriteFile(Path("whole.bin"), std::string("a\0b", 3));
  testkit::WriteFile(Path("empty.bin"), "");
  // The array holds the embedded NUL too and has no terminator, so exactly 3 bytes are compared.
  char* bytes = fs::read("whole.bin");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, 3), std::string("a\0b", 3));
  delete[] bytes;

  // An empty file gives a non-null zero-length array.
  char* empty = fs::read("empty.bin");
  EXPECT_NE(empty, nullptr);
  delete[] empty;

  EXPECT_EQ(fs::read("missing.bin"), nullptr);
  // The failure is logged to crash.log with the text for code 0.
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "ERROR [fs::read] Error opening file\r\n");
}

TEST_F(FileTest, ReadWholeFileIntoVector) {
  testkit::WriteFile(Path("whole.bin"), std::string("a\0b", 3));
  testkit::WriteFile(Path("empty.bin"), "");
  // Earlier contents are replaced, not appended to.
  std::vector<uint8_t> bytes = {9, 9, 9, 9, 9};
  ASSERT_TRUE(fs::read("whole.bin", &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 0, 'b'}));
  ASSERT_TRUE(fs::read("empty.bin", &bytes));
  EXPECT_TRUE(bytes.empty());

  bytes = {1, 2};
  // A failed read also empties the vector.
  EXPECT_FALSE(fs::read("missing.bin", &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "ERROR [fs::read] Error opening file\r\n");
}

TEST_F(FileTest, FileExistsOnDiskAndInPacks) {
  testkit::WriteFile(Path("Here.txt"), "x");
  ASSERT_EQ(_mkdir("folder"), 0);
  testkit::WriteZip(Path("p.pak"), {{"inside/packed.txt", "p"}});
  // The on-disk lookup matches "Here.txt" under another case; folders and missing names give
  // false.
  EXPECT_TRUE(FileExists("here.txt"));
  EXPECT_FALSE(FileExists("folder"));
  EXPECT_FALSE(FileExists("missing"));
  EXPECT_FALSE(FileExists(nullptr));
  // A packed name is found only after its pack is mounted, and then also with backslashes.
  EXPECT_FALSE(FileExists("inside/packed.txt"));
  ASSERT_TRUE(FS_add_source("p.pak", 1, 1, 1));
  EXPECT_TRUE(FileExists("inside\\packed.txt"));
}

TEST(GetPathDirectoryTest, Cases) {
  struct Case {
    const char* path;
    unsigned capacity;
    bool separator;
    bool result;
    const char* out;  // "untouched" when the destination must not change
  };
  // The capacity rows show the limit: with the separator 5 fits and 4 fails; without it 4 fits and
  // 3 fails.
  const Case cases[] = {
      {"a/b/c.txt", 64, true, true, "a/b/"},
      {"a/b/c.txt", 64, false, true, "a/b"},
      {"c.txt", 64, true, true, ""},
      {"a\\b\\c.txt", 64, false, true, "a\\b"},
      {"a/b\\c.txt", 64, false, true, "a"},  // '/' wins even before a later '\\'
      {"a/b/c.txt", 5, true, true, "a/b/"},  // directory + '/' + terminator: exactly 5
      {"a/b/c.txt", 4, true, false, "untouched"},
      {"a/b/c.txt", 4, false, true, "a/b"},
      {"a/b/c.txt", 3, false, false, "untouched"},
      {"/c.txt", 2, true, true, "/"},
  };
  for (const Case& c : cases) {
    char out[64];
    // The sentinel shows whether a failed call left the destination unchanged.
    std::strcpy(out, "untouched");
    EXPECT_EQ(GetPathDirectory(out, c.capacity, c.path, c.separator), c.result)
        << c.path << " " << c.capacity;
    EXPECT_STREQ(out, c.out) << c.path << " " << c.capacity;
  }
  char out[8];
  // A null destination or a null path gives false.
  EXPECT_FALSE(GetPathDirectory(nullptr, 8, "a/b", false));
  EXPECT_FALSE(GetPathDirectory(out, 8, nullptr, false));
}

}  // namespace
