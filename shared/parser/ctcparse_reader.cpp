// Lexical reading: white space and comments, words, numbers, strings,
// constants and variables as arguments.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/crt/crt.h"
#include "shared/parser/ctcparse.h"
#include "shared/parser/ctcparse_chars.h"

using namespace ctcparse_chars;

namespace {

// Class test of a Peek() result; the end of the text (-1) is in no class.
bool PeekIs(int c, unsigned char cls) { return c >= 0 && Is(static_cast<char>(c), cls); }

// The same end-of-text guard for digits, so the -1 from Peek() is never cast to a char.
bool PeekIsDigit(int c) { return c >= 0 && IsDigit(static_cast<char>(c)); }

}  // namespace


void CTCParse::SkipWhiteAndComments() {
  const char* p = text_ + pos_;
  const char* const end = text_ + size_;
  int line = line_;
  while (p < end) {
    if (IsBlank(*p)) {
      // Each blank byte is stepped over, and a newline also adds one to the line count.
      line += *p++ == '\n';
    } else if (*p != '/' || end - p < 2) {
      // Anything that is not a '/' stops the scan, and so does a '/' that is the last byte.
      break;
    } else if (p[1] == '/') {
      const void* lineEnd = std::memchr(p + 2, '\n', static_cast<size_t>(end - (p + 2)));
      // A line comment with no newline after it runs to the end of the text.
      if (!lineEnd) {
        p = end;
        break;
      }
      // Steps past the newline and counts it, as the blank branch would.
      p = static_cast<const char*>(lineEnd) + 1;
      ++line;
    } else if (p[1] == '*') {
      // To the first "*/" or the end, counting the lines on the way.
      p += 2;
      for (;;) {
        const char* star = static_cast<const char*>(std::memchr(p, '*', static_cast<size_t>(end - p)));
        const char* stop = star ? star : end;
        // Counts only the newlines between p and the star, so no newline is counted twice as p
        // moves past each star.
        line += static_cast<int>(std::count(p, stop, '\n'));
        if (!star) {
          p = end;
          break;
        }
        p = star + 1;
        if (p < end && *p == '/') {
          ++p;
          break;
        }
      }
    } else {
      break;
    }
  }
  pos_ = static_cast<size_t>(p - text_);
  line_ = line;
}

// ScanWord writes up to MAX_WORD_LENGTH bytes into a zeroed word array and returns the stop point
// in p. The bytes are copied out and terminated, and pos_ moves past them even on failure. A
// too-long word is reported here and returns WORD_REPORTED, so callers do not report it again. Any
// other unscanned case gives WORD_END with no message.
CTCParse::WordResult CTCParse::ReadWord(char* word, bool lower, size_t* length) {
  const char* const begin = text_ + pos_;
  const char* p;
  uint64_t words[kKeyWords] = {};
  WordScan scan = ScanWord(begin, text_ + size_, lower, words, MAX_WORD_LENGTH, &p);
  size_t n = static_cast<size_t>(p - begin);
  std::memcpy(word, words, n);
  word[n] = 0;
  pos_ = static_cast<size_t>(p - text_);
  if (scan == WORD_TOO_LONG) {
    Error("word limit exceeded");
    return WORD_REPORTED;
  }
  if (length) *length = n;
  return scan == WORD_SCANNED ? WORD_OK : WORD_END;
}

// Variable names keep their case (lower is false), so the callbacks receive them as written.
bool CTCParse::ReadVariableName(char* word) { return ReadWord(word, false) == WORD_OK; }

const char* CTCParse::TypeName(int type) {
  // Every type other than int and float is named "string".
  return type == CTCPARSE_TYPE_INT ? "int" : type == CTCPARSE_TYPE_FLOAT ? "float" : "string";
}

// Constant names are read lowered, the same way ParseConstant stores them, so the lookup ignores
// case. word points into key, so the messages show the lowered name.
const CTCParse::Constant* CTCParse::ReadConstant(int type) {
  Key key{};
  const char* word = key.Name();
  if (ReadWord(key.Name(), true) != WORD_OK) return nullptr;
  const Constant* constant = constants_->Find(key);
  if (!constant) {
    Error("unknown const name '%s'", word);
    return nullptr;
  }
  if (constant->type != type) {
    Error("'%s' const type != '%s'", word, TypeName(type));
    return nullptr;
  }
  return constant;
}

bool CTCParse::ReadIntLiteral(bool negative, int* value) {
  // The caller has already consumed a leading '-' and its blanks, so a digit must come first here.
  if (!PeekIsDigit(Peek())) {
    Error("expected number");
    return false;
  }
  uint32_t accumulated = 0;
  pos_ = static_cast<size_t>(AddDigits(text_ + pos_, text_ + size_, &accumulated) - text_);
  // The number must be followed by a TERMINATOR byte. The end of text (-1) fails the test, so a
  // number that ends the text is an error.
  if (!PeekIs(Peek(), TERMINATOR)) {
    Error("invalid termination of integer");
    return false;
  }
  // Negation is done in unsigned arithmetic, so there is no signed overflow. "-2147483648"
  // accumulates 2147483648, and negating it gives the bit pattern of INT_MIN.
  if (negative) accumulated = 0u - accumulated;
  *value = static_cast<int32_t>(accumulated);
  return true;
}

bool CTCParse::ReadFloatLiteral(bool negative, float* value) {
  if (!PeekIsDigit(Peek())) {
    Error("expected number");
    return false;
  }
  float scanned;
  // ScanFloat applies the sign itself, so negative is passed through rather than negated
  // afterwards.
  pos_ = static_cast<size_t>(ScanFloat(text_ + pos_, text_ + size_, negative, &scanned) - text_);
  if (!PeekIs(Peek(), TERMINATOR)) {
    Error("invalid termination of float");
    return false;
  }
  *value = scanned;
  return true;
}

// The '%' has already been consumed. The callback for the type fills the value by name. On
// success, *varName receives a malloc'd copy of the name, and the caller owns it: ReadUnnamedValue
// frees it, and ParseArgument hands it to the argument.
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
      // The zeroed buffer, with its last byte forced to zero below, keeps the strlen within the
      // buffer.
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

// Dispatches on the first byte. '%' reads a variable for any type. '"' reads a quoted string, but
// only for string arguments. '-' or a digit reads a number for the number types. Anything else,
// including a digit in a string argument, is read as a constant name. A '-' may be separated from
// its digits by blanks.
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
  } else if (c == '-' || PeekIsDigit(c)) {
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
  // Both number fields are copied whatever the type. The string is set only for string constants.
  value->i = constant->intValue;
  value->f = constant->floatValue;
  if (type == CTCPARSE_TYPE_STRING) value->SetString(constant->stringValue.data(), constant->stringValue.size());
  return true;
}

// The opening quote has already been consumed. With mayPoint, a string with no escapes is returned
// as a pointer into the text, with no copy. Otherwise the string is copied into value->s, escape
// by escape. "\n" gives CR LF, "\t" gives a tab, a backslash before a line break gives nothing,
// and any other escaped byte stands for itself: "\"" gives a quote.
bool CTCParse::ReadQuoted(Value* value) {
  if (value->mayPoint) {
    // A string without backslashes is pointed at where it stands.
    const char* p = text_ + pos_;
    const char* const end = text_ + size_;
    int lines = 0;
    for (; p < end; ++p) {
      // Any QUOTED_STOP byte other than a newline ends the scan. Newlines are counted and passed
      // over.
      if (!Is(*p, QUOTED_STOP)) continue;
      if (*p != '\n') break;
      ++lines;
    }
    // Only a closing quote takes the pointing path. A backslash or the end of the text falls
    // through to the copying loop with pos_ and line_ untouched, and that loop rescans from the
    // same place.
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
      // The result points into the std::string, so it stays valid only until that string changes.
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
        // This escape yields two bytes, CR then LF.
        out->append("\r\n");
        break;
      case 't':
        out->push_back('\t');
        break;
      case '\r':
        // A backslash before a CR LF or LF CR pair skips both bytes, so the pair adds nothing to
        // the string.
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
