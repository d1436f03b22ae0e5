// Statements: blocks, keyword calls, constants, declarations and the include
// directives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem/filesystem.h"
#include "shared/log/log.h"
#include "shared/parser/ctcparse.h"
#include "shared/parser/ctcparse_chars.h"
#include "shared/parser/tree_pool.h"

// When set, includes are looked up by the last path component alone, without their directory.
bool Parser_IncludeByName = false;

using namespace ctcparse_chars;

namespace {

// 'i'/'n' int, 'f' float, 's' string, in either case; -1 for anything else.
int TypeFromLetter(int c) {
  switch (c) {
    case 'i':
    case 'I':
    case 'n':
    case 'N':
      return CTCPARSE_TYPE_INT;
    case 'f':
    case 'F':
      return CTCPARSE_TYPE_FLOAT;
    case 's':
    case 'S':
      return CTCPARSE_TYPE_STRING;
    default:
      return -1;
  }
}

// Comparison codes of the conditional includes.
enum { OP_EQUAL = 1, OP_NOT_EQUAL, OP_GREATER, OP_LESS, OP_GREATER_EQUAL, OP_LESS_EQUAL };

// An unknown op gives false. With NaN floats, every comparison except != is false.
template <typename T>
bool Compare(T a, int op, T b) {
  switch (op) {
    case OP_EQUAL:
      return a == b;
    case OP_NOT_EQUAL:
      return a != b;
    case OP_GREATER:
      return a > b;
    case OP_LESS:
      return a < b;
    case OP_GREATER_EQUAL:
      return a >= b;
    case OP_LESS_EQUAL:
      return a <= b;
    default:
      return false;
  }
}

}  // namespace

// ---- names in scope ----

CTCParse::Key CTCParse::Key::Of(const char* name) {
  // The key starts zeroed and takes at most sizeof words - 1 bytes, so its last byte stays zero. A
  // longer name is cut, and two long names that share that prefix map to the same key.
  Key key{};
  std::memcpy(key.words, name, std::min(std::strlen(name), sizeof key.words - 1));
  return key;
}

// Each key holds a stack, so a declaration in an inner block hides an outer one of the same name
// until Close pops it. The name is recorded in the block so that Close knows what to pop.
void CTCParse::Declarations::Declare(Block& block, const char* name, Types types) {
  stacks_[Key::Of(name)].push_back(std::move(types));
  block.declared.emplace_back(name);
}

void CTCParse::Declarations::Close(Block& block) {
  // Pops once for each recorded name, in reverse order of declaration. A name declared twice in
  // one block is therefore popped twice, and the outer declaration comes back.
  for (auto name = block.declared.rbegin(); name != block.declared.rend(); ++name) {
    std::vector<Types>* stack = stacks_.Find(Key::Of(name->c_str()));
    if (stack && !stack->empty()) stack->pop_back();
  }
  block.declared.clear();
}

// ---- blocks and calls ----

bool CTCParse::Parse() {
  // With no text, the parse succeeds and leaves the tree empty.
  if (!hasText_) return true;
  pos_ = 0;
  line_ = firstLine_;
  // Only the outermost parse records the pool baseline, and TreeGrowth measures from it across
  // every nested include.
  if (includeDepth_ == 0) *poolStart_ = TreePool::HeldBytes();
  Chain chain{&tree_, nullptr};
  return ParseBlock(*outerBlock_, chain, baseBlockDepth_, true);
}

// Reads one statement per turn and dispatches on its first byte: '$' is a constant, '!' a
// directive, '}' closes the block, and anything else is a call. At the end of the text, the parse
// succeeds for the outermost block, or when closed blocks are not required. A '}' is an error only
// at the outermost level.
bool CTCParse::ParseBlock(Block& block, Chain& chain, int depth, bool outermost) {
  for (;;) {
    SkipWhite();
    int c = Peek();
    if (c < 0) {
      if (outermost || !requireClosedBlocks_) return true;
      Error("closing curly bracket expected");
      return false;
    }
    if (c == '$') {
      ++pos_;
      if (!ParseConstant()) return false;
    } else if (c == '!') {
      ++pos_;
      if (!ParseDirective(block, chain, depth)) return false;
    } else if (c == '}') {
      ++pos_;
      if (!outermost) return true;
      Error("unexpected closing curly bracket");
      return false;
    } else if (!ParseCall(block, chain, depth)) {
      return false;
    }
  }
}

// Reads a keyword call, "name(arg, ...)", with an optional "{ ... }" block after it. The name must
// have a declaration in scope, and the arguments follow the declared types, separated by commas.
// Plain literals are read inline on the local pointer. Everything else goes through ParseArgument,
// with the position synced before the call and taken back after it.
bool CTCParse::ParseCall(Block&, Chain& chain, int depth) {
  // The read position stays in `p` and `line` between the reports and the
  // slower readers, which take it from pos_ and line_.
  // The tree grown from included files is budgeted as it grows: small files
  // of many calls, included many times, would build a large one.
  if (includeDepth_ > 0 && TreeGrowth() > MAX_INCLUDE_BYTES) {
    Error("too many includes");
    return false;
  }
  const char* const end = text_ + size_;
  const char* p = text_ + pos_;
  int line = line_;

  Key key{};
  static_assert(sizeof key.words > MAX_WORD_LENGTH, "a word and its end fit in a key");
  char* name = key.Name();
  const char* wordEnd;
  // The zeroed key serves both as the lookup key and, through the memcpy below, as the node's name
  // bytes.
  WordScan scan = ScanWord(p, end, true, key.words, MAX_WORD_LENGTH, &wordEnd);
  pos_ = static_cast<size_t>(wordEnd - text_);
  if (scan != WORD_SCANNED) {
    Error(scan == WORD_AT_END ? "error in call" : "word limit exceeded");
    return false;
  }
  const Types* types = declarations_->Find(key);
  if (!types) {
    Error("unknown keyword %s", name);
    return false;
  }
  p = SkipWhiteFrom(wordEnd, end, line);
  // The declaration lookup comes before this check, so an unknown word is reported as a keyword
  // error first.
  if (p == end || *p != '(') {
    SetPosition(p, line);
    Error("opening bracket expected");
    return false;
  }
  ++p;

  // The node joins the tree at once, so that a failure leaves nothing unowned.
  CTCPARSE_KEYWORD* node = new CTCPARSE_KEYWORD();
  static_assert(sizeof node->name == sizeof key.words, "a key is a keyword name");
  std::memcpy(node->name, key.words, sizeof node->name);
  chain.Append(node);
  CTCPARSE_PARAM** argument = &node->params;
  const unsigned char* type = types->data();
  const size_t count = types->size();
  for (size_t i = 0; i < count; ++i) {
    p = SkipWhiteFrom(p, end, line);
    if (i > 0) {
      if (p == end || *p != ',') {
        SetPosition(p, line);
        Error("comma expected");
        return false;
      }
      p = SkipWhiteFrom(p + 1, end, line);
    }
    // Plain literals here, everything else through ParseArgument.
    CTCPARSE_PARAM* literal = nullptr;
    // Each fast reader returns null to mean "not plain here" and leaves p unchanged. ParseArgument
    // then rereads the argument with the full rules and reports any error. For example, "-x" fails
    // ReadPlainNumber and is then read as a negative number by ReadValue, which reports "expected
    // number".
    if (p < end) {
      bool number = type[i] != CTCPARSE_TYPE_STRING;
      if (!number && *p == '"') {
        literal = ReadPlainString(&p, end, line);
      } else if (number && (IsDigit(*p) || *p == '-')) {
        literal = ReadPlainNumber(type[i], &p, end, line);
      } else if (Is(*p, WORD_CHAR)) {
        literal = ReadPlainConstant(type[i], &p);
      }
    }
    if (literal) {
      *argument = literal;
    } else {
      // Syncs pos_ and line_ from the local copies before the slower reader, then resumes from
      // where it stopped.
      SetPosition(p, line);
      if (!ParseArgument(type[i], argument)) return false;
      p = text_ + pos_;
      line = line_;
    }
    // Both branches leave a non-null argument here, since a failed ParseArgument has already
    // returned.
    argument = &(*argument)->next;
  }
  p = SkipWhiteFrom(p, end, line);
  if (p == end || *p != ')') {
    SetPosition(p, line);
    Error("closing bracket expected");
    return false;
  }
  p = SkipWhiteFrom(p + 1, end, line);
  // Syncs pos_ with the local position, so the '{' test and the '++pos_' below act on the byte
  // after the ')'.
  SetPosition(p, line);
  if (p < end && *p == '{') {
    ++pos_;
    // This limit bounds both the recursion of ParseBlock and the child-depth recursion of the tree
    // destructor.
    if (depth >= MAX_BLOCK_DEPTH) {
      Error("block nesting too deep");
      return false;
    }
    Block inner;
    Chain children{&node->child, nullptr};
    bool ok = ParseBlock(inner, children, depth + 1, false);
    // The inner declarations are popped even when the block fails, so the outer scope is back as
    // it was.
    if (!inner.declared.empty()) declarations_->Close(inner);
    if (!ok) return false;
    SkipWhite();
  }
  if (Peek() == ';') {
    ++pos_;
    Error("its not c!");
  }
  return true;
}

// Inlined into ParseCall, the only caller, like ReadPlainNumber.
__attribute__((always_inline)) inline CTCPARSE_PARAM* CTCParse::ReadPlainString(const char** at, const char* end, int& line) {
  // Starts after the opening quote. Newlines are counted and passed over. Any other
  // PLAIN_STRING_STOP byte, such as a backslash, must be the closing quote, or the function
  // returns null.
  const char* const begin = *at + 1;
  const char* p = begin;
  int lines = 0;
  for (; p < end; ++p) {
    if (!Is(*p, PLAIN_STRING_STOP)) continue;
    if (*p != '\n') break;
    ++lines;
  }
  // On null, *at and line are unchanged, so ParseArgument starts again at the quote.
  if (p == end || *p != '"') return nullptr;
  *at = p + 1;
  line += lines;
  size_t length = static_cast<size_t>(p - begin);
  // One pool block holds the object with its text right after it.
  void* storage = TreePool::Allocate(sizeof(CTCPARSE_STRING) + length + 1);
  return ::new (storage) CTCPARSE_STRING(begin, length, CTCPARSE_STRING::InlineTag{});
}

__attribute__((always_inline)) inline CTCPARSE_PARAM* CTCParse::ReadPlainNumber(int type, const char** at, const char* end, int& line) {
  const char* p = *at;
  // Lines are counted on a copy, so line changes only when the literal succeeds.
  int lines = line;
  bool negative = *p == '-';
  if (negative) {
    p = SkipWhiteFrom(p + 1, end, lines);
    // A '-' may have blanks after it but must be followed by a digit. "- 3" reads as -3.
    if (p == end || !IsDigit(*p)) return nullptr;
  }
  CTCPARSE_PARAM* literal;
  if (type == CTCPARSE_TYPE_INT) {
    uint32_t accumulated = 0;
    p = AddDigits(p, end, &accumulated);
    // The end of text or a non-TERMINATOR byte after the digits gives null, and ParseArgument then
    // reports it.
    if (p == end || !Is(*p, TERMINATOR)) return nullptr;
    if (negative) accumulated = 0u - accumulated;
    literal = new CTCPARSE_INT(static_cast<int>(accumulated));
  } else {
    float value;
    p = ScanFloat(p, end, negative, &value);
    if (p == end || !Is(*p, TERMINATOR)) return nullptr;
    literal = new CTCPARSE_FLOAT(value);
  }
  *at = p;
  line = lines;
  return literal;
}

// Returns null for a word that does not scan, an unknown name or a constant of another type. *at
// moves only on success, so ParseArgument can reread the word and report the error.
CTCPARSE_PARAM* CTCParse::ReadPlainConstant(int type, const char** at) {
  Key key{};
  const char* p;
  if (ScanWord(*at, text_ + size_, true, key.words, MAX_WORD_LENGTH, &p) != WORD_SCANNED) return nullptr;
  const Constant* found = constants_->Find(key);
  if (!found || found->type != type) return nullptr;
  const Constant& constant = *found;
  *at = p;
  if (type == CTCPARSE_TYPE_INT) return new CTCPARSE_INT(constant.intValue);
  if (type == CTCPARSE_TYPE_FLOAT) return new CTCPARSE_FLOAT(constant.floatValue);
  return CTCPARSE_STRING::Create(constant.stringValue.data(), constant.stringValue.size());
}

bool CTCParse::ParseArgument(int type, CTCPARSE_PARAM** out) {
  char* varName = nullptr;
  Value value;
  // scratch_ is reused for every escaped string. Create copies the text into the argument, so the
  // argument can point into the text or into scratch_.
  value.s = &scratch_;
  value.mayPoint = true;
  if (!ReadValue(type, &value, &varName)) return false;
  if (type == CTCPARSE_TYPE_INT) {
    *out = new CTCPARSE_INT(value.i);
  } else if (type == CTCPARSE_TYPE_FLOAT) {
    *out = new CTCPARSE_FLOAT(value.f);
  } else {
    *out = CTCPARSE_STRING::Create(value.text, value.length);
  }
  (*out)->name = varName;
  return true;
}

bool CTCParse::ReadUnnamedValue(int type, Value* value) {
  char* varName = nullptr;
  bool ok = ReadValue(type, value, &varName);
  // Frees the variable name, which is null for any value that did not come from a variable.
  std::free(varName);
  return ok;
}

// ---- constants ----

bool CTCParse::ParseConstant() {
  // Syntax: $name(letter, value). For example, "$speed(f, 1.5)" stores the float 1.5 under
  // "speed". The type letter must be followed directly by ',', so "$x(float, 1)" fails at the 'l'.
  // Constants are not scoped to blocks, and a second definition replaces the first.
  char name[MAX_WORD_LENGTH + 1];
  WordResult word = ReadWord(name, true);
  if (word == WORD_END) Error("error in const def");
  if (word != WORD_OK) return false;
  // The name follows '$' directly: a blank there leaves the name empty.
  if (name[0]) SkipWhite();
  if (Peek() != '(') {
    Error("left bracked expected in const def");
    return false;
  }
  ++pos_;
  SkipWhite();
  Constant constant;
  constant.type = TypeFromLetter(Peek());
  if (constant.type < 0) {
    Error("unexpected character in typedef");
    return false;
  }
  ++pos_;
  if (Peek() != ',') {
    Error("unexpected character in typedef");
    return false;
  }
  ++pos_;
  SkipWhite();
  Value value;
  value.s = &constant.stringValue;
  if (!ReadUnnamedValue(constant.type, &value)) return false;
  constant.intValue = value.i;
  constant.floatValue = value.f;
  SkipWhite();
  if (Peek() != ')') {
    Error("unexpected character in typedef");
    return false;
  }
  ++pos_;
  (*constants_)[Key::Of(name)] = std::move(constant);
  return true;
}

// ---- directives and declarations ----

bool CTCParse::ParseDirective(Block& block, Chain& chain, int depth) {
  // The '!' has already been consumed. Three words select the include directives, and any other
  // word is the name of a new declaration.
  char word[MAX_WORD_LENGTH + 1];
  WordResult read = ReadWord(word, true);
  if (read == WORD_END) Error("error in typedef");
  if (read != WORD_OK) return false;
  SkipWhite();
  if (std::strcmp(word, "include") == 0) return ParseInclude(block, chain, depth);
  if (std::strcmp(word, "include_if_int") == 0) return ParseConditionalInclude(block, chain, depth, false);
  if (std::strcmp(word, "include_if_float") == 0) return ParseConditionalInclude(block, chain, depth, true);
  return ParseDeclaration(block, word);
}

// Each parameter must start with a type letter, and the rest of it, up to ',' or ')', is skipped.
// "!size(int w, float h)" declares int and float: 'i' is taken and "nt w" is skipped. "()"
// declares no arguments.
bool CTCParse::ParseDeclaration(Block& block, const char* name) {
  if (Peek() != '(') {
    Error("left bracked expected in typedef");
    return false;
  }
  ++pos_;
  Types types;
  SkipWhite();
  if (Peek() == ')') {
    ++pos_;
  } else {
    for (;;) {
      SkipWhite();
      int type = TypeFromLetter(Peek());
      if (type < 0) {
        Error("unexpected characted in typedef");
        return false;
      }
      ++pos_;
      types.push_back(static_cast<unsigned char>(type));
      // The rest of the type word (or a parameter name) is ignored.
      while (Peek() != ',' && Peek() != ')') {
        if (Peek() < 0) {
          Error("unexpected characted in typedef");
          return false;
        }
        Advance();
      }
      // Consumes the ',' or ')' that the inner loop stopped at, and only the ')' ends the list.
      if (text_[pos_++] == ')') break;
    }
  }
  declarations_->Declare(block, name, std::move(types));
  return true;
}

bool CTCParse::ParseInclude(Block& block, Chain& chain, int depth) {
  if (Peek() != '(') {
    Error("left bracked expected in include");
    return false;
  }
  ++pos_;
  SkipWhite();
  // A string that fails to read is reported, but the parse goes on.
  Value name;
  name.s = &scratch_;
  // The name may be quoted, a constant or a %variable. It is copied out of scratch_ before later
  // reads can overwrite it. An empty result includes nothing.
  std::string file = ReadUnnamedValue(CTCPARSE_TYPE_STRING, &name) ? scratch_ : std::string();
  SkipWhite();
  if (Peek() != ')') {
    Error("right bracked expected in include");
    return false;
  }
  ++pos_;
  return file.empty() || Include(file, block, chain, depth);
}

// Accepts ==, !=, >, >=, < and <=. A lone '=' or '!' is rejected without consuming anything. For
// ">=", op becomes OP_GREATER_EQUAL and pos_ advances by 2.
bool CTCParse::ReadOperator(int* op) {
  int c = Peek();
  bool equalFollows = PeekAt(1) == '=';
  switch (c) {
    case '=':
      if (!equalFollows) return false;
      *op = OP_EQUAL;
      break;
    case '!':
      if (!equalFollows) return false;
      *op = OP_NOT_EQUAL;
      break;
    case '>':
      *op = equalFollows ? OP_GREATER_EQUAL : OP_GREATER;
      break;
    case '<':
      *op = equalFollows ? OP_LESS_EQUAL : OP_LESS;
      break;
    default:
      return false;
  }
  pos_ += equalFollows ? 2 : 1;
  return true;
}

// Syntax: !include_if_int(a op b, "file"), and the same for floats. Both operands are read with
// the directive's type, as literals, constants or variables. The whole directive is checked before
// the comparison. With a level variable of 5, "%level >= 3" holds, and the file is included.
bool CTCParse::ParseConditionalInclude(Block& block, Chain& chain, int depth, bool floats) {
  const char* directive = floats ? "include_if_float" : "include_if_int";
  if (Peek() != '(') {
    Error("left bracked expected in '%s'", directive);
    return false;
  }
  ++pos_;

  const int type = floats ? CTCPARSE_TYPE_FLOAT : CTCPARSE_TYPE_INT;
  Value operands[2];
  int op = 0;
  for (int i = 0; i < 2; ++i) {
    SkipWhite();
    if (i == 1) {
      if (!ReadOperator(&op)) {
        Error("operator expected in '%s'", directive);
        return false;
      }
      SkipWhite();
    }
    if (!ReadUnnamedValue(type, &operands[i])) {
      Error("int expected in '%s'", directive);
      return false;
    }
  }
  SkipWhite();
  if (Peek() != ',') {
    Error("comma expected in '%s'", directive);
    return false;
  }
  ++pos_;
  SkipWhite();
  Value name;
  name.s = &scratch_;
  if (!ReadUnnamedValue(CTCPARSE_TYPE_STRING, &name)) {
    Error("string expected in '%s'", directive);
    return false;
  }
  std::string file = scratch_;
  SkipWhite();
  if (Peek() != ')') {
    Error("right bracked expected in '%s'", directive);
    return false;
  }
  ++pos_;
  // Each operand is compared through the field that matches the directive's type.
  bool holds = floats ? Compare(operands[0].f, op, operands[1].f) : Compare(operands[0].i, op, operands[1].i);
  return file.empty() || !holds || Include(file, block, chain, depth);
}

// ---- inclusion ----

size_t CTCParse::TreeGrowth() const {
  // Bytes held by the pool now, minus the baseline. If the pool holds less than the baseline, the
  // result is 0 rather than a wrapped value.
  const size_t held = TreePool::HeldBytes();
  return held > *poolStart_ ? held - *poolStart_ : 0;
}

// The limits are checked in this order: nesting depth, then the shared count of opened files, then
// the path length and the byte budget. The path is the directory joined with the name, then
// normalized. An unreadable file is skipped without failing the parse. The child's calls are
// appended to the chain where the directive stood.
bool CTCParse::Include(const std::string& file, Block& block, Chain& chain, int depth) {
  if (includeDepth_ >= MAX_INCLUDE_DEPTH) {
    Error("include nesting too deep");
    return false;
  }
  // Files that include each other in a fan would double the work with each
  // level: one parse opens at most so many.
  if (++*includeCount_ > MAX_INCLUDES) {
    Error("too many includes");
    return false;
  }
  std::string joined = directory_ + file;
  if (joined.size() > MAX_PATH_LENGTH) {
    // Never cut the path: a shortened one could name another file.
    Console_Printf("WARNING [CTCParse] cannot open %s\n", joined.c_str());
    return true;
  }
  char path[MAX_PATH_LENGTH + 1];
  FS_path_normalize(path, joined.c_str());
  const char* lookup = path;
  if (Parser_IncludeByName) {
    const char* slash = std::strrchr(path, '/');
    if (slash) lookup = slash + 1;
  }

  CTCParse child(lookup, *this, block, depth);
  // The bytes are budgeted too, before the text is read: a small file can
  // include a large one many times.
  bool tooLong = TreeGrowth() > MAX_INCLUDE_BYTES;
  // ReadFile is offered only the bytes left in the shared budget. It sets tooLong when the file
  // exceeds them.
  if (tooLong || !child.ReadFile(lookup, MAX_INCLUDE_BYTES - *includeBytes_, &tooLong)) {
    // A file that cannot be read, but is within budget, is ignored, and the parse goes on.
    if (!tooLong) return true;
    Error("too many includes");
    return false;
  }
  *includeBytes_ += child.size_;
  if (!child.Parse()) return false;
  CTCPARSE_KEYWORD* calls = child.TakeTree();
  if (calls) chain.Append(calls);
  return true;
}
