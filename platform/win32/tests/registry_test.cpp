#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetWin32(); }
  std::string WriteFile(const std::string& text) {
    const std::string path = testing::TempDir() + "registry_test.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(RegistryTest, DefaultValueReadsThroughBothQueries) {
  headless::SetRegistryString(HKEY_CURRENT_USER, "movanto_2", nullptr, "C:/data");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "MOVANTO_2", 0, KEY_READ, &key), ERROR_SUCCESS);
  char buffer[1024];
  DWORD size = sizeof buffer, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 8u);
  EXPECT_STREQ(buffer, "C:/data");
  LONG legacySize = sizeof buffer;
  ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "movanto_2", buffer, &legacySize), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "C:/data");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, MissingKeysAndValues) {
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "movanto_2", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  headless::SetRegistryString(HKEY_CURRENT_USER, "a\\b", "named", "x");
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a", 0, KEY_READ, &key), ERROR_SUCCESS);  // a parent
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a/b", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "NAMED", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  char buffer[8];
  LONG legacy = sizeof buffer;
  EXPECT_EQ(RegQueryValueA(key, nullptr, buffer, &legacy), ERROR_SUCCESS);  // unset default reads ""
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "a", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, LongValueIsCutToTheBufferAndTerminated) {
  headless::SetRegistryString(HKEY_CURRENT_USER, "k", nullptr, std::string(2000, 'x'));
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "k", 0, KEY_READ, &key), ERROR_SUCCESS);
  char buffer[1025];
  std::memset(buffer, '#', sizeof buffer);
  DWORD size = 1024;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 2001u);
  EXPECT_EQ(std::strlen(buffer), 1023u);
  EXPECT_EQ(buffer[1024], '#');
}

TEST_F(RegistryTest, SeedFileSetsKeysAndRejectsBadLines) {
  std::string error;
  ASSERT_TRUE(headless::LoadRegistryFile(WriteFile("; seed\r\n"
                                                   "[HKEY_CURRENT_USER\\movanto_2]\r\n"
                                                   "@=\"/srv/data dir\"\r\n"
                                                   "\r\n"
                                                   "[HKLM\\Software\\x]\n"
                                                   "name=plain = text\n")
                                             .c_str(),
                                         &error))
      << error;
  char buffer[64];
  LONG size = sizeof buffer;
  ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "movanto_2", buffer, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "/srv/data dir");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\X", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD dsize = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "name", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &dsize),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "plain = text");

  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"@=x\n", ":1: a value before the first [key] line"},
      {"[HKEY_NOWHERE\\a]\n", ":1: unknown root key \"HKEY_NOWHERE\""},
      {"[HKCU\\seen]\n@=1\njunk\n", ":3: expected [key], @=value or name=value"},
      {"[HKCU\\a\n", ":1: a key line must end with ']'"},
  };
  for (const Bad& b : bad) {
    headless::ClearRegistry();
    const std::string path = WriteFile(b.text);
    EXPECT_FALSE(headless::LoadRegistryFile(path.c_str(), &error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "seen", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
        << "nothing is set from a bad file";
  }
  EXPECT_FALSE(headless::LoadRegistryFile("/nonexistent/registry.txt", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
