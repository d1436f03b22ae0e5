#include "shared/log/engine_exception.h"

#include <gtest/gtest.h>

#include <memory>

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
  original.reset();
  EXPECT_STREQ(copy.text, "bad chunk");

  CEngineException assigned("other", "g.cpp", 1);
  assigned = copy;
  EXPECT_STREQ(assigned.text, "bad chunk");
  assigned = assigned;
  EXPECT_STREQ(assigned.text, "bad chunk");
}

TEST(EngineExceptionTest, ThrownByValueCaughtByReference) {
  try {
    throw CEngineException("missing r_init.scr", "renderer.cpp", 42);
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "missing r_init.scr");
    EXPECT_EQ(e.line, 42);
    return;
  }
  FAIL();
}

}  // namespace
