// Statements: blocks, keyword calls, constants, declarations and the include
// directives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem/filesystem.h"
#include "shared/log/log.h"
#include "shared/parser/ctcparse.h"

bool Parser_IncludeByName = false;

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

CTCParse::Declarations::Key CTCParse::Declarations::KeyOf(const char* name) {
  Key key{};
  std::memcpy(key.words, name, std::min(std::strlen(name), sizeof key.words - 1));
  return key;
}

bool CTCParse::Declarations::Key::operator==(const Key& other) const {
  uint64_t differ = 0;
  for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) differ |= words[i] ^ other.words[i];
  return differ == 0;
}

// The slot that holds `key`, or the free slot where it would go.
size_t CTCParse::Declarations::SlotOf(const Key& key) const {
  uint64_t h = (key.words[0] * 0x9E3779B97F4A7C15ull) ^ (key.words[1] * 0xC2B2AE3D27D4EB4Full) ^
               (key.words[2] + key.words[3] + key.words[4]) * 0x165667B19E3779F9ull;
  size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(h ^ (h >> 29)) & mask;; i = (i + 1) & mask) {
    const Entry& e = slots_[i];
    if (!e.used || e.key == key) return i;
  }
}

void CTCParse::Declarations::Declare(Block& block, const char* name, Types types) {
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Entry> old(std::max<size_t>(16, slots_.size() * 2));
    old.swap(slots_);
    for (Entry& e : old) {
      if (e.used) slots_[SlotOf(e.key)] = std::move(e);
    }
  }
  Key key = KeyOf(name);
  Entry& e = slots_[SlotOf(key)];
  if (!e.used) {
    e.used = true;
    e.key = key;
    ++used_;
  }
  e.stack.push_back(std::move(types));
  block.declared.emplace_back(name);
}

const CTCParse::Types* CTCParse::Declarations::Find(const Key& key) const {
  if (slots_.empty()) return nullptr;
  const Entry& e = slots_[SlotOf(key)];
  return e.stack.empty() ? nullptr : &e.stack.back();
}

void CTCParse::Declarations::Close(Block& block) {
  for (auto name = block.declared.rbegin(); name != block.declared.rend(); ++name) {
    Entry& e = slots_[SlotOf(KeyOf(name->c_str()))];
    if (!e.stack.empty()) e.stack.pop_back();
  }
  block.declared.clear();
}

// ---- blocks and calls ----

bool CTCParse::Parse() {
  if (!hasText_) return true;
  pos_ = 0;
  line_ = 1;
  Chain chain{&tree_, nullptr};
  return ParseBlock(*outerBlock_, chain, baseBlockDepth_, true);
}

bool CTCParse::ParseBlock(Block& block, Chain& chain, int depth, bool outermost) {
  for (;;) {
    SkipWhite();
    int c = Peek();
    if (c < 0) return true;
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

bool CTCParse::ParseCall(Block&, Chain& chain, int depth) {
  Declarations::Key key;
  char* name = reinterpret_cast<char*>(key.words);
  static_assert(sizeof key.words > MAX_WORD_LENGTH, "a word and its end fit in a key");
  size_t length = 0;
  WordResult word = ReadWord(name, true, &length);
  if (word == WORD_END) Error("error in call");
  if (word != WORD_OK) return false;
  std::memset(name + length, 0, sizeof key.words - length);
  const Types* types = declarations_->Find(key);
  if (!types) {
    Error("unknown keyword %s", name);
    return false;
  }
  SkipWhite();
  if (Peek() != '(') {
    Error("opening bracket expected");
    return false;
  }
  ++pos_;

  // The node joins the tree at once, so that a failure leaves nothing unowned.
  CTCPARSE_KEYWORD* node = new CTCPARSE_KEYWORD();
  static_assert(sizeof node->name == sizeof key.words, "a key is a keyword name");
  std::memcpy(node->name, key.words, sizeof node->name);
  chain.Append(node);
  CTCPARSE_PARAM** argument = &node->params;
  for (size_t i = 0; i < types->size(); ++i) {
    SkipWhite();
    if (i > 0) {
      if (Peek() != ',') {
        Error("comma expected");
        return false;
      }
      ++pos_;
      SkipWhite();
    }
    if (!ParseArgument((*types)[i], argument)) return false;
    argument = &(*argument)->next;
  }
  SkipWhite();
  if (Peek() != ')') {
    Error("closing bracket expected");
    return false;
  }
  ++pos_;

  SkipWhite();
  if (Peek() == '{') {
    ++pos_;
    if (depth >= MAX_BLOCK_DEPTH) {
      Error("block nesting too deep");
      return false;
    }
    Block inner;
    Chain children{&node->child, nullptr};
    bool ok = ParseBlock(inner, children, depth + 1, false);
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

bool CTCParse::ParseArgument(int type, CTCPARSE_PARAM** out) {
  // Plain literals first: the most common arguments by far.
  int c = Peek();
  if (type == CTCPARSE_TYPE_STRING && c == '"') {
    ++pos_;
    Value value;
    value.s = &scratch_;
    value.mayPoint = true;
    if (!ReadQuoted(&value)) return false;
    *out = CTCPARSE_STRING::Create(value.text, value.length);
    return true;
  }
  if (type == CTCPARSE_TYPE_INT && c >= '0' && c <= '9') {
    int i;
    if (!ReadIntLiteral(false, &i)) return false;
    *out = new CTCPARSE_INT(i);
    return true;
  }
  if (type == CTCPARSE_TYPE_FLOAT && c >= '0' && c <= '9') {
    float f;
    if (!ReadFloatLiteral(false, &f)) return false;
    *out = new CTCPARSE_FLOAT(f);
    return true;
  }
  char* varName = nullptr;
  Value value;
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
  std::free(varName);
  return ok;
}

// ---- constants ----

bool CTCParse::ParseConstant() {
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
  (*constants_)[name] = std::move(constant);
  return true;
}

// ---- directives and declarations ----

bool CTCParse::ParseDirective(Block& block, Chain& chain, int depth) {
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
  std::string file = ReadUnnamedValue(CTCPARSE_TYPE_STRING, &name) ? scratch_ : std::string();
  SkipWhite();
  if (Peek() != ')') {
    Error("right bracked expected in include");
    return false;
  }
  ++pos_;
  return file.empty() || Include(file, block, chain, depth);
}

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
  bool holds = floats ? Compare(operands[0].f, op, operands[1].f) : Compare(operands[0].i, op, operands[1].i);
  return file.empty() || !holds || Include(file, block, chain, depth);
}

// ---- inclusion ----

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
  if (!child.ReadFile(lookup)) return true;
  if (!child.Parse()) return false;
  CTCPARSE_KEYWORD* calls = child.TakeTree();
  if (calls) chain.Append(calls);
  return true;
}
