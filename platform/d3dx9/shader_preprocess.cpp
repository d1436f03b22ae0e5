// Preprocessing of assembler source, one physical line at a time.
#include "platform/d3dx9/shader_preprocess.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/d3dx9/shader_text.h"

namespace d3dx9 {

namespace {

// Bounds that keep hostile input cheap: files opened in one run, the length
// of a line after macro replacement and the nesting of replacements.
constexpr int kMaxIncludes = 1024;
// Expand checks this bound after each word, number or character it appends, so a failing line
// stops at most one piece past 64 KiB.
constexpr size_t kMaxExpandedLine = 64 * 1024;
// Run calls Expand at nesting 0 and each replacement adds one, so up to 64 replacements may nest
// inside one another; the 65th makes Expand return false.
constexpr int kMaxMacroNesting = 64;

// The cast to unsigned char keeps isalpha and isalnum defined for chars with the high bit set.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns an empty string and leaves *pos alone when no identifier starts at *pos; otherwise it
// moves *pos past the identifier. In "#ifdef FOO" at pos 1 it returns "ifdef" and sets pos to 6.
std::string Identifier(const std::string& s, size_t* pos) {
  const size_t start = *pos;
  if (start >= s.size() || !IsIdentStart(s[start])) return std::string();
  size_t end = start;
  while (end < s.size() && IsIdentChar(s[end])) ++end;
  *pos = end;
  return s.substr(start, end - start);
}

// One instance serves a whole run: macros_ and opened_ are shared by the main text and every
// include, while each Run call keeps its own File with its line count and open conditionals.
class Preprocessor {
 public:
  Preprocessor(ID3DXInclude* include, Preprocessed* out, Diagnostics* diagnostics)
      : include_(include), out_(out), diagnostics_(diagnostics) {}

  // A later definition of a name replaces the earlier one; the value is stored trimmed.
  void Define(const std::string& name, const std::string& value) { macros_[name] = Trim(value); }

  void Run(const char* text, size_t length, const std::string& name, int depth, const void* data);

 private:
  // enclosingActive keeps whether the text around the #ifdef was active, so a taken branch inside
  // a skipped region stays skipped; #else flips taken and sets inElse, which makes a second #else
  // an error.
  struct Conditional {
    bool enclosingActive;
    bool taken;
    bool inElse;
    int line;
  };

  // source indexes out_->sources and changes when #line names a file; line is 64-bit so that Next
  // can count on past INT_MAX and clamp instead of overflowing.
  struct File {
    size_t source;
    int depth;
    const void* data;
    std::vector<Conditional> conditionals;
    int64_t line;  // the physical line last read; #line moves it
    bool Active() const {
      return conditionals.empty() || (conditionals.back().enclosingActive && conditionals.back().taken);
    }
    // The number of the next physical line.
    int Next() { return static_cast<int>(std::min<int64_t>(++line, INT_MAX)); }
  };

  // Uses the file's current source, so after #line "x" errors name x.
  void Error(const File& file, int line, const std::string& text) {
    diagnostics_->Error(out_->sources[file.source], line, text);
  }
  void Directive(File* file, int line, const std::string& code);
  void Include(File* file, int line, const std::string& rest);
  void LineDirective(File* file, int line, const std::string& rest);
  bool Expand(const std::string& in, int nesting, std::vector<std::string>* expanding, std::string* out);

  ID3DXInclude* include_;
  Preprocessed* out_;
  Diagnostics* diagnostics_;
  std::unordered_map<std::string, std::string> macros_;
  int opened_ = 0;
};

// Each logical line is joined, stripped of comments and trimmed. Directives are handled even in
// skipped regions so that conditionals still pair; other lines are macro-expanded only when active
// and then appended to out_->lines. Includes recurse into Run through Include.
void Preprocessor::Run(const char* text, size_t length, const std::string& name, int depth,
                       const void* data) {
  // The text ends at its first NUL, so a length that counts the terminator is fine.
  if (const void* nul = text ? std::memchr(text, 0, length) : nullptr)
    length = static_cast<size_t>(static_cast<const char*>(nul) - text);
  // The source index is taken before the push, so it is the index of the name pushed next; line
  // starts at 0 so the first Next returns 1.
  File file{out_->sources.size(), depth, data, {}, 0};
  out_->sources.push_back(name);
  bool inComment = false;
  int commentLine = 0;
  size_t pos = 0;
  while (pos < length) {
    // One logical line: physical lines ending in a backslash join the next.
    const int line = file.Next();
    std::string raw;
    for (;;) {
      size_t end = pos;
      while (end < length && text[end] != '\n') ++end;
      size_t stop = end;
      if (stop > pos && text[stop - 1] == '\r') --stop;
      // A CR before the LF is ignored only for this test; a kept CR is removed later by Trim. A
      // backslash on the last line with no newline after it is kept as text.
      const bool joined = stop > pos && text[stop - 1] == '\\' && end < length;
      raw.append(text + pos, (joined ? stop - 1 : end) - pos);
      pos = end + 1;
      // A backslash newline that ends the text ends the line instead of joining nothing.
      if (!joined || pos >= length) break;
      // Counts each joined physical line so the lines after the join keep their own numbers, while
      // the logical line keeps the number of its first one.
      file.Next();
    }
    // Strip comments: /* */ may span lines; // and ; end the line.
    std::string code;
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (inComment) {
        if (c == '*' && i + 1 < raw.size() && raw[i + 1] == '/') {
          inComment = false;
          code += ' ';
          ++i;
        }
        continue;
      }
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
        inComment = true;
        // Kept so an unterminated comment is reported at the line where it opened.
        commentLine = line;
        ++i;
        continue;
      }
      if (c == ';' || (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/')) break;
      code += c;
    }
    code = Trim(code);
    if (code.empty()) continue;
    // Directives are handled before the Active check so #ifdef and #endif in skipped regions still
    // pair.
    if (code[0] == '#') {
      Directive(&file, line, code);
      continue;
    }
    if (!file.Active()) continue;
    std::string expanded;
    std::vector<std::string> expanding;
    if (macros_.empty()) {
      expanded = code;
    } else if (!Expand(code, 0, &expanding, &expanded)) {
      Error(file, line, "macro replacement too long or too deeply nested");
      continue;
    }
    out_->lines.push_back(SourceLine{file.source, line, expanded});
  }
  if (inComment) Error(file, commentLine, "unterminated comment");
  // Each File has its own conditionals, so an #ifdef cannot be closed by an #endif in another
  // file; every one left open is reported at its own line.
  for (const Conditional& open : file.conditionals)
    Error(file, open.line, "#ifdef or #ifndef without #endif");
}

// Blanks may follow the '#': "#  ifdef FOO" reads the word "ifdef".
void Preprocessor::Directive(File* file, int line, const std::string& code) {
  size_t pos = 1;
  SkipSpace(code, &pos);
  const std::string word = Identifier(code, &pos);
  // "#123" does not return here: its word is empty but text remains, so it reaches the unsupported
  // directive error.
  if (word.empty() && pos >= code.size()) return;  // a lone '#'
  const bool active = file->Active();
  // The conditional is pushed even in a skipped region so its #endif pairs; a missing name is
  // reported only where active. Text after the name is not checked.
  if (word == "ifdef" || word == "ifndef") {
    SkipSpace(code, &pos);
    const std::string name = Identifier(code, &pos);
    if (active && name.empty()) Error(*file, line, "#" + word + " needs a macro name");
    const bool defined = macros_.count(name) != 0;
    file->conditionals.push_back(Conditional{active, word == "ifdef" ? defined : !defined, false, line});
    return;
  }
  if (word == "else") {
    if (file->conditionals.empty() || file->conditionals.back().inElse) {
      Error(*file, line, "#else without #ifdef");
      return;
    }
    file->conditionals.back().inElse = true;
    // enclosingActive is left alone, so the #else branch of an #ifdef inside a skipped region
    // stays skipped.
    file->conditionals.back().taken = !file->conditionals.back().taken;
    return;
  }
  if (word == "endif") {
    if (file->conditionals.empty()) {
      Error(*file, line, "#endif without #ifdef");
      return;
    }
    file->conditionals.pop_back();
    return;
  }
  if (word == "define" || word == "undef" || word == "include" || word == "line") {
    // In a skipped region these directives are ignored entirely, including malformed ones.
    if (!active) return;
    SkipSpace(code, &pos);
    if (word == "include") {
      Include(file, line, code.substr(pos));
      return;
    }
    if (word == "line") {
      LineDirective(file, line, code.substr(pos));
      return;
    }
    const std::string name = Identifier(code, &pos);
    if (name.empty()) {
      Error(*file, line, "#" + word + " needs a macro name");
      return;
    }
    if (word == "undef") {
      macros_.erase(name);
      return;
    }
    // Only a '(' right after the name counts: "#define F (x)" defines F as "(x)".
    if (pos < code.size() && code[pos] == '(') {
      Error(*file, line, "unsupported preprocessor directive '#define' (function-like macro '" + name + "')");
      return;
    }
    // Catches text stuck to the name, as in "#define A+1".
    if (pos < code.size() && !IsSpace(code[pos])) {
      Error(*file, line, "malformed #define of '" + name + "'");
      return;
    }
    // "#define A" gives A an empty value, so A is replaced by nothing.
    Define(name, code.substr(pos));
    return;
  }
  // #if, #elif and every other directive; refused even where skipped, since
  // an #if there would pair with a later #endif.
  Error(*file, line,
        "unsupported preprocessor directive '#" + (word.empty() ? code.substr(1, 16) : word) + "'");
}

void Preprocessor::Include(File* file, int line, const std::string& rest) {
  if (rest.empty() || (rest[0] != '"' && rest[0] != '<')) {
    Error(*file, line, "#include expects \"file\" or <file>");
    return;
  }
  const char close = rest[0] == '"' ? '"' : '>';
  const size_t end = rest.find(close, 1);
  // Rejects a missing close, an empty name such as "" and any text after the close.
  if (end == std::string::npos || end == 1 || !Trim(rest.substr(end + 1)).empty()) {
    Error(*file, line, "#include expects \"file\" or <file>");
    return;
  }
  const std::string name = rest.substr(1, end - 1);
  // The main text has depth 0, so included files reach depth 16 and a file at depth 16 cannot
  // include another.
  if (file->depth >= kMaxIncludeDepth) {
    Error(*file, line,
          "#include nested deeper than " + std::to_string(kMaxIncludeDepth) + " levels at '" + name + "'");
    return;
  }
  // opened_ counts every file opened in the run, not only the nested ones, so 1024 sibling
  // includes also reach the bound.
  if (opened_ >= kMaxIncludes) {
    Error(*file, line, "more than " + std::to_string(kMaxIncludes) + " #include files at '" + name + "'");
    return;
  }
  LPCVOID data = nullptr;
  UINT bytes = 0;
  // The including file's data is passed as the parent pointer; for the main text it is null.
  const D3DXINCLUDE_TYPE type = close == '"' ? D3DXINC_LOCAL : D3DXINC_SYSTEM;
  // Null data with a nonzero size is refused; null data with zero bytes is read as an empty file.
  if (!include_ || FAILED(include_->Open(type, name.c_str(), file->data, &data, &bytes)) ||
      (!data && bytes)) {
    Error(*file, line, "cannot open include file '" + name + "'");
    return;
  }
  ++opened_;
  // Macros defined in the included file stay defined afterwards because macros_ is shared; Close
  // gets the same pointer Open returned.
  Run(static_cast<const char*>(data), data ? bytes : 0, name, file->depth + 1, data);
  include_->Close(data);
}

// #line N ["file"]: the next line is line N (of that file in error lines).
void Preprocessor::LineDirective(File* file, int line, const std::string& rest) {
  size_t pos = 0;
  int64_t number = 0;
  // Reading stops once number exceeds INT_MAX, so the 64-bit value cannot overflow and the check
  // below rejects it.
  while (pos < rest.size() && std::isdigit(static_cast<unsigned char>(rest[pos])) && number <= INT_MAX)
    number = number * 10 + (rest[pos++] - '0');
  const bool digits = pos > 0;
  SkipSpace(rest, &pos);
  std::string name;
  bool named = false;
  // A quote with no closing quote leaves named false and pos short of the end, which gives the
  // error below.
  if (pos < rest.size() && rest[pos] == '"') {
    const size_t close = rest.find('"', pos + 1);
    if (close != std::string::npos) {
      name = rest.substr(pos + 1, close - pos - 1);
      named = true;
      pos = close + 1;
      SkipSpace(rest, &pos);
    }
  }
  if (!digits || number > INT_MAX || pos != rest.size()) {
    Error(*file, line, "#line expects a line number and an optional \"file\"");
    return;
  }
  if (named) {
    file->source = out_->sources.size();
    // Each named #line appends a new sources entry, even for a name already listed.
    out_->sources.push_back(name);
  }
  file->line = number - 1;
}

// Replaces whole words that name macros, again inside each replacement,
// never a macro inside its own replacement. False when the result grows past
// the bounds.
bool Preprocessor::Expand(const std::string& in, int nesting, std::vector<std::string>* expanding,
                          std::string* out) {
  if (nesting > kMaxMacroNesting) return false;
  size_t pos = 0;
  while (pos < in.size()) {
    const char c = in[pos];
    if (IsIdentStart(c)) {
      const std::string word = Identifier(in, &pos);
      auto it = macros_.find(word);
      bool busy = false;
      for (const std::string& name : *expanding) busy = busy || name == word;
      if (it == macros_.end() || busy) {
        *out += word;
      } else {
        expanding->push_back(word);
        const bool ok = Expand(it->second, nesting + 1, expanding, out);
        expanding->pop_back();
        // The failure propagates with out partly written; Run then discards that text.
        if (!ok) return false;
      }
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Numbers (1.5e3, 0x10) are never replaced, nor their suffixes.
      while (pos < in.size() && (IsIdentChar(in[pos]) || in[pos] == '.')) *out += in[pos++];
    } else {
      *out += c;
      ++pos;
    }
    if (out->size() > kMaxExpandedLine) return false;
  }
  return true;
}

}  // namespace

void Diagnostics::Error(const std::string& source, int line, const std::string& text) {
  lines_.push_back(source + "(" + std::to_string(line) + "): error: " + text);
}

// Each error line ends with a newline; with no errors the text is empty.
std::string Diagnostics::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

void Preprocess(const char* text, size_t length, const D3DXMACRO* defines, ID3DXInclude* include,
                Preprocessed* out, Diagnostics* diagnostics) {
  Preprocessor preprocessor(include, out, diagnostics);
  // The list ends at the first entry with a null Name; a null Definition defines an empty value.
  // These defines come first so #ifdef sees them and #undef can remove them.
  for (const D3DXMACRO* define = defines; define && define->Name; ++define)
    preprocessor.Define(define->Name, define->Definition ? define->Definition : "");
  preprocessor.Run(text, length, "memory", 0, nullptr);
}

}  // namespace d3dx9
