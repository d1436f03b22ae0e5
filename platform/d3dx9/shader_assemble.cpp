// D3DXAssembleShader: vs_1_1 and ps_1_1 to ps_1_4 source to Direct3D 9
// tokens. Validation covers what the token format implies: the instruction
// exists in the model, the operand count, register types by position and
// their ranges, and the mask, swizzle and modifier syntax. Pairing and
// read-port rules are not checked, so a driver may refuse what this accepts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/shader_buffer.h"
#include "platform/d3dx9/shader_isa.h"
#include "platform/d3dx9/shader_preprocess.h"
#include "platform/d3dx9/shader_text.h"

namespace d3dx9 {

namespace {

// Uses the C locale's tolower on each byte; mnemonics, register names and modifiers are compared
// after this.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Reads up to four decimal digits; false when there are none or more.
bool ReadNumber(const std::string& s, size_t* pos, DWORD* value) {
  size_t end = *pos;
  while (end < s.size() && IsDigit(s[end])) ++end;
  // At most four digits, so values stay at or below 9999 and no sign is accepted.
  if (end == *pos || end - *pos > 4) return false;
  *value = static_cast<DWORD>(std::strtoul(s.substr(*pos, end - *pos).c_str(), nullptr, 10));
  *pos = end;
  return true;
}

// A component letter: x y z w or r g b a, with the set it came from.
int Component(char c, int* set) {
  static const char kXyzw[] = "xyzw";
  static const char kRgba[] = "rgba";
  // Case-insensitive; set is 1 for xyzw letters and 2 for rgba letters, so mixed sets can be
  // refused.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < 4; ++i) {
    if (c == kXyzw[i]) {
      *set = 1;
      return i;
    }
    if (c == kRgba[i]) {
      *set = 2;
      return i;
    }
  }
  return -1;
}

// ".xy" etc. after the dot: components in order, no repeats, one letter set.
bool ParseMask(const std::string& letters, DWORD* mask) {
  if (letters.empty() || letters.size() > 4) return false;
  int last = -1, firstSet = 0;
  *mask = 0;
  for (char c : letters) {
    int set = 0;
    const int component = Component(c, &set);
    // Requiring component > last refuses repeats, wrong order and unknown letters (-1 is never
    // above the starting -1). ".xz" gives mask 5; ".zx" fails.
    if (component <= last || (firstSet && set != firstSet)) return false;
    firstSet = set;
    last = component;
    *mask |= 1u << component;
  }
  return true;
}

// One to four components; a short swizzle repeats its last component.
bool ParseSwizzle(const std::string& letters, DWORD* swizzle) {
  if (letters.empty() || letters.size() > 4) return false;
  int components[4];
  int firstSet = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    int set = 0;
    components[i] = Component(letters[i], &set);
    if (components[i] < 0 || (firstSet && set != firstSet)) return false;
    firstSet = set;
  }
  // ".xy" becomes x y y y, 0 | 1 << 2 | 1 << 4 | 1 << 6 = 0x54; ".x" becomes 0.
  for (size_t i = letters.size(); i < 4; ++i) components[i] = components[letters.size() - 1];
  *swizzle = 0;
  for (int i = 0; i < 4; ++i) *swizzle |= static_cast<DWORD>(components[i]) << (2 * i);
  return true;
}

// A decimal literal of def: [-+]digits[.digits][e[-+]digits][f].
bool ParseFloat(const std::string& text, float* value) {
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  }
  // At least one digit before or after the point: ".5" and "5." pass, "-" and "." fail.
  if (!digits) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    size_t exponent = 0;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++exponent;
    if (!exponent) return false;
  }
  if (pos < text.size() && (text[pos] == 'f' || text[pos] == 'F')) ++pos;
  if (pos != text.size()) return false;
  // strtod stops at a trailing f, which the scan above already allowed.
  const double parsed = std::strtod(text.c_str(), nullptr);
  // Values beyond the largest float are refused, so the cast below never turns to infinity: "1e39"
  // fails.
  if (!std::isfinite(parsed) || std::fabs(parsed) > 3.4028234663852886e38) return false;
  *value = static_cast<float>(parsed);
  return true;
}

// Blank text gives no operands; an empty part ("r0,,r1" or a trailing comma) is kept and reported
// by Statement.
std::vector<std::string> SplitOperands(const std::string& text) {
  std::vector<std::string> parts;
  if (Trim(text).empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// text is the register as written, used only in messages.
struct Register {
  DWORD type = 0;
  DWORD number = 0;
  bool relative = false;
  std::string text;
};

// One assembler per source: model_ is 0 until the version line is read, line_ points at the line
// being assembled for Error, and tokens_ collects the stream that Run moves out on success.
class Assembler {
 public:
  Assembler(const Preprocessed& source, Diagnostics* diagnostics)
      : source_(source), diagnostics_(diagnostics) {}

  bool Run(std::vector<DWORD>* tokens);

 private:
  // Reports under the current line's source name and line number.
  void Error(const std::string& text) {
    diagnostics_->Error(source_.sources[line_->source], line_->line, text);
  }
  bool Version(const std::string& word, const std::string& rest);
  void Statement(const std::string& text);
  bool Modifiers(const OpInfo& op, const std::vector<std::string>& parts, DWORD* destBits);
  bool Dcl(const std::string& usage, const std::vector<std::string>& operands);
  bool Def(const std::vector<std::string>& operands);
  bool ParseRegister(const std::string& text, size_t* pos, Register* reg);
  bool ConstantIndex(const std::string& inner, const std::string& whole, uint64_t* offset, bool* relative);
  bool CheckRange(const Register& reg);
  bool Allowed(const OpInfo& op, int position, const Register& reg);
  bool Destination(const OpInfo& op, const std::string& text, DWORD destBits, DWORD* token);
  bool Source(const OpInfo& op, int position, const std::string& text, DWORD* token);

  const Preprocessed& source_;
  Diagnostics* diagnostics_;
  const SourceLine* line_ = nullptr;
  unsigned model_ = 0;
  std::vector<DWORD> tokens_;
};

// Accepts "vs_" or "ps." with anything after it, so "ps.1.4" reaches Version, which turns dots
// into underscores.
bool IsVersionWord(const std::string& lower) {
  return lower.size() > 3 && (lower.compare(0, 2, "vs") == 0 || lower.compare(0, 2, "ps") == 0) &&
         (lower[2] == '_' || lower[2] == '.');
}

// The first line must be the version; every later line is a statement. Statement errors do not
// stop the loop, so each bad line is reported before the run fails.
bool Assembler::Run(std::vector<DWORD>* tokens) {
  if (source_.lines.empty()) {
    diagnostics_->Error("memory", 1,
                        "no version line: the program must start with vs_1_1 or ps_1_1 to ps_1_4");
    return false;
  }
  for (const SourceLine& line : source_.lines) {
    line_ = &line;
    // Only the first line is read here, since a failed version returns at once.
    if (model_ == 0) {
      size_t pos = 0;
      while (pos < line.text.size() && !IsSpace(line.text[pos])) ++pos;
      const std::string word = line.text.substr(0, pos);
      if (!IsVersionWord(Lower(word))) {
        Error("no version line: expected vs_1_1 or ps_1_1 to ps_1_4 before '" + word + "'");
        return false;
      }
      if (!Version(word, Trim(line.text.substr(pos)))) return false;
      continue;
    }
    Statement(line.text);
  }
  // Any diagnostic fails the run; the end token is appended only on success.
  if (diagnostics_->Any()) return false;
  tokens_.push_back(kOpEnd);
  *tokens = std::move(tokens_);
  return true;
}

bool Assembler::Version(const std::string& word, const std::string& rest) {
  std::string name = Lower(word);
  for (char& c : name)
    if (c == '.') c = '_';
  // The name must equal one of the five model names exactly; any other leaves model_ at 0.
  for (unsigned model : {kVS11, kPS11, kPS12, kPS13, kPS14}) {
    if (name == ModelName(model)) model_ = model;
  }
  if (!model_) {
    Error("unsupported shader version '" + word + "' (vs_1_1 and ps_1_1 to ps_1_4 only)");
    return false;
  }
  // Trailing text is reported but the version token is still written; Run then fails on the
  // diagnostic.
  if (!rest.empty()) Error("unexpected '" + rest + "' after the version");
  tokens_.push_back(VersionOfModel(model_));
  return true;
}

void Assembler::Statement(const std::string& text) {
  size_t pos = 0;
  bool coIssue = false;
  // A leading '+' marks co-issue with the previous instruction.
  if (text[0] == '+') {
    coIssue = true;
    ++pos;
    SkipSpace(text, &pos);
  }
  const size_t start = pos;
  while (pos < text.size() &&
         (IsAlpha(text[pos]) || IsDigit(text[pos]) || text[pos] == '_' || text[pos] == '.'))
    ++pos;
  const std::string word = text.substr(start, pos - start);
  if (word.empty()) {
    Error("unexpected '" + text.substr(start) + "'");
    return;
  }
  // The mnemonic must end at a blank or the line end, so "mov,r0" is refused here.
  if (pos < text.size() && !IsSpace(text[pos])) {
    Error("unexpected '" + text.substr(pos) + "' after '" + word + "'");
    return;
  }
  const std::string lower = Lower(word);
  if (IsVersionWord(lower)) {
    Error("the version '" + word + "' must be the first statement, and only once");
    return;
  }
  std::vector<std::string> parts;
  // "mad_x2_sat" splits into mad, x2 and sat; "dcl_texcoord0" into dcl and texcoord0.
  for (size_t from = 0;;) {
    const size_t underscore = lower.find('_', from);
    parts.push_back(
        lower.substr(from, underscore == std::string::npos ? std::string::npos : underscore - from));
    if (underscore == std::string::npos) break;
    from = underscore + 1;
  }
  const OpInfo* op = FindOp(parts[0]);
  if (!op) {
    Error("unknown instruction '" + word + "'");
    return;
  }
  // texcoord/texcrd and tex/texld share opcodes: take the entry of this model.
  const OpInfo* inModel = (op->models & model_) ? op : nullptr;
  if (!inModel) {
    Error("instruction '" + parts[0] + "' is not available in " + ModelName(model_));
    return;
  }
  if (coIssue && !IsPixel(model_)) {
    Error("co-issue '+' is only available in pixel shaders");
    return;
  }
  // def and operand-less instructions cannot be co-issued.
  if (coIssue && (op->operands == Operands::kDef || op->operands == Operands::kNone)) {
    Error("co-issue '+' is not allowed on '" + parts[0] + "'");
    return;
  }
  const std::vector<std::string> operands = SplitOperands(text.substr(pos));
  for (const std::string& operand : operands) {
    if (operand.empty()) {
      Error("missing operand of '" + word + "'");
      return;
    }
  }
  // dcl takes its usage from everything after the first underscore, not from parts.
  if (op->operands == Operands::kDcl) {
    const size_t underscore = lower.find('_');
    Dcl(underscore == std::string::npos ? std::string() : lower.substr(underscore + 1), operands);
    return;
  }
  const int expected = ParamTokens(*op);
  // For def this count is 5, the register and four values, which Def relies on when reading
  // operands[1] to operands[4].
  if (static_cast<int>(operands.size()) != expected) {
    Error("'" + parts[0] + "' takes " + std::to_string(expected) + " operand" + (expected == 1 ? "" : "s") +
          ", found " + std::to_string(operands.size()));
    return;
  }
  DWORD destBits = 0;
  // Modifiers run before Def, so "def_sat" is refused.
  if (!Modifiers(*op, parts, &destBits)) return;
  if (op->operands == Operands::kDef) {
    Def(operands);
    return;
  }
  // The instruction is buffered and appended only after every operand encodes, so a bad operand
  // leaves no partial instruction in the stream.
  std::vector<DWORD> words{op->opcode | (coIssue ? kCoIssueBit : 0)};
  for (size_t i = 0; i < operands.size(); ++i) {
    DWORD token = 0;
    // Source gets a 0-based source index; Allowed receives it plus 1, position 0 being the
    // destination.
    const bool ok = (op->hasDest && i == 0)
                        ? Destination(*op, operands[i], destBits, &token)
                        : Source(*op, static_cast<int>(i) - (op->hasDest ? 1 : 0), operands[i], &token);
    if (!ok) return;
    words.push_back(token);
  }
  tokens_.insert(tokens_.end(), words.begin(), words.end());
}

// Instruction modifiers: _sat anywhere; in pixel shaders one shift, _x8,
// _d4 and _d8 only in ps_1_4.
bool Assembler::Modifiers(const OpInfo& op, const std::vector<std::string>& parts, DWORD* destBits) {
  // def and operand-less instructions take no modifier at all.
  if (parts.size() > 1 && (op.operands == Operands::kDef || op.operands == Operands::kNone)) {
    Error("instruction '" + parts[0] + "' takes no modifiers");
    return false;
  }
  bool sat = false, shifted = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    // The shift is the power of two as a 4-bit two's-complement value: x4 is 2, d4 is 0xE (-2); it
    // lands in destination bits 24 to 27.
    static const struct {
      const char* name;
      DWORD shift;
      bool ps14Only;
    } kShifts[] = {{"x2", 1, false}, {"x4", 2, false},  {"d2", 0xF, false},
                   {"x8", 3, true},  {"d4", 0xE, true}, {"d8", 0xD, true}};
    const std::string& part = parts[i];
    // Only the first "_sat" is taken; a second one falls to the shift search and is reported
    // unknown.
    if (part == "sat" && !sat) {
      sat = true;
      *destBits |= 1u << 20;
      continue;
    }
    bool known = false;
    for (const auto& shift : kShifts) {
      if (part != shift.name) continue;
      known = true;
      if (!IsPixel(model_) || (shift.ps14Only && model_ != kPS14)) {
        Error("modifier '_" + part + "' is not available in " + ModelName(model_));
        return false;
      }
      // At most one shift per instruction.
      if (shifted) {
        Error("more than one shift modifier");
        return false;
      }
      shifted = true;
      *destBits |= shift.shift << 24;
    }
    if (!known) {
      Error("unknown instruction modifier '_" + part + "'");
      return false;
    }
  }
  return true;
}

bool Assembler::Dcl(const std::string& usageText, const std::vector<std::string>& operands) {
  size_t split = usageText.size();
  while (split > 0 && IsDigit(usageText[split - 1])) --split;
  const std::string name = usageText.substr(0, split);
  const int usage = UsageOfName(name);
  if (usage < 0) {
    Error("unknown dcl usage '" + usageText + "'");
    return false;
  }
  DWORD index = 0;
  if (split < usageText.size()) {
    size_t pos = split;
    // The index is up to four digits, then limited to 0 to 15.
    if (!ReadNumber(usageText, &pos, &index) || index > 15) {
      Error("dcl usage index out of range in '" + usageText + "' (0 to 15)");
      return false;
    }
  }
  if (operands.size() != 1) {
    Error("'dcl' takes 1 operand, found " + std::to_string(operands.size()));
    return false;
  }
  size_t pos = 0;
  Register reg;
  if (!ParseRegister(operands[0], &pos, &reg)) return false;
  if (pos != operands[0].size()) {
    Error("dcl takes a whole input register, not '" + operands[0] + "'");
    return false;
  }
  // Only a plain input register can be declared, never a relative one.
  if (reg.type != kInput || reg.relative) {
    Error("dcl declares an input register, not '" + reg.text + "'");
    return false;
  }
  if (!CheckRange(reg)) return false;
  tokens_.push_back(kOpDcl);
  // Usage in the low bits, usage index from bit 16.
  tokens_.push_back(kParamBit | static_cast<DWORD>(usage) | (index << 16));
  // A dcl register always carries the full write mask.
  tokens_.push_back(EncodeRegister(reg.type, reg.number) | (0xFu << 16));
  return true;
}

bool Assembler::Def(const std::vector<std::string>& operands) {
  size_t pos = 0;
  Register reg;
  if (!ParseRegister(operands[0], &pos, &reg)) return false;
  if (pos != operands[0].size() || reg.type != kConst || reg.relative) {
    Error("def defines a whole constant register, not '" + operands[0] + "'");
    return false;
  }
  if (!CheckRange(reg)) return false;
  std::vector<DWORD> words{kOpDef, EncodeRegister(reg.type, reg.number) | (0xFu << 16)};
  for (size_t i = 1; i < 5; ++i) {
    float value = 0;
    if (!ParseFloat(operands[i], &value)) {
      Error("def expects a number, not '" + operands[i] + "'");
      return false;
    }
    DWORD bits;
    // The float's bits go into the stream unchanged: 1.0 is 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    words.push_back(bits);
  }
  tokens_.insert(tokens_.end(), words.begin(), words.end());
  return true;
}

// r3, c[a0.x + 4], c2[1 + a0.x], oPos ... at pos; leaves pos after the
// register. The number before a bracket adds to the offset inside it.
bool Assembler::ParseRegister(const std::string& text, size_t* pos, Register* reg) {
  const size_t start = *pos;
  size_t p = start;
  while (p < text.size() && IsAlpha(text[p])) ++p;
  const std::string name = Lower(text.substr(start, p - start));
  // The tables below choose which register names each model knows.
  const bool vs = model_ == kVS11;
  struct Name {
    const char* name;
    DWORD type;
    bool vs, ps;
  };
  // "t" and "a" share one type; only the model decides which name is accepted.
  static const Name kNames[] = {
      {"r", kTemp, true, true},           {"v", kInput, true, true},          {"c", kConst, true, true},
      {"t", kAddrOrTexture, false, true}, {"a", kAddrOrTexture, true, false}, {"od", kAttrOut, true, false},
      {"ot", kTexCrdOut, true, false},
  };
  // Rasterizer outputs are named without numbers; the second field is the number stored for them.
  static const Name kFixed[] = {{"opos", 0, true, false}, {"ofog", 1, true, false}, {"opts", 2, true, false}};
  for (const Name& fixed : kFixed) {
    if (name != fixed.name) continue;
    // Outside vs_1_1 these names fall through to the table lookup, which fails as an unknown
    // register.
    if (!vs) break;
    reg->type = kRastOut;
    reg->number = fixed.type;
    reg->text = text.substr(start, p - start);
    *pos = p;
    return true;
  }
  const Name* found = nullptr;
  for (const Name& candidate : kNames)
    if (name == candidate.name && (vs ? candidate.vs : candidate.ps)) found = &candidate;
  if (!found) {
    size_t end = p;
    while (end < text.size() && (IsAlpha(text[end]) || IsDigit(text[end]))) ++end;
    Error("unknown register '" + text.substr(start, std::max(end, start + 1) - start) + "' in " +
          ModelName(model_));
    return false;
  }
  reg->type = found->type;
  reg->relative = false;
  DWORD number = 0;
  // A missing number is only allowed before a bracket: "c[a0.x]" has offset 0.
  const bool numbered = ReadNumber(text, &p, &number);
  if (found->type == kConst && p < text.size() && text[p] == '[') {
    const size_t close = text.find(']', p);
    // In pixel models a bracket after c is refused.
    if (!vs) {
      Error("relative addressing is only available in vs_1_1");
      return false;
    }
    if (close == std::string::npos) {
      Error("missing ']' in '" + text.substr(start) + "'");
      return false;
    }
    reg->text = text.substr(start, close + 1 - start);
    uint64_t offset = number;
    // The number before the bracket starts the offset: c2[1 + a0.x] gives 3, relative.
    if (!ConstantIndex(text.substr(p + 1, close - p - 1), reg->text, &offset, &reg->relative)) return false;
    // A too large sum is clamped to one past the number field, so CheckRange refuses it instead of
    // the number wrapping.
    reg->number = static_cast<DWORD>(std::min<uint64_t>(offset, kRegNumberMask + 1));
    *pos = close + 1;
    return true;
  }
  if (!numbered) {
    Error("register '" + text.substr(start) + "' needs a number");
    return false;
  }
  reg->number = number;
  reg->text = text.substr(start, p - start);
  *pos = p;
  return true;
}

// The inside of c[...]: integer terms and at most one a0.x joined by '+',
// blanks anywhere. Adds the terms to *offset.
bool Assembler::ConstantIndex(const std::string& inner, const std::string& whole, uint64_t* offset,
                              bool* relative) {
  auto malformed = [&](const std::string& why) {
    Error("malformed constant index '" + whole + "'" + why);
    return false;
  };
  size_t q = 0;
  for (;;) {
    SkipSpace(inner, &q);
    // A term starting with 'a' must be exactly a0.x (any case); "a0.y" gets its own message, other
    // words a plain one.
    if (q < inner.size() && (inner[q] == 'a' || inner[q] == 'A')) {
      size_t end = q;
      while (end < inner.size() && (IsAlpha(inner[end]) || IsDigit(inner[end]) || inner[end] == '.')) ++end;
      const std::string address = Lower(inner.substr(q, end - q));
      if (address.compare(0, 3, "a0.") == 0 || address == "a0") {
        if (address != "a0.x") return malformed(": constants are addressed by a0.x only, not '" + address + "'");
        if (*relative) return malformed(": a0.x may appear once");
      } else {
        return malformed("");
      }
      *relative = true;
      q = end;
    } else {
      DWORD term = 0;
      // Each number term is up to four digits; the 64-bit offset cannot overflow from such terms.
      if (!ReadNumber(inner, &q, &term)) return malformed("");
      *offset += term;
    }
    SkipSpace(inner, &q);
    if (q == inner.size()) return true;
    // Terms are joined only by '+': "a0.x - 1" is malformed.
    if (inner[q] != '+') return malformed("");
    ++q;
  }
}

bool Assembler::CheckRange(const Register& reg) {
  const DWORD count = RegisterCount(model_, reg.type);
  // Register numbers run from 0 to the model's count for that type minus 1.
  if (reg.number >= count) {
    Error("register '" + reg.text + "' is out of range in " + ModelName(model_));
    return false;
  }
  return true;
}

// Whether a register may stand at an operand position (0: the destination,
// 1... the sources).
bool Assembler::Allowed(const OpInfo& op, int position, const Register& reg) {
  const DWORD t = reg.type;
  // vs_1_1: destinations are temporaries, rasterizer, attribute and texture coordinate outputs and
  // the address register; sources are temporaries, inputs and constants.
  if (model_ == kVS11) {
    if (position == 0)
      return t == kTemp || t == kRastOut || t == kAttrOut || t == kTexCrdOut || t == kAddrOrTexture;
    return t == kTemp || t == kInput || t == kConst;
  }
  const bool ps14 = model_ == kPS14;
  switch (op.operands) {
    case Operands::kTex:
      return t == kAddrOrTexture;
    case Operands::kTexSpec:
      // Source position 2 of this form must be a constant; every other position a texture
      // register.
      return position == 2 ? t == kConst : t == kAddrOrTexture;
    case Operands::kTex14:
      if (position == 0) return t == kTemp;
      // Destinations are temporaries; sources are texture registers, and one opcode of this form
      // also takes a temporary.
      return t == kAddrOrTexture || (op.opcode == 66 && t == kTemp);
    case Operands::kKill:
      // ps_1_4 also lets texkill-style operands name a temporary.
      return t == kAddrOrTexture || (ps14 && t == kTemp);
    default:
      // Before ps_1_4 texture registers may be written and read like temporaries; in ps_1_4 they
      // may not.
      if (position == 0) return t == kTemp || (!ps14 && t == kAddrOrTexture);
      return t == kTemp || t == kConst || t == kInput || (!ps14 && t == kAddrOrTexture);
  }
}

bool Assembler::Destination(const OpInfo& op, const std::string& text, DWORD destBits, DWORD* token) {
  size_t pos = 0;
  Register reg;
  if (!ParseRegister(text, &pos, &reg)) return false;
  // Only constants can be relative, so this refuses c[a0.x] as a destination.
  if (reg.relative) {
    Error("a destination cannot be addressed relatively: '" + text + "'");
    return false;
  }
  if (!CheckRange(reg)) return false;
  if (!Allowed(op, 0, reg)) {
    Error("register '" + reg.text + "' cannot be the destination of '" + op.name + "' in " +
          ModelName(model_));
    return false;
  }
  // Without a mask all four components are written.
  DWORD mask = 0xF;
  if (pos < text.size()) {
    if (text[pos] != '.' || !ParseMask(text.substr(pos + 1), &mask)) {
      Error("invalid write mask '" + text.substr(pos) + "'");
      return false;
    }
  }
  *token = EncodeRegister(reg.type, reg.number) | (mask << 16) | destBits;
  return true;
}

bool Assembler::Source(const OpInfo& op, int index, const std::string& text, DWORD* token) {
  const bool ps = IsPixel(model_);
  size_t pos = 0;
  bool negate = false, complement = false;
  // Pixel shaders accept "1-r0" or "1 - r0" as the complement; operands are never empty here, so
  // text[0] exists.
  if (ps && text[0] == '1') {
    size_t minus = 1;
    SkipSpace(text, &minus);
    if (minus < text.size() && text[minus] == '-') {
      complement = true;
      pos = minus + 1;
    }
  }
  // A leading '-' negates; it cannot stack with the complement.
  if (!complement && text[0] == '-') {
    negate = true;
    pos = 1;
  }
  SkipSpace(text, &pos);
  Register reg;
  if (!ParseRegister(text, &pos, &reg)) return false;
  if (!CheckRange(reg)) return false;
  if (!Allowed(op, index + 1, reg)) {
    Error("register '" + reg.text + "' cannot be source " + std::to_string(index + 1) + " of '" + op.name +
          "' in " + ModelName(model_));
    return false;
  }
  DWORD modifier = complement ? kSrcComp : (negate ? kSrcNeg : kSrcNone);
  // 0xE4 is the identity swizzle, x y z w in 2-bit fields (0 | 1 << 2 | 2 << 4 | 3 << 6).
  DWORD swizzle = 0xE4;
  bool haveModifier = false, haveSwizzle = false;
  // A modifier and a swizzle, each at most once, in either order.
  while (pos < text.size()) {
    if (text[pos] == '.' && !haveSwizzle) {
      size_t end = pos + 1;
      while (end < text.size() && IsAlpha(text[end])) ++end;
      if (!ParseSwizzle(text.substr(pos + 1, end - pos - 1), &swizzle)) {
        Error("invalid swizzle '" + text.substr(pos, end - pos) + "'");
        return false;
      }
      haveSwizzle = true;
      pos = end;
      continue;
    }
    if (text[pos] == '_' && !haveModifier) {
      size_t end = pos + 1;
      while (end < text.size() && (IsAlpha(text[end]) || IsDigit(text[end]))) ++end;
      const std::string name = Lower(text.substr(pos + 1, end - pos - 1));
      DWORD plain = 0, negated = 0;
      bool ps14Only = false;
      if (name == "bias") {
        plain = kSrcBias, negated = kSrcBiasNeg;
      } else if (name == "bx2") {
        plain = kSrcSign, negated = kSrcSignNeg;
      } else if (name == "x2") {
        plain = kSrcX2, negated = kSrcX2Neg;
      } else if (name == "dz" || name == "db") {
        plain = kSrcDz, ps14Only = true;
      } else if (name == "dw" || name == "da") {
        plain = kSrcDw, ps14Only = true;
      } else {
        Error("unknown source modifier '_" + name + "'");
        return false;
      }
      if (!ps || (ps14Only && model_ != kPS14)) {
        Error("source modifier '_" + name + "' is not available in " + ModelName(model_));
        return false;
      }
      // Only bias, bx2 and x2 have negated forms, so "-r0_dz" is refused; no modifier joins the
      // complement.
      if (complement || (negate && !negated)) {
        Error("source modifier '_" + name + "' cannot be combined with '" + (complement ? "1-" : "-") + "'");
        return false;
      }
      modifier = negate ? negated : plain;
      haveModifier = true;
      pos = end;
      continue;
    }
    Error("unexpected '" + text.substr(pos) + "' in source '" + text + "'");
    return false;
  }
  *token = EncodeRegister(reg.type, reg.number) | (swizzle << 16) | (modifier << 24) |
           (reg.relative ? kRelativeBit : 0);
  return true;
}

}  // namespace

}  // namespace d3dx9

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                           LPD3DXINCLUDE pInclude, DWORD /*Flags*/, LPD3DXBUFFER* ppShader,
                           LPD3DXBUFFER* ppErrorMsgs) {
  // Outputs are cleared first, so every failure path leaves them null.
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  // Null text is accepted only with length 0.
  if (!pSrcData && SrcDataLen) return D3DERR_INVALIDCALL;
  try {
    d3dx9::Diagnostics diagnostics;
    d3dx9::Preprocessed source;
    // The assembler runs only when preprocessing reported nothing, so its errors never mix with
    // preprocessor ones.
    d3dx9::Preprocess(pSrcData, SrcDataLen, pDefines, pInclude, &source, &diagnostics);
    std::vector<DWORD> tokens;
    if (!diagnostics.Any()) {
      d3dx9::Assembler assembler(source, &diagnostics);
      assembler.Run(&tokens);
    }
    if (diagnostics.Any()) {
      // The whole diagnostic text goes into one buffer, one line per error.
      if (ppErrorMsgs) *ppErrorMsgs = d3dx9::NewTextBuffer(diagnostics.Text());
      return D3DXERR_INVALIDDATA;
    }
    // Without a code pointer the text is only checked.
    if (ppShader) *ppShader = d3dx9::NewBuffer(tokens.data(), tokens.size() * sizeof(DWORD));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
