/*
 * StringPool_Add stores a copy of each distinct text in a linked list, putting the newest node at
 * the head. An equal text, compared case-sensitively, gets the existing node back. StringPool_Free
 * empties the list and can be called again on an empty pool. TearDown frees the pool so every test
 * starts empty.
 */
#include "engine/base/string_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StringPool : public ::testing::Test {
 protected:
  void TearDown() override { StringPool_Free(); }
};

TEST_F(StringPool, EqualTextsShareANodeCaseSensitively) {
  std::string text = "Abc";
  StringPoolNode* first = StringPool_Add(text.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->text, text.c_str());  // a copy
  text[0] = 'X';                         // the caller's buffer may change
  EXPECT_STREQ(first->text, "Abc");
  EXPECT_EQ(StringPool_Add("Abc"), first);

  StringPoolNode* lower = StringPool_Add("abc");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, first);
  EXPECT_EQ(lower->next, first);  // new nodes go to the head
  EXPECT_EQ(StringPool_Add("abc"), lower);
  EXPECT_EQ(StringPool_Add("Abc"), first);
  // An empty text is stored like any other; only null gives null.
  EXPECT_NE(StringPool_Add(""), nullptr);
}

TEST_F(StringPool, FreeEmptiesThePool) {
  StringPool_Add("one");
  StringPool_Add("two");
  StringPool_Free();
  StringPool_Free();  // again on an empty pool
  StringPoolNode* node = StringPool_Add("one");
  ASSERT_NE(node, nullptr);
  // No next node, so none of the earlier nodes survived the free.
  EXPECT_EQ(node->next, nullptr);
  EXPECT_STREQ(node->text, "one");
}

TEST_F(StringPool, NullTextGivesNull) { EXPECT_EQ(StringPool_Add(nullptr), nullptr); }

}  // namespace
