// Folder listing with _findfirst/_findnext/_findclose.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "testkit/testkit.h"

namespace {

using FindTest = testkit::DataDirTest;

// Every name the pattern lists, in order; "-" when _findfirst fails.
std::vector<std::string> List(const char* pattern) {
  std::vector<std::string> names;
  _finddata_t data;
  // _findfirst fills `data` with the first match itself, so a failure here means no match or no
  // folder, and the list is just "-".
  const intptr_t handle = _findfirst(pattern, &data);
  if (handle == -1) return {"-"};
  // A do-while loop, because the first record is already in `data`; each _findnext overwrites it
  // with the next match until it returns nonzero.
  do names.push_back(data.name);
  while (_findnext(handle, &data) == 0);
  // The listing must end with ENOENT, so a walk cut short by any other error fails the test.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_findclose(handle), 0);
  return names;
}

TEST_F(FindTest, PatternsOverOneFolder) {
  ASSERT_EQ(_mkdir("Models"), 0);
  ASSERT_EQ(_mkdir("Models/box_sub.lmf"), 0);
  for (const char* name : {"box_2.lmf", "box_0.lmf", "BOX_1.LMF", "box_x.lmf", "box.3da", "boxy_0.lmf", "b.lmf"})
    testkit::WriteFile(Path(std::string("Models/") + name), "12345");
  testkit::WriteFile(Path("top_0.lmf"), "");

  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Byte order puts "BOX_1.LMF" first, as 'B' (0x42) sorts before 'b' (0x62). "boxy_0.lmf" misses
  // "box_*" because that pattern needs the underscore right after "box".
  const Case cases[] = {
      // Byte order, case folded in the match, folders listed too.
      {"models/box_*.lmf", {"BOX_1.LMF", "box_0.lmf", "box_2.lmf", "box_sub.lmf", "box_x.lmf"}},
      {"Models\\box_?.lmf", {"BOX_1.LMF", "box_0.lmf", "box_2.lmf", "box_x.lmf"}},
      {"Models/*", {"BOX_1.LMF", "b.lmf", "box.3da", "box_0.lmf", "box_2.lmf", "box_sub.lmf", "box_x.lmf", "boxy_0.lmf"}},
      {"Models/box.3da", {"box.3da"}},
      {"*_0.lmf", {"top_0.lmf"}},  // the current folder
      {"Models/*.tga", {"-"}},
      {"Missing/*", {"-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.pattern), c.names) << c.pattern;
}

// Two searches stay open at once. The second reuses `data` yet gets its own handle. The first,
// whose pattern matched only a.bin, is exhausted after that one match.
TEST_F(FindTest, RecordsAndHandles) {
  testkit::WriteFile(Path("a.bin"), "12345");
  ASSERT_EQ(_mkdir("d"), 0);
  _finddata_t data;
  const intptr_t first = _findfirst("?.bin", &data);
  ASSERT_NE(first, -1);
  EXPECT_STREQ(data.name, "a.bin");
  EXPECT_EQ(data.size, 5u);
  EXPECT_FALSE(data.attrib & _A_SUBDIR);
  const intptr_t second = _findfirst("d", &data);
  ASSERT_NE(second, -1);
  EXPECT_NE(second, first);
  EXPECT_TRUE(data.attrib & _A_SUBDIR);
  EXPECT_EQ(_findnext(first, &data), -1);
  EXPECT_EQ(_findclose(first), 0);
  EXPECT_EQ(_findclose(first), -1);  // already closed
  EXPECT_EQ(_findnext(first, &data), -1);
  EXPECT_EQ(_findclose(second), 0);
  errno = 0;
  EXPECT_EQ(_findfirst(nullptr, &data), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_findfirst("*", nullptr), -1);
}

}  // namespace
