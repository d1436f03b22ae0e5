/*
 * Sets up CTCParse objects, loads their text and reports errors, and provides the file reader and
 * last-report store shared with the rest of the parser. The outermost constructor points the
 * shared-state pointers at the object's own members. The include constructor points them at the
 * includer's, so declarations, constants, include counts and the pool start are shared along an
 * include chain. SetText and ReadFile both reset the position and line. Error logs each report and
 * keeps it, with its location, as the last report.
 */
#include "shared/parser/ctcparse.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shared/file/file.h"
#include "shared/log/log.h"

namespace {

// Up to and including the last '\\', or the last '/' when there is no '\\'.
std::string DirectoryOf(const std::string& path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  // "dir/x.ctc" gives "dir/", and a bare name gives "".
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

std::string& Parser_LastReport() {
  // A single report for the whole program, overwritten by each Error.
  static std::string report;
  return report;
}

bool Parser_ReadWholeFile(const char* path, std::vector<char>* bytes, size_t limit, bool* tooLong) {
  // Cleared first, so every failing path leaves bytes empty.
  bytes->clear();
  try {
    fs::file f;
    f.Open(path, 0);
    int length = f.GetLength();
    if (length < 0) return false;
    if (static_cast<size_t>(length) > limit) {
      if (tooLong) *tooLong = true;
      return false;
    }
    bytes->resize(static_cast<size_t>(length));
    // A short read fails. An empty file succeeds with no bytes.
    if (length > 0 && f.Read(bytes->data(), length) != length) {
      bytes->clear();
      return false;
    }
  } catch (const fs::file_exception&) {
    bytes->clear();
    return false;
  }
  // Editors may write one in front of the text; the language has no use for it.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  if (bytes->size() >= 3 && std::memcmp(bytes->data(), kByteOrderMark, 3) == 0)
    bytes->erase(bytes->begin(), bytes->begin() + 3);
  return true;
}

CTCParse::CTCParse(const char* sourceName, const Callbacks& callbacks)
    : sourceName_(sourceName ? sourceName : ""),
      directory_(DirectoryOf(sourceName_)),
      callbacks_(callbacks),
      outerBlock_(&ownBlock_),
      declarations_(&ownDeclarations_),
      constants_(&ownConstants_),
      includeCount_(&ownIncludeCount_),
      includeBytes_(&ownIncludeBytes_),
      poolStart_(&ownPoolStart_) {}

// The child starts one include level deeper, counts blocks on from blockDepth, and inherits the
// closed-block rule.
CTCParse::CTCParse(const char* sourceName, CTCParse& includer, Block& includerBlock, int blockDepth)
    : sourceName_(sourceName),
      directory_(DirectoryOf(sourceName_)),
      requireClosedBlocks_(includer.requireClosedBlocks_),
      callbacks_(includer.callbacks_),
      includeDepth_(includer.includeDepth_ + 1),
      baseBlockDepth_(blockDepth),
      outerBlock_(&includerBlock),
      declarations_(includer.declarations_),
      constants_(includer.constants_),
      includeCount_(includer.includeCount_),
      includeBytes_(includer.includeBytes_),
      poolStart_(includer.poolStart_) {}

CTCParse::~CTCParse() { delete tree_; }

void CTCParse::SetText(const char* data, size_t length) {
  text_ = data;
  size_ = length;
  pos_ = 0;
  line_ = 1;
  hasText_ = true;
}

bool CTCParse::ReadFile(const char* path) {
  bool tooLong = false;
  // With no limit tooLong stays false, but it must point somewhere because the failure path
  // dereferences it.
  return ReadFile(path, SIZE_MAX, &tooLong);
}

bool CTCParse::ReadFile(const char* path, size_t limit, bool* tooLong) {
  // A path longer than MAX_PATH_LENGTH fails without reading. tooLong is false then, so the
  // warning is printed.
  if (std::strlen(path) > MAX_PATH_LENGTH || !Parser_ReadWholeFile(path, &fileText_, limit, tooLong)) {
    if (!*tooLong) Console_Printf("WARNING [CTCParse] cannot open %s\n", path);
    return false;
  }
  // text_ points into fileText_, which must stay untouched while parsing.
  text_ = fileText_.data();
  size_ = fileText_.size();
  pos_ = 0;
  line_ = 1;
  hasText_ = true;
  return true;
}

CTCPARSE_KEYWORD* CTCParse::TakeTree() {
  CTCPARSE_KEYWORD* tree = tree_;
  tree_ = nullptr;
  return tree;
}

void CTCParse::Error(const char* format, ...) {
  char message[MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);

  Log_Printf("[CTCParse] ");
  Log_Printf("%s", message);
  Log_Printf(": in file '%s' in line %d\n", sourceName_.c_str(), line_);
  std::string& report = Parser_LastReport();
  report = message;
  while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
  // Trailing line breaks are trimmed first, so the location follows on the same line.
  report += ": in file '" + sourceName_ + "' in line " + std::to_string(line_);

  // The source line around the read position, cut to MESSAGE_SIZE - 1.
  size_t at = std::min(pos_, size_);
  // The cache holds only for forward moves. A position before the last scan restarts it from 0.
  if (at < reportScanPos_) reportScanPos_ = reportLineBegin_ = 0;
  size_t begin = at;
  while (begin > reportScanPos_ && text_[begin - 1] != '\r' && text_[begin - 1] != '\n') --begin;
  // The backward scan stopped at the last scan point without meeting a line break, so the line
  // starts where the last report found it. Example: in "abc def", a report at 3 scans back to 0. A
  // later one at 7 stops at 3 and takes 0.
  if (begin == reportScanPos_ && begin > 0 && text_[begin - 1] != '\r' && text_[begin - 1] != '\n') {
    begin = reportLineBegin_;
  }
  reportScanPos_ = at;
  reportLineBegin_ = begin;
  // At most MESSAGE_SIZE - 1 bytes are copied, leaving room for the terminator.
  size_t limit = std::min(size_, begin + (MESSAGE_SIZE - 1));
  size_t end = std::min(at, limit);
  while (end < limit && text_[end] != '\r' && text_[end] != '\n') ++end;
  char sourceLine[MESSAGE_SIZE];
  if (end > begin) std::memcpy(sourceLine, text_ + begin, end - begin);
  sourceLine[end - begin] = 0;
  Log_Printf("%s", sourceLine);
  Log_Printf("\n\n");
}
