// Entry points: build a parser over a file or a buffer, parse, hand back the
// tree or report the failure.
#include "shared/parser/parser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "shared/log/log.h"
#include "shared/parser/ctcparse.h"

namespace {

CTCParse::Callbacks MakeCallbacks(ParserIntCallback i, ParserFloatCallback f, ParserStringCallback s) {
  CTCParse::Callbacks callbacks;
  callbacks.intCallback = i;
  callbacks.floatCallback = f;
  callbacks.stringCallback = s;
  return callbacks;
}

// Parses and hands the tree over, its first node marked and listed as a root.
// False after a failure (the partial tree dies with the parser); a text
// without calls gives true and null.
bool TakeParsedTree(CTCParse& parser, const char* registryPath, CTCPARSE_KEYWORD** root) {
  *root = nullptr;
  if (!parser.Parse()) return false;
  Parser_LastReport().clear();  // reports that fail nothing ("its not c!")
  *root = parser.TakeTree();
  if (*root) {
    (*root)->root = true;
    ParsedTrees_Add(*root, registryPath);
  }
  return true;
}

CTCPARSE_KEYWORD* ParseMemory(const char* data, unsigned length, const char* name, int firstLine,
                              const CTCParse::Callbacks& callbacks) {
  Parser_LastReport().clear();
  if (!name) name = "";
  if (!data) return nullptr;
  CTCParse parser(name, callbacks);
  parser.SetText(data, length);
  parser.SetFirstLine(firstLine);
  CTCPARSE_KEYWORD* root;
  if (!TakeParsedTree(parser, name, &root)) Log_Printf("Parser: cant parse memory buffer!\n");
  return root;
}

// With `closedBlocks`, a block left open at the end of a text fails the parse.
CTCPARSE_KEYWORD* ParseFile(const char* path, const CTCParse::Callbacks& callbacks, bool closedBlocks) {
  Parser_LastReport().clear();
  if (!path) return nullptr;
  CTCParse parser(path, callbacks);
  if (closedBlocks) parser.RequireClosedBlocks();
  if (!parser.ReadFile(path)) return nullptr;
  CTCPARSE_KEYWORD* root;
  if (!TakeParsedTree(parser, path, &root)) Log_Printf("Parser: cant parse file '%s'\n", path);
  return root;
}

}  // namespace

const char* Parser_GetLastError() { return Parser_LastReport().c_str(); }

CTCPARSE_KEYWORD* Parser_GetTreeFromTextFile(const char* path, ParserIntCallback intCallback,
                                             ParserFloatCallback floatCallback,
                                             ParserStringCallback stringCallback) {
  return ParseFile(path, MakeCallbacks(intCallback, floatCallback, stringCallback), false);
}

CTCPARSE_KEYWORD* Parser_GetTreeFromWholeTextFile(const char* path) {
  return ParseFile(path, CTCParse::Callbacks(), true);
}

CTCPARSE_KEYWORD* Parser_GetTreeFromMemory(const char* data, unsigned length, const char* name,
                                           ParserIntCallback intCallback, ParserFloatCallback floatCallback,
                                           ParserStringCallback stringCallback) {
  return ParseMemory(data, length, name, 1, MakeCallbacks(intCallback, floatCallback, stringCallback));
}

CTCPARSE_KEYWORD* Parser_GetTreeFromTextFileDef(const char* path, const char* definitions,
                                                ParserIntCallback intCallback,
                                                ParserFloatCallback floatCallback,
                                                ParserStringCallback stringCallback) {
  Parser_LastReport().clear();
  if (!path || !definitions) return nullptr;
  std::vector<char> file;
  size_t definitionsLength = std::strlen(definitions);
  if (std::strlen(path) > CTCParse::MAX_PATH_LENGTH || !Parser_ReadWholeFile(path, &file) ||
      definitionsLength + file.size() >= UINT_MAX) {
    Console_Printf("WARNING [Parser_GetTreeFromTextFileDef] cannot open %s\n", path);
    return nullptr;
  }
  std::vector<char> text(definitionsLength + file.size() + 1);
  std::memcpy(text.data(), definitions, definitionsLength);
  if (!file.empty()) std::memcpy(text.data() + definitionsLength, file.data(), file.size());
  text.back() = 0;
  // Lines are counted so that the file's first line is 1.
  const int definitionLines = static_cast<int>(std::count(definitions, definitions + definitionsLength, '\n'));
  return ParseMemory(text.data(), static_cast<unsigned>(text.size() - 1), path, 1 - definitionLines,
                     MakeCallbacks(intCallback, floatCallback, stringCallback));
}
