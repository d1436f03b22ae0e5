/*
 * Checks three things. A null message becomes an owned empty string. Copies and assignments,
 * self-assignment included, keep their own text after the source is destroyed. The PNG reader
 * throws an exception carrying its message, its source file and a positive line.
 */
#include "shared/log/engine_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "shared/ImageLib/image_loaders.h"

namespace {

TEST(EngineExceptionTest, NullMessageGivesEmptyText) {
  CEngineException e(nullptr, "f.cpp", 3);
  ASSERT_NE(e.text, nullptr);
  EXPECT_STREQ(e.text, "");
  EXPECT_STREQ(e.file, "f.cpp");
  EXPECT_EQ(e.line, 3);
}

TEST(EngineExceptionTest, CopyOwnsItsText) {
  auto original = std::make_unique<CEngineException>("bad chunk", __FILE__, __LINE__);
  CEngineException copy(*original);
  EXPECT_NE(copy.text, original->text);
  // Destroying the original frees its text, so the copy's text read afterwards must be its own.
  original.reset();
  EXPECT_STREQ(copy.text, "bad chunk");

  CEngineException assigned("other", "g.cpp", 1);
  assigned = copy;
  EXPECT_STREQ(assigned.text, "bad chunk");
  assigned = assigned;
  EXPECT_STREQ(assigned.text, "bad chunk");
}

TEST(EngineExceptionTest, ThrownByTheImageLibraryCarriesTextFileAndLine) {
  const uint8_t notPng[8] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n'};
  try {
    read_png(notPng, sizeof notPng);
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "read_png(..): Not PNG");
    ASSERT_NE(e.file, nullptr);
    EXPECT_NE(std::strstr(e.file, "png_reader.cpp"), nullptr) << e.file;
    EXPECT_GT(e.line, 0);
    return;
  }
  FAIL() << "no exception";
}

}  // namespace
