// Lexical reading: white space and comments, words, numbers, strings,
// constants and variables as arguments.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/crt/crt.h"
#include "shared/parser/ctcparse.h"

namespace {

// Character classes of the lexical rules.
enum : unsigned char { WORD_CHAR = 1, DIGIT = 2, TERMINATOR = 4, QUOTED_STOP = 8 };

struct CharClasses {
  unsigned char of[256];
};

constexpr CharClasses MakeCharClasses() {
  CharClasses t{};
  for (int c = 0; c < 256; ++c) {
    unsigned char k = 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') k |= WORD_CHAR;
    if (c >= '0' && c <= '9') k |= WORD_CHAR | DIGIT;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == ',') k |= TERMINATOR;
    if (c == '"' || c == '\\' || c == '\n') k |= QUOTED_STOP;
    t.of[c] = k;
  }
  return t;
}

constexpr CharClasses kClasses = MakeCharClasses();

// Word characters as they are and lowered; 0 for every other character.
struct WordChars {
  unsigned char same[256];
  unsigned char lower[256];
};

constexpr WordChars MakeWordChars() {
  WordChars t{};
  for (int c = 0; c < 256; ++c) {
    if (kClasses.of[c] & WORD_CHAR) {
      t.same[c] = static_cast<unsigned char>(c);
      t.lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
  }
  return t;
}

constexpr WordChars kWordChars = MakeWordChars();

bool Is(int c, unsigned char cls) { return c >= 0 && (kClasses.of[c] & cls) != 0; }

bool IsDigit(int c) { return Is(c, DIGIT); }

// Round-to-nearest conversion that never leaves the float range undefined.
float ToFloat(long double v) {
  long double magnitude = std::fabs(v);
  if (magnitude > FLT_MAX) {
    // Halfway between FLT_MAX and 2^128 and above rounds to infinity.
    float r = magnitude >= 0x1.ffffffp127L ? INFINITY : FLT_MAX;
    return v < 0 ? -r : r;
  }
  return static_cast<float>(v);
}

}  // namespace

void CTCParse::SkipWhiteAndComments() {
  const char* p = text_ + pos_;
  const char* const end = text_ + size_;
  int line = line_;
  while (p < end) {
    char c = *p;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++p;
    } else if (c == '\n') {
      ++p;
      ++line;
    } else if (c == '/' && end - p > 1 && p[1] == '/') {
      const void* lineEnd = std::memchr(p + 2, '\n', static_cast<size_t>(end - (p + 2)));
      if (lineEnd) {
        p = static_cast<const char*>(lineEnd) + 1;
        ++line;
      } else {
        p = end;
      }
    } else if (c == '/' && end - p > 1 && p[1] == '*') {
      p += 2;
      while (p < end) {
        if (*p == '*' && end - p > 1 && p[1] == '/') {
          p += 2;
          break;
        }
        if (*p++ == '\n') ++line;
      }
    } else {
      break;
    }
  }
  pos_ = static_cast<size_t>(p - text_);
  line_ = line;
}

CTCParse::WordResult CTCParse::ReadWord(char* word, bool lower, size_t* length) {
  const char* p = text_ + pos_;
  const char* const end = text_ + size_;
  const unsigned char* map = lower ? kWordChars.lower : kWordChars.same;
  size_t n = 0;
  for (; p < end; ++p) {
    char c = static_cast<char>(map[static_cast<unsigned char>(*p)]);
    if (!c) break;
    if (n == MAX_WORD_LENGTH) {
      word[n] = 0;
      pos_ = static_cast<size_t>(p - text_);
      Error("word limit exceeded");
      return WORD_REPORTED;
    }
    word[n++] = c;
  }
  word[n] = 0;
  pos_ = static_cast<size_t>(p - text_);
  if (length) *length = n;
  return p < end ? WORD_OK : WORD_END;
}

bool CTCParse::ReadVariableName(char* word) { return ReadWord(word, false) == WORD_OK; }

const char* CTCParse::TypeName(int type) {
  return type == CTCPARSE_TYPE_INT ? "int" : type == CTCPARSE_TYPE_FLOAT ? "float" : "string";
}

const CTCParse::Constant* CTCParse::ReadConstant(int type) {
  char word[MAX_WORD_LENGTH + 1];
  if (ReadWord(word, true) != WORD_OK) return nullptr;
  auto it = constants_->find(word);
  if (it == constants_->end()) {
    Error("unknown const name '%s'", word);
    return nullptr;
  }
  if (it->second.type != type) {
    Error("'%s' const type != '%s'", word, TypeName(type));
    return nullptr;
  }
  return &it->second;
}

bool CTCParse::ReadIntLiteral(bool negative, int* value) {
  if (!IsDigit(Peek())) {
    Error("expected number");
    return false;
  }
  uint32_t accumulated = 0;
  while (pos_ < size_ && IsDigit(text_[pos_])) {
    accumulated = accumulated * 10u + static_cast<uint32_t>(text_[pos_] - '0');
    ++pos_;
  }
  if (!Is(Peek(), TERMINATOR)) {
    Error("invalid termination of integer");
    return false;
  }
  if (negative) accumulated = 0u - accumulated;
  *value = static_cast<int32_t>(accumulated);
  return true;
}

bool CTCParse::ReadFloatLiteral(bool negative, float* value) {
  if (!IsDigit(Peek())) {
    Error("expected number");
    return false;
  }
  // Every digit, before and after the point, goes into one number in
  // extended precision. Up to 19 digits that number is a whole number below
  // 2^64, exact in either, so it is counted in 64 bits first.
  const char* const begin = text_ + pos_;
  const char* const end = text_ + size_;
  const char* p = begin;
  uint64_t exact = 0;
  for (; p < end && IsDigit(static_cast<unsigned char>(*p)); ++p) exact = exact * 10u + static_cast<unsigned>(*p - '0');
  size_t digits = static_cast<size_t>(p - begin);
  size_t fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    for (; p < end && IsDigit(static_cast<unsigned char>(*p)); ++p) exact = exact * 10u + static_cast<unsigned>(*p - '0');
    fractionDigits = static_cast<size_t>(p - fraction);
  }
  long double accumulated = static_cast<long double>(exact);
  if (digits + fractionDigits > 19) {
    accumulated = 0;
    for (const char* q = begin; q < p; ++q) {
      if (*q != '.') accumulated = accumulated * 10 + (*q - '0');
    }
  }
  pos_ = static_cast<size_t>(p - text_);
  for (size_t i = 0; i < fractionDigits; ++i) accumulated *= 0.1L;
  if (!Is(Peek(), TERMINATOR)) {
    Error("invalid termination of float");
    return false;
  }
  *value = ToFloat(negative ? -accumulated : accumulated);
  return true;
}

bool CTCParse::ReadVariable(int type, Value* value, char** varName) {
  char word[MAX_WORD_LENGTH + 1];
  if (!ReadVariableName(word)) return false;
  bool installed;
  bool found = false;
  if (type == CTCPARSE_TYPE_INT) {
    installed = callbacks_.intCallback != nullptr;
    if (installed) found = callbacks_.intCallback(&value->i, word);
  } else if (type == CTCPARSE_TYPE_FLOAT) {
    installed = callbacks_.floatCallback != nullptr;
    if (installed) found = callbacks_.floatCallback(&value->f, word);
  } else {
    installed = callbacks_.stringCallback != nullptr;
    if (installed) {
      char buffer[PARSER_STRING_VAR_SIZE] = {};
      found = callbacks_.stringCallback(buffer, sizeof buffer, word);
      buffer[PARSER_STRING_VAR_SIZE - 1] = 0;  // whatever the callback wrote
      if (found) value->SetString(buffer, std::strlen(buffer));
    }
  }
  if (!installed) {
    Error("variable callback not specified: unable to read '%s' variable!\n", word);
    return false;
  }
  if (!found) {
    Error("%s variable '%s' not found!\n", TypeName(type), word);
    return false;
  }
  *varName = _strdup(word);
  return true;
}

bool CTCParse::ReadValue(int type, Value* value, char** varName) {
  *varName = nullptr;
  int c = Peek();
  if (c == '%') {
    ++pos_;
    return ReadVariable(type, value, varName);
  }
  if (type == CTCPARSE_TYPE_STRING) {
    if (c == '"') {
      ++pos_;
      return ReadQuoted(value);
    }
  } else if (c == '-' || IsDigit(c)) {
    bool negative = c == '-';
    if (negative) {
      ++pos_;
      SkipWhite();
    }
    return type == CTCPARSE_TYPE_INT ? ReadIntLiteral(negative, &value->i)
                                     : ReadFloatLiteral(negative, &value->f);
  }
  const Constant* constant = ReadConstant(type);
  if (!constant) return false;
  value->i = constant->intValue;
  value->f = constant->floatValue;
  if (type == CTCPARSE_TYPE_STRING) value->SetString(constant->stringValue.data(), constant->stringValue.size());
  return true;
}

bool CTCParse::ReadQuoted(Value* value) {
  if (value->mayPoint) {
    // A string without backslashes is pointed at where it stands.
    const char* p = text_ + pos_;
    const char* const end = text_ + size_;
    int lines = 0;
    for (; p < end; ++p) {
      if (!Is(static_cast<unsigned char>(*p), QUOTED_STOP)) continue;
      if (*p != '\n') break;
      ++lines;
    }
    if (p < end && *p == '"') {
      value->text = text_ + pos_;
      value->length = static_cast<size_t>(p - value->text);
      pos_ = static_cast<size_t>(p + 1 - text_);
      line_ += lines;
      return true;
    }
  }
  std::string* out = value->s;
  out->clear();
  for (;;) {
    size_t start = pos_;
    while (pos_ < size_ && text_[pos_] != '"' && text_[pos_] != '\\') {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    out->append(text_ + start, pos_ - start);
    if (pos_ >= size_) break;
    if (text_[pos_++] == '"') {
      value->text = out->data();
      value->length = out->size();
      return true;
    }
    // Backslash: an escape, or a line continuation that gives nothing.
    if (pos_ >= size_) break;
    char escaped = text_[pos_];
    Advance();
    switch (escaped) {
      case 'n':
        out->append("\r\n");
        break;
      case 't':
        out->push_back('\t');
        break;
      case '\r':
        if (Peek() == '\n') Advance();
        break;
      case '\n':
        if (Peek() == '\r') Advance();
        break;
      default:
        out->push_back(escaped);
        break;
    }
  }
  Error("expected ending \"");
  return false;
}
