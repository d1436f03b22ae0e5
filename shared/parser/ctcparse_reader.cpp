// Lexical reading: white space and comments, words, numbers, strings,
// constants and variables as arguments.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/crt/crt.h"
#include "shared/parser/ctcparse.h"

namespace {

bool IsWordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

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

void CTCParse::SkipWhite() {
  while (pos_ < size_) {
    char c = text_[pos_];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++pos_;
    } else if (c == '\n') {
      ++pos_;
      ++line_;
    } else if (c == '/' && PeekAt(1) == '/') {
      pos_ += 2;
      while (pos_ < size_) {
        if (text_[pos_++] == '\n') {
          ++line_;
          break;
        }
      }
    } else if (c == '/' && PeekAt(1) == '*') {
      pos_ += 2;
      while (pos_ < size_) {
        if (text_[pos_] == '*' && PeekAt(1) == '/') {
          pos_ += 2;
          break;
        }
        Advance();
      }
    } else {
      break;
    }
  }
}

CTCParse::WordResult CTCParse::ReadWord(char* word, bool lower) {
  int n = 0;
  for (;;) {
    if (pos_ >= size_) {
      word[n] = 0;
      return WORD_END;
    }
    char c = text_[pos_];
    if (!IsWordChar(static_cast<unsigned char>(c))) {
      word[n] = 0;
      return WORD_OK;
    }
    if (n == MAX_WORD_LENGTH) {
      word[n] = 0;
      Error("word limit exceeded");
      return WORD_REPORTED;
    }
    word[n++] = lower ? LowerAscii(c) : c;
    ++pos_;
  }
}

bool CTCParse::IsTerminator(int c) const {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == ',';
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
  if (!IsTerminator(Peek())) {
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
  long double accumulated = 0;
  while (pos_ < size_ && IsDigit(text_[pos_])) {
    accumulated = accumulated * 10 + (text_[pos_] - '0');
    ++pos_;
  }
  if (Peek() == '.') {
    ++pos_;
    size_t fractionDigits = 0;
    while (pos_ < size_ && IsDigit(text_[pos_])) {
      accumulated = accumulated * 10 + (text_[pos_] - '0');
      ++pos_;
      ++fractionDigits;
    }
    for (size_t i = 0; i < fractionDigits; ++i) accumulated *= 0.1L;
  }
  if (!IsTerminator(Peek())) {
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
      if (found) value->s->assign(buffer);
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
      return ReadQuoted(value->s);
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
  if (type == CTCPARSE_TYPE_STRING) value->s->assign(constant->stringValue);
  return true;
}

bool CTCParse::ReadQuoted(std::string* value) {
  value->clear();
  for (;;) {
    size_t start = pos_;
    while (pos_ < size_ && text_[pos_] != '"' && text_[pos_] != '\\') {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    value->append(text_ + start, pos_ - start);
    if (pos_ >= size_) break;
    if (text_[pos_++] == '"') return true;
    // Backslash: an escape, or a line continuation that gives nothing.
    if (pos_ >= size_) break;
    char escaped = text_[pos_];
    Advance();
    switch (escaped) {
      case 'n':
        value->append("\r\n");
        break;
      case 't':
        value->push_back('\t');
        break;
      case '\r':
        if (Peek() == '\n') Advance();
        break;
      case '\n':
        if (Peek() == '\r') Advance();
        break;
      default:
        value->push_back(escaped);
        break;
    }
  }
  Error("expected ending \"");
  return false;
}
