// Helpers of the parser tests: parsing texts held in the test, reading the
// log, walking trees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "shared/parser/parser.h"

namespace parser_test {

using Tree = std::unique_ptr<CTCPARSE_KEYWORD>;

// A text and the message of its first error report; an empty error means
// the text parses into a tree without any log line.
struct Case {
  const char* text;
  const char* error;
};

// The message of the first "[CTCParse] " report, up to ": in file".
inline std::string FirstError(const std::string& log) {
  size_t start = log.find("[CTCParse] ");
  if (start == std::string::npos) return std::string();
  start += 11;
  size_t end = log.find(": in file '", start);
  return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every report's message, in order.
inline std::vector<std::string> Errors(std::string log) {
  std::vector<std::string> errors;
  for (std::string e = FirstError(log); !e.empty(); e = FirstError(log)) {
    errors.push_back(e);
    log = log.substr(log.find("[CTCParse] ") + 11);
  }
  return errors;
}

// Each test runs in a fresh current folder with a clean log and file system.
class ParserTest : public testkit::DataDirTest {
 protected:
  // Parses `text` as a memory buffer named "t" (or `name`).
  Tree Parse(const std::string& text, const char* name = "t") {
    return Tree(Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), name));
  }
  // The log (debugger output) written so far.
  std::string Log() const { return testkit::DebugOutput(); }

  void Check(const Case& c) {
    SCOPED_TRACE(c.text);
    testkit::ClearDebugOutput();
    Tree tree = Parse(c.text);
    std::string log = Log();
    if (c.error[0] == 0) {
      EXPECT_TRUE(tree);
      EXPECT_EQ(log, "");
    } else {
      EXPECT_FALSE(tree);
      EXPECT_EQ(FirstError(log), c.error) << log;
      EXPECT_NE(log.find("Parser: cant parse memory buffer!\r\n"), std::string::npos);
    }
  }
};

// The nodes of a sibling chain.
inline std::vector<const CTCPARSE_KEYWORD*> Siblings(const CTCPARSE_KEYWORD* first) {
  std::vector<const CTCPARSE_KEYWORD*> nodes;
  for (; first; first = first->next) nodes.push_back(first);
  return nodes;
}

inline std::vector<const CTCPARSE_PARAM*> Params(const CTCPARSE_KEYWORD* node) {
  std::vector<const CTCPARSE_PARAM*> params;
  for (const CTCPARSE_PARAM* p = node->params; p; p = p->next) params.push_back(p);
  return params;
}

inline int IntAt(const CTCPARSE_KEYWORD* node, size_t i) {
  return static_cast<const CTCPARSE_INT*>(Params(node).at(i))->value;
}
inline float FloatAt(const CTCPARSE_KEYWORD* node, size_t i) {
  return static_cast<const CTCPARSE_FLOAT*>(Params(node).at(i))->value;
}
inline std::string StringAt(const CTCPARSE_KEYWORD* node, size_t i) {
  return static_cast<const CTCPARSE_STRING*>(Params(node).at(i))->value;
}

}  // namespace parser_test
