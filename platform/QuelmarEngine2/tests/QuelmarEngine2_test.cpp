/*
 * Tests the engine library's chunk and string helpers by reading back the bytes they write. Each
 * chunk begins with a 6-byte header whose payload size, a little-endian 32-bit value at offset 2,
 * ChunkSaveEnd fills in. The chunk tests cover nesting, chunks written by a separately loaded
 * module inside the host's chunk, and a mismatched end that is logged. The string tests check
 * fwritestring and freadstring against fs::file::WriteString, cutting to the buffer, and that a
 * file ending too soon throws fs::file_exception with code 1.
 */
#include "platform/QuelmarEngine2/QuelmarEngine2.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

using EngineLibraryTest = testkit::DataDirTest;

// Reads a little-endian 32-bit value at bytes[at]. The last byte is widened to uint32_t before its
// 24-bit shift.
uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
         static_cast<uint8_t>(bytes[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

TEST_F(EngineLibraryTest, NestedChunksRoundTrip) {
  {
    fs::file out;
    out.Open("level.bin", 1);
    ChunkSaveStart(&out, 5400);
    out.Write("ab", 2);
    ChunkSaveStart(&out, 5401);
    out.Write("cdef", 4);
    ChunkSaveEnd(&out, 5401);
    ChunkSaveStart(&out, 5402);
    ChunkSaveEnd(&out, 5402);
    ChunkSaveEnd(&out, 5400);
    out.Write("Z", 1);  // after the chunk: the position is back at the end
  }
  std::string bytes = testkit::ReadFile(Path("level.bin"));
  // Outer header 6, "ab" 2, inner header 6 plus "cdef" 4, the empty chunk's header 6, then "Z" 1:
  // 25 bytes.
  ASSERT_EQ(bytes.size(), 6u + 2 + 6 + 4 + 6 + 1);
  // Counts nested headers as well as data: 2 + 6 + 4 + 6 = 18.
  EXPECT_EQ(U32(bytes, 2), 18u);     // outer payload
  // The first inner chunk starts at 8, after the outer header and "ab".
  EXPECT_EQ(U32(bytes, 8 + 2), 4u);  // first inner
  // The empty chunk starts at 8 + 6 + 4 = 18 and has size 0.
  EXPECT_EQ(U32(bytes, 18 + 2), 0u);
  EXPECT_EQ(bytes.back(), 'Z');

  fs::file in;
  in.Open("level.bin", 0);
  uint16_t id = 0;
  // Returns the payload size and leaves the position just after the header, so the test seeks past
  // each chunk's own data bytes to reach the next header.
  EXPECT_EQ(ChunkLoadHeader(&in, &id), 18u);
  EXPECT_EQ(id, 5400);
  in.Seek(2, 1);
  EXPECT_EQ(ChunkLoadHeader(&in, &id), 4u);
  EXPECT_EQ(id, 5401);
  in.Seek(4, 1);
  EXPECT_EQ(ChunkLoadHeader(&in, &id), 0u);
  EXPECT_EQ(id, 5402);
  char z;
  in.Read(&z, 1);
  EXPECT_EQ(z, 'Z');
  // Only "Z" was left, so reading another header runs past the end.
  try {
    ChunkLoadHeader(&in, &id);
    FAIL() << "a header past the end must throw";
  } catch (const fs::file_exception& e) {
    EXPECT_EQ(e.code, 1);
  }
}

// Each module keeps its own open chunks: one's chunks nested inside
// another's still get their sizes, and both stacks end empty.
TEST_F(EngineLibraryTest, ChunksOfAnotherModuleNestInside) {
  // RTLD_LOCAL keeps the probe's symbols out of the global scope, so the probe uses its own copy
  // of the chunk functions.
  void* probe = dlopen(QUELMAR_PROBE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  using WriteChunk = bool (*)(fs::file*, uint16_t, uint16_t, const char*);
  auto write = reinterpret_cast<WriteChunk>(dlsym(probe, "QuelmarProbe_WriteChunk"));
  ASSERT_NE(write, nullptr);
  // Cleared so the check after the loop sees only what the two rounds log.
  testkit::ClearDebugOutput();
  // A second round fails if the first left a chunk open on either side.
  for (int round = 0; round < 2; ++round) {
    fs::file out;
    out.Open("level.bin", 1);
    ChunkSaveStart(&out, 0x100);
    out.Write("ab", 2);
    ASSERT_TRUE(write(&out, 0x200, 0x201, "xyz"));
    ChunkSaveEnd(&out, 0x100);
    out.Close();

    const std::string bytes = testkit::ReadFile(Path("level.bin"));
    // Host header 6, "ab" 2, probe outer header 6, inner header 6, "xyz" 3: 23 bytes.
    ASSERT_EQ(bytes.size(), 6u + 2 + 6 + 6 + 3) << round;
    EXPECT_EQ(U32(bytes, 2), 2u + 6 + 6 + 3) << round;  // the host's object
    EXPECT_EQ(U32(bytes, 8 + 2), 6u + 3) << round;      // the probe's outer chunk
    EXPECT_EQ(U32(bytes, 14 + 2), 3u) << round;         // and its inner one
  }
  EXPECT_EQ(testkit::DebugOutput(), "");
  dlclose(probe);
}

TEST_F(EngineLibraryTest, MismatchedEndIsLoggedAndClosesTheInnermost) {
  fs::file out;
  out.Open("m.bin", 1);
  ChunkSaveStart(&out, 1);
  ChunkSaveStart(&out, 2);
  out.Write("xyz", 3);
  // Id 7 still closes the innermost chunk (2) and logs the mismatch. The next end closes chunk 1,
  // and the last finds nothing open.
  ChunkSaveEnd(&out, 7);  // closes chunk 2
  ChunkSaveEnd(&out, 1);
  ChunkSaveEnd(&out, 1);  // nothing open any more
  out.Close();
  std::string bytes = testkit::ReadFile(Path("m.bin"));
  // Chunk 1 holds chunk 2's header 6 plus "xyz" 3, which is 9. Chunk 2's size sits at 6 + 2 = 8.
  EXPECT_EQ(U32(bytes, 2), 9u);
  EXPECT_EQ(U32(bytes, 8), 3u);
  std::string output = testkit::DebugOutput();
  EXPECT_NE(output.find("[ChunkSaveEnd] id 7 does not match the open chunk 2"), std::string::npos) << output;
  EXPECT_NE(output.find("[ChunkSaveEnd] no open chunk for id 1"), std::string::npos) << output;
}

TEST_F(EngineLibraryTest, StringsShareTheWriteStringLayout) {
  std::string long_text(300, 'L');
  {
    fs::file out;
    out.Open("s.bin", 1);
    fwritestring(&out, long_text.c_str());
    fwritestring(&out, "next");
    fwritestring(&out, nullptr);
    out.WriteString("written by the file object");
    fwritestring(&out, "stl");
  }
  fs::file in;
  in.Open("s.bin", 0);
  char buffer[260];
  freadstring(&in, buffer, sizeof buffer);
  // 300 bytes were written. A 260-byte buffer keeps 259 plus the terminator, and the other 41 are
  // read off, so the next string starts in place.
  EXPECT_EQ(std::string(buffer), std::string(259, 'L'));  // cut, surplus skipped
  freadstring(&in, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "next");
  freadstring(&in, buffer, sizeof buffer);
  // A null text was written as an empty string.
  EXPECT_STREQ(buffer, "");
  char small[256];
  freadstring2(&in, small, sizeof small);
  EXPECT_STREQ(small, "written by the file object");
  std::string text = "old";
  freadstringstl2(&in, text);
  EXPECT_EQ(text, "stl");
  // Every byte written was consumed, surplus included.
  EXPECT_EQ(in.Tell(), in.GetLength());
}

TEST_F(EngineLibraryTest, TruncatedStringThrows) {
  struct Case {
    std::string bytes;
    int capacity;
  };
  const Case cases[] = {
      {std::string("\x09\x00", 2) + "abc", 16},            // the kept part is cut short
      {std::string("\xFF\x01") + std::string(8, 'a'), 5},  // the file ends in the surplus
  };
  for (const Case& c : cases) {
    testkit::WriteFile(Path("t.bin"), c.bytes);
    fs::file in;
    in.Open("t.bin", 0);
    char buffer[16];
    try {
      freadstring(&in, buffer, c.capacity);
      ADD_FAILURE() << "no exception, capacity " << c.capacity;
    } catch (const fs::file_exception& e) {
      EXPECT_EQ(e.code, 1);
    }
  }
}

}  // namespace
