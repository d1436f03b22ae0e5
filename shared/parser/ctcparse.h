// The parser behind the entry points of parser.h: one object per text. An
// include makes a child parser that shares the includer's declarations,
// constants and callbacks. Internal to the parser.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/parser/ctcparse_chars.h"
#include "shared/parser/parser.h"

class CTCParse {
 public:
  enum {
    MAX_PATH_LENGTH = 255,   // longest path that is opened
    MAX_WORD_LENGTH = 39,    // a 40th word character is an error
    MAX_INCLUDE_DEPTH = 32,  // nested includes
    MAX_INCLUDES = 4096,     // files included in one parse, counted across includes
    MAX_INCLUDE_BYTES = 64 << 20,  // bytes of the files included in one parse, and of the tree they grow
    MAX_BLOCK_DEPTH = 256,   // nested blocks, counted across includes
    MESSAGE_SIZE = 8192,     // formatted error message
  };

  struct Callbacks {
    ParserIntCallback intCallback = nullptr;
    ParserFloatCallback floatCallback = nullptr;
    ParserStringCallback stringCallback = nullptr;
  };

  // A parser for the outermost text named `sourceName` (null is "").
  CTCParse(const char* sourceName, const Callbacks& callbacks);
  virtual ~CTCParse();
  CTCParse(const CTCParse&) = delete;
  CTCParse& operator=(const CTCParse&) = delete;

  // Reports one error: five log writes (prefix, message, location, the
  // source line at the read position, empty lines).
  virtual void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Parses `length` bytes of `data`, which must stay unchanged until Parse
  // returns (the parse is synchronous, so no copy is made).
  void SetText(const char* data, size_t length);
  // Reads the whole file through fs::file as the text; false when the path is
  // too long or the file cannot be opened, sized or read.
  bool ReadFile(const char* path);
  bool HasText() const { return hasText_; }
  // The number the text's first line is reported with (1 unless set).
  void SetFirstLine(int line) { firstLine_ = line; }
  // Makes a block still open at the end of its text an error, in this text
  // and the files it includes.
  void RequireClosedBlocks() { requireClosedBlocks_ = true; }

  // Parses the text as the outermost block; false when an error failed it.
  // The calls stay with the parser until TakeTree.
  bool Parse();
  // Hands over the parsed calls (null when there are none).
  CTCPARSE_KEYWORD* TakeTree();

 private:
  using Types = std::vector<unsigned char>;

  // A name as a key: the word padded with zero bytes.
  struct Key {
    uint64_t words[ctcparse_chars::kKeyWords];
    bool operator==(const Key& other) const {
      uint64_t differ = 0;
      for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) differ |= words[i] ^ other.words[i];
      return differ == 0;
    }
    // The word, ended by the padding.
    char* Name() { return reinterpret_cast<char*>(words); }
    static Key Of(const char* name);
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      uint64_t h = (key.words[0] ^ (key.words[1] + key.words[2] + key.words[3] + key.words[4]) * 0x9E3779B97F4A7C15ull) *
                   0xC2B2AE3D27D4EB4Full;
      return static_cast<size_t>(h >> 32);
    }
  };

  // An open-addressing table of values by key; an entry, once made, stays.
  template <typename T>
  class KeyTable {
   public:
    // The value of `key`, or null.
    T* Find(const Key& key) {
      if (slots_.empty()) return nullptr;
      Entry& e = slots_[SlotOf(key)];
      return e.used ? &e.value : nullptr;
    }
    // The value of `key`, made when missing.
    T& operator[](const Key& key) {
      if ((used_ + 1) * 2 > slots_.size()) Grow();
      Entry& e = slots_[SlotOf(key)];
      if (!e.used) {
        e.used = true;
        e.key = key;
        ++used_;
      }
      return e.value;
    }

   private:
    struct Entry {
      bool used = false;
      Key key{};
      T value{};
    };
    // The slot that holds `key`, or the free slot where it would go.
    size_t SlotOf(const Key& key) const {
      for (size_t i = KeyHash()(key) & mask_;; i = (i + 1) & mask_) {
        const Entry& e = slots_[i];
        if (!e.used || e.key == key) return i;
      }
    }
    void Grow() {
      std::vector<Entry> old(std::max<size_t>(16, slots_.size() * 2));
      old.swap(slots_);
      mask_ = slots_.size() - 1;
      for (Entry& e : old) {
        if (e.used) slots_[SlotOf(e.key)] = std::move(e);
      }
    }
    std::vector<Entry> slots_;
    size_t used_ = 0;
    size_t mask_ = 0;
  };

  // Declarations in scope: per name a stack of type lists, the newest last.
  // Each block remembers the names it declared and drops them at its end.
  struct Block {
    std::vector<std::string> declared;
  };
  class Declarations {
   public:
    void Declare(Block& block, const char* name, Types types);
    const Types* Find(const Key& key) {
      std::vector<Types>* stack = stacks_.Find(key);
      return stack && !stack->empty() ? &stack->back() : nullptr;
    }
    void Close(Block& block);

   private:
    KeyTable<std::vector<Types>> stacks_;  // a stack is empty while its name is not in scope
  };

  struct Constant {
    int type = 0;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
  };
  using Constants = KeyTable<Constant>;

  // Calls of one block as they are appended.
  struct Chain {
    CTCPARSE_KEYWORD** head;
    CTCPARSE_KEYWORD* tail;
    void Append(CTCPARSE_KEYWORD* node) {
      if (!*head) {
        *head = node;
      } else {
        tail->next = node;
      }
      tail = node;
      while (tail->next) tail = tail->next;
    }
  };

  // Child parser for an included file.
  CTCParse(const char* sourceName, CTCParse& includer, Block& includerBlock, int blockDepth);

  // ---- reading (ctcparse_reader.cpp) ----
  enum WordResult { WORD_OK, WORD_END, WORD_REPORTED };
  int Peek() const { return pos_ < size_ ? static_cast<unsigned char>(text_[pos_]) : -1; }
  int PeekAt(size_t offset) const {
    return pos_ + offset < size_ ? static_cast<unsigned char>(text_[pos_ + offset]) : -1;
  }
  void Advance() {
    if (text_[pos_++] == '\n') ++line_;
  }
  // Skips white space and comments.
  void SkipWhite() {
    if (pos_ < size_ && !StartsWhite(text_[pos_])) return;
    // A single blank is the most common case.
    if (pos_ < size_ && text_[pos_] == ' ' && (++pos_ == size_ || !StartsWhite(text_[pos_]))) return;
    SkipWhiteAndComments();
  }
  static bool StartsWhite(char c) {
    constexpr uint64_t starts = 1ull << ' ' | 1ull << '\t' | 1ull << '\r' | 1ull << '\n' | 1ull << '/';
    unsigned char u = static_cast<unsigned char>(c);
    return u < 64 && ((starts >> u) & 1);
  }
  void SkipWhiteAndComments();
  // SkipWhite on a read position `p` held outside pos_, with its line count
  // in `line` and `end`, the end of the text, at hand; returns the position
  // after the white space.
  const char* SkipWhiteFrom(const char* p, const char* end, int& line) {
    if (p < end && !StartsWhite(*p)) return p;
    for (; p < end && ctcparse_chars::IsBlank(*p); ++p) line += *p == '\n';
    if (p == end || *p != '/') return p;
    pos_ = static_cast<size_t>(p - text_);
    line_ = line;
    SkipWhiteAndComments();
    line = line_;
    return text_ + pos_;
  }
  // Moves the read position to `p` with the line count `line`.
  void SetPosition(const char* p, int line) {
    pos_ = static_cast<size_t>(p - text_);
    line_ = line;
  }
  // Reads a word of at most 39 characters into `word` (lower-cased when
  // asked); `length` receives its length.
  WordResult ReadWord(char* word, bool lower, size_t* length = nullptr);
  // A value of one argument type. A string is `length` bytes at `text`:
  // in `*s`, or, when `mayPoint` allows it, in the script itself.
  struct Value {
    int i = 0;
    float f = 0.0f;
    std::string* s = nullptr;
    bool mayPoint = false;
    const char* text = nullptr;
    size_t length = 0;
    void SetString(const char* data, size_t size) {
      s->assign(data, size);
      text = s->data();
      length = s->size();
    }
  };
  // Reads an argument of `type` (CTCPARSE_TYPE_*): a %variable, a literal or
  // a constant. On success `*varName` is the variable's name (owned copy)
  // when the value came from %name, else null. Reports its own errors; false
  // means the parse fails.
  bool ReadValue(int type, Value* value, char** varName);
  // After '%': the word and the value the callback of that type gives.
  bool ReadVariable(int type, Value* value, char** varName);
  // The literal after an optional '-': digits as a wrapped 32-bit value.
  bool ReadIntLiteral(bool negative, int* value);
  bool ReadFloatLiteral(bool negative, float* value);
  bool ReadVariableName(char* word);
  const Constant* ReadConstant(int type);
  static const char* TypeName(int type);
  bool ReadQuoted(Value* value);

  // ---- statements (ctcparse_statements.cpp) ----
  bool ParseBlock(Block& block, Chain& chain, int depth, bool outermost);
  bool ParseCall(Block& block, Chain& chain, int depth);
  bool ParseArgument(int type, CTCPARSE_PARAM** out);
  // Plain literal arguments at `*at` (`end` is the end of the text), read on
  // to their end: a quoted string without backslashes or zero bytes; an int
  // or float of digits after an optional '-'. Null, with nothing read, where
  // the general reader must look.
  CTCPARSE_PARAM* ReadPlainString(const char** at, const char* end, int& line);
  CTCPARSE_PARAM* ReadPlainNumber(int type, const char** at, const char* end, int& line);
  // A constant of `type` named at `*at`, read on to the end of its name;
  // null, with nothing read, when there is none.
  CTCPARSE_PARAM* ReadPlainConstant(int type, const char** at);
  // ReadValue for values whose variable name is not kept.
  bool ReadUnnamedValue(int type, Value* value);
  bool ParseConstant();
  bool ParseDirective(Block& block, Chain& chain, int depth);
  bool ParseDeclaration(Block& block, const char* name);
  bool ParseInclude(Block& block, Chain& chain, int depth);
  bool ParseConditionalInclude(Block& block, Chain& chain, int depth, bool floats);
  bool ReadOperator(int* op);
  // Parses the named file into `chain` at this point; a file that cannot be
  // opened only warns.
  bool Include(const std::string& file, Block& block, Chain& chain, int depth);
  // The text of the file; false when it cannot be read, or when it is longer
  // than `limit` bytes (then `*tooLong` is set, nothing is read).
  bool ReadFile(const char* path, size_t limit, bool* tooLong);
  // Growth of the tree pool since the outermost parse began.
  size_t TreeGrowth() const;

  // ---- state ----
  std::string sourceName_;
  std::string directory_;
  const char* text_ = nullptr;  // the caller's bytes or fileText_
  std::vector<char> fileText_;
  size_t size_ = 0;
  size_t pos_ = 0;
  int line_ = 1;
  int firstLine_ = 1;
  bool hasText_ = false;
  bool requireClosedBlocks_ = false;

  Callbacks callbacks_;
  int includeDepth_ = 0;
  int baseBlockDepth_ = 0;
  Block* outerBlock_;           // the block that receives top-level declarations
  Declarations* declarations_;  // shared along an include chain
  Constants* constants_;
  int* includeCount_;  // files included so far, shared along an include chain
  int ownIncludeCount_ = 0;
  size_t* includeBytes_;  // their bytes, shared the same way
  size_t ownIncludeBytes_ = 0;
  size_t* poolStart_;  // the tree pool's size when the outermost parse began
  size_t ownPoolStart_ = 0;
  Block ownBlock_;
  Declarations ownDeclarations_;
  Constants ownConstants_;

  CTCPARSE_KEYWORD* tree_ = nullptr;
  std::string scratch_;  // string argument being read

  // Where the last error report found its line start, so that many reports
  // on one long line do not rescan it.
  size_t reportScanPos_ = 0;
  size_t reportLineBegin_ = 0;
};

// Reads a whole file through fs::file, without a leading UTF-8 byte-order
// mark; false when it cannot be opened, sized or read (fs::file's own warning
// goes to the console sink), or when it is longer than `limit` bytes
// (`*tooLong` then set when given, nothing read).
bool Parser_ReadWholeFile(const char* path, std::vector<char>* bytes, size_t limit = SIZE_MAX,
                          bool* tooLong = nullptr);

// The latest error report with its location, as Parser_GetLastError gives it.
std::string& Parser_LastReport();
