// The project's own fopen, rename, rand and srand are the platform's
// replacements; a library from outside the project, which finds them by
// name at load time, gets the C library's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/crt/crt.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using Fopen = FILE* (*)(const char*, const char*);
using Rename = int (*)(const char*, const char*);
using Rand = int (*)();
using Srand = void (*)(unsigned);

// What a shared library linked against the C library resolves `name` to.
void* Outside(const char* name) { return dlsym(RTLD_DEFAULT, name); }

// Under the sanitizers the name may lead to an interceptor, which calls
// the C library in turn; never to the platform.
TEST(CNames, OutsideLibrariesResolveNoneToThePlatform) {
  for (const char* name : {"fopen", "rename", "rand", "srand"}) {
    SCOPED_TRACE(name);
    void* symbol = Outside(name);
    ASSERT_NE(symbol, nullptr);
    Dl_info info = {};
    ASSERT_NE(dladdr(symbol, &info), 0);
    EXPECT_EQ(std::string(info.dli_fname).find("libplatform"), std::string::npos) << info.dli_fname;
    EXPECT_NE(symbol, Outside((std::string("crt_") + name).c_str()));
  }
}

class CNamesFiles : public testkit::DataDirTest {};

// A project writer saves through the temporary beside the target; the C
// library's fopen writes in place on a real descriptor, and its rename
// replaces an existing target where the project's refuses.
TEST_F(CNamesFiles, ProjectCallsReachTheReplacementsOutsideCallsTheCLibrary) {
  FILE* project = fopen("project.txt", "w");
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(fileno(project), -1);
  EXPECT_TRUE(fs::exists(Path("project.txt.~saving")));
  EXPECT_FALSE(fs::exists(Path("project.txt")));
  std::fputs("saved", project);
  ASSERT_EQ(std::fclose(project), 0);
  EXPECT_EQ(testkit::ReadFile(Path("project.txt")), "saved");
  EXPECT_FALSE(fs::exists(Path("project.txt.~saving")));

  FILE* outside = reinterpret_cast<Fopen>(Outside("fopen"))("outside.txt", "w");
  ASSERT_NE(outside, nullptr);
  EXPECT_GE(fileno(outside), 0);
  EXPECT_TRUE(fs::exists(Path("outside.txt")));
  EXPECT_FALSE(fs::exists(Path("outside.txt.~saving")));
  std::fclose(outside);

  EXPECT_EQ(rename("outside.txt", "project.txt"), -1);
  EXPECT_EQ(reinterpret_cast<Rename>(Outside("rename"))("outside.txt", "project.txt"), 0);
  EXPECT_EQ(testkit::ReadFile(Path("project.txt")), "");
}

TEST(CNames, OutsideRandKeepsTheCLibrarySequence) {
  srand(1);
  reinterpret_cast<Srand>(Outside("srand"))(1);
  EXPECT_EQ(rand(), 41);  // the MSVC sequence, 15 bits
  EXPECT_GT(reinterpret_cast<Rand>(Outside("rand"))(), RAND_MAX);
}

}  // namespace
