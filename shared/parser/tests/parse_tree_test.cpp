// Ownership, copies and the binary form of keyword trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shared/parser/tests/parser_test_util.h"

namespace parser_test {
namespace {

TEST_F(ParserTest, DeepCopyIsIndependent) {
  Tree tree = Parse("!a(i, f, s) !b() b() { a(1, 2.5, \"x\") b() { b() } } a(2, 0, \"y\")");
  ASSERT_TRUE(tree);
  Tree copy(new CTCPARSE_KEYWORD(*tree));
  EXPECT_TRUE(copy->root);
  tree.reset();  // the copy must own everything it shows

  EXPECT_STREQ(copy->name, "b");
  const CTCPARSE_KEYWORD* a1 = copy->child;
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(IntAt(a1, 0), 1);
  EXPECT_EQ(FloatAt(a1, 1), 2.5f);
  EXPECT_EQ(StringAt(a1, 2), "x");
  ASSERT_NE(a1->next, nullptr);
  ASSERT_NE(a1->next->child, nullptr);
  EXPECT_STREQ(a1->next->child->name, "b");
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(StringAt(copy->next, 2), "y");
  // A copied root is no parsed tree of its own.
  EXPECT_EQ(ParsedTrees_Find(copy.get()), nullptr);
}

TEST_F(ParserTest, CopyKeepsVariableNames) {
  CTCPARSE_KEYWORD node("n");
  node.params = new CTCPARSE_INT(3);
  node.params->name = strdup("gamma");
  node.params->next = new CTCPARSE_STRING("s");
  CTCPARSE_KEYWORD copy(node);
  ASSERT_NE(copy.params, node.params);
  EXPECT_STREQ(copy.params->name, "gamma");
  EXPECT_NE(copy.params->name, node.params->name);
  EXPECT_STREQ(static_cast<CTCPARSE_STRING*>(copy.params->next)->value, "s");
}

TEST_F(ParserTest, MillionSiblingsDeleteAndCopyWithoutDeepRecursion) {
  const int count = 1000000;
  std::string text = "!a()";
  text.reserve(count * 4 + 8);
  for (int i = 0; i < count; ++i) text += "a()\n";
  Tree tree = Parse(text);
  ASSERT_TRUE(tree);
  Tree copy(new CTCPARSE_KEYWORD(*tree));
  size_t n = 0;
  for (const CTCPARSE_KEYWORD* k = copy.get(); k; k = k->next) ++n;
  EXPECT_EQ(n, static_cast<size_t>(count));
  tree.reset();
  copy.reset();
}

// Quoted strings are read where they stand in the script: the tree must
// hold its own copies once the script is gone.
TEST_F(ParserTest, TreeOutlivesItsScript) {
  std::string longText(20000, 'q');  // longer than the pieces cut from shared blocks
  auto script = std::make_unique<std::vector<char>>();
  std::string text = "!s(s, s) s(\"near\", \"" + longText + "\") s(\"a\\tb\", \"z\")";
  script->assign(text.begin(), text.end());
  Tree tree(Parser_GetTreeFromMemory(script->data(), static_cast<unsigned>(script->size()), "t"));
  ASSERT_TRUE(tree);
  std::fill(script->begin(), script->end(), '#');
  script.reset();
  EXPECT_EQ(StringAt(tree.get(), 0), "near");
  EXPECT_EQ(StringAt(tree.get(), 1), longText);
  EXPECT_EQ(StringAt(tree->next, 0), "a\tb");
  EXPECT_EQ(StringAt(tree->next, 1), "z");
}

TEST_F(ParserTest, QuotedZeroByteEndsTheValue) {
  Tree tree = Parse(std::string("!s(s) s(\"ab\0cd\") s(\"e\\n\0f\")", 27));
  ASSERT_TRUE(tree);
  EXPECT_EQ(StringAt(tree.get(), 0), "ab");
  EXPECT_EQ(StringAt(tree->next, 0), "e\r\n");
}

// Pieces of several trees share storage blocks; each piece is freed on its
// own, in whatever order the trees and their parts go.
TEST_F(ParserTest, TreesAndPartsFreedInAnyOrder) {
  std::string text = "!k(i, f, s)";
  for (int i = 0; i < 3000; ++i) text += " k(" + std::to_string(i) + ", 0.5, \"s" + std::to_string(i) + "\") { k(1, 2, \"c\") }";
  Tree first = Parse(text);
  ASSERT_TRUE(first);
  Tree copy(new CTCPARSE_KEYWORD(*first));
  Tree second = Parse(text);
  ASSERT_TRUE(second);
  // Detach every third node's children and argument list and free them apart.
  std::vector<CTCPARSE_KEYWORD*> children;
  std::vector<CTCPARSE_PARAM*> params;
  int index = 0;
  for (CTCPARSE_KEYWORD* k = first.get(); k; k = k->next, ++index) {
    if (index % 3) continue;
    children.push_back(k->child);
    params.push_back(k->params);
    k->child = nullptr;
    k->params = nullptr;
  }
  first.reset();
  for (size_t i = 0; i < children.size(); i += 2) delete children[i];
  for (CTCPARSE_PARAM* p : params) delete p;
  second.reset();
  for (size_t i = 1; i < children.size(); i += 2) delete children[i];

  index = 0;
  for (const CTCPARSE_KEYWORD* k = copy.get(); k; k = k->next, ++index) {
    ASSERT_EQ(IntAt(k, 0), index);
    ASSERT_EQ(StringAt(k, 2), "s" + std::to_string(index));
    ASSERT_EQ(StringAt(k->child, 2), "c");
  }
  EXPECT_EQ(index, 3000);
}

// Texts far larger than a storage block, parsed and made through the public
// constructor, freed before and after their copies.
TEST_F(ParserTest, PiecesLargerThanAStorageBlock) {
  std::string huge(200000, 'h');
  std::string text = "!s(s) s(\"" + huge + "\") s(\"x\")";
  Tree tree = Parse(text);
  ASSERT_TRUE(tree);
  Tree copy(new CTCPARSE_KEYWORD(*tree));
  auto made = std::make_unique<CTCPARSE_STRING>(huge.c_str());
  tree.reset();
  EXPECT_EQ(StringAt(copy.get(), 0), huge);
  EXPECT_EQ(StringAt(copy->next, 0), "x");
  EXPECT_EQ(std::string(made->value), huge);
}

// Classes a caller derives from the tree's classes and links into a tree
// are destroyed through their own destructors.
TEST_F(ParserTest, DerivedNodesLinkedIntoATreeKeepTheirDestructors) {
  static int destroyed;
  destroyed = 0;
  struct CountedInt : CTCPARSE_INT {
    CountedInt() : CTCPARSE_INT(7) {}
    ~CountedInt() override { ++destroyed; }
  };
  struct CountedString : CTCPARSE_STRING {
    CountedString() : CTCPARSE_STRING("own") {}
    ~CountedString() override { ++destroyed; }
  };
  struct CountedKeyword : CTCPARSE_KEYWORD {
    CountedKeyword() : CTCPARSE_KEYWORD("mine") {}
    ~CountedKeyword() override { ++destroyed; }
  };
  Tree tree = Parse("!k(i, s) k(1, \"a\") { k(2, \"b\") } k(3, \"c\")");
  ASSERT_TRUE(tree);
  // Between parsed arguments, in front of a child and after the last sibling.
  CTCPARSE_PARAM* second = tree->params->next;
  tree->params->next = new CountedInt();
  tree->params->next->next = new CountedString();
  tree->params->next->next->next = second;
  CTCPARSE_KEYWORD* child = tree->child;
  tree->child = new CountedKeyword();
  tree->child->next = child;
  tree->next->next = new CountedKeyword();
  tree->next->next->params = new CountedInt();
  tree.reset();
  EXPECT_EQ(destroyed, 5);
}

TEST_F(ParserTest, IsNamedIgnoresCase) {
  CTCPARSE_KEYWORD node("pass");
  EXPECT_TRUE(node.IsNamed("pass"));
  EXPECT_TRUE(node.IsNamed("PaSS"));
  EXPECT_FALSE(node.IsNamed("pas"));
  EXPECT_FALSE(node.IsNamed(nullptr));
  CTCPARSE_KEYWORD longName(std::string(60, 'k').c_str());
  EXPECT_EQ(std::strlen(longName.name), 39u);
}

std::vector<unsigned char> WriteToBytes(CTCPARSE_KEYWORD* tree) {
  FILE* file = tmpfile();
  tree->WriteBinary(file);
  std::vector<unsigned char> bytes(static_cast<size_t>(ftell(file)));
  rewind(file);
  EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  fclose(file);
  return bytes;
}

void Word(std::vector<unsigned char>* out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(w >> (8 * i)));
}
void Text(std::vector<unsigned char>* out, const char* s) {
  Word(out, static_cast<uint32_t>(std::strlen(s)));
  out->insert(out->end(), s, s + std::strlen(s));
}

TEST_F(ParserTest, WriteBinaryLayout) {
  std::string text = "!ab(i, f, s) !c() ab(%v, 1.5, \"hi\") { c() } c()";
  Tree tree(
      Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "t", [](int* v, const char*) {
        *v = -1;
        return true;
      }));
  ASSERT_TRUE(tree);
  std::vector<unsigned char> expected;
  Word(&expected, 16);
  Text(&expected, "ab");
  Word(&expected, 0);  // int
  Word(&expected, 0xFFFFFFFFu);
  Text(&expected, "v");
  Word(&expected, 1);  // float
  Word(&expected, 0x3FC00000u);
  Word(&expected, 0);
  Word(&expected, 2);  // string
  Text(&expected, "hi");
  Word(&expected, 0);
  Word(&expected, 32);  // children
  Word(&expected, 16);
  Text(&expected, "c");
  Word(&expected, 0xFFFFFFFFu);  // end of the children
  Word(&expected, 16);
  Text(&expected, "c");
  Word(&expected, 0xFFFFFFFFu);  // end of the top chain
  EXPECT_EQ(WriteToBytes(tree.get()), expected);
}

}  // namespace
}  // namespace parser_test
