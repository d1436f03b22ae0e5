#include "plugins/zozur/timeline/key_params_file.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace Zozur {

namespace {

// Reads a text file a byte at a time with one byte of look-ahead. A line
// ends at a line feed or at a byte 0xFF; the end of the file reads as 0xFF.
class LineReader {
 public:
  explicit LineReader(FILE* file) : m_file(file) {}

  void SkipLine() {
    for (;;) {
      const int c = Next();
      if (c == '\n' || c == 0xFF) return;
    }
  }

  // The line against `pattern`: a blank matches any run of white space
  // (also none), "%d" an optional sign and digits within the int range,
  // every other character itself. False at the first mismatch.
  bool Match(const char* pattern, int* numbers, int count) {
    int found = 0;
    for (const char* p = pattern; *p;) {
      if (IsSpace(static_cast<unsigned char>(*p))) {
        while (IsSpace(static_cast<unsigned char>(*p))) ++p;
        SkipSpace();
      } else if (p[0] == '%' && p[1] == 'd') {
        p += 2;
        if (found == count || !ReadNumber(&numbers[found])) return false;
        ++found;
      } else {
        if (Peek() != static_cast<unsigned char>(*p)) return false;
        Next();
        ++p;
      }
    }
    return found == count;
  }

 private:
  static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  int Peek() {
    if (!m_peeked) {
      const int c = std::fgetc(m_file);
      m_next = c == EOF ? 0xFF : c;
      m_peeked = true;
    }
    return m_next;
  }
  int Next() {
    const int c = Peek();
    m_peeked = false;
    return c;
  }
  void SkipSpace() {
    while (IsSpace(Peek())) Next();
  }
  bool ReadNumber(int* out) {
    SkipSpace();
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') negative = Next() == '-';
    if (Peek() < '0' || Peek() > '9') return false;
    int64_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + (Next() - '0');
      if (value > static_cast<int64_t>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    *out = static_cast<int>(value);
    return true;
  }

  FILE* m_file;
  int m_next = 0;
  bool m_peeked = false;
};

COLORREF ColorOf(const int rgb[3]) {
  return (static_cast<COLORREF>(rgb[0]) & 0xFF) | (static_cast<COLORREF>(rgb[1]) & 0xFF) << 8 |
         (static_cast<COLORREF>(rgb[2]) & 0xFF) << 16;
}

bool ReadRecord(LineReader& in, FilmKeyDisplayParams* record) {
  in.SkipLine();  // the name
  int number = 0;
  if (!in.Match("Visible : %d\n", &number, 1)) return false;
  record->visible = number == 1;
  if (!in.Match("Rect height : %d\n", &number, 1)) return false;
  record->rectHeight = number;
  int rgb[3];
  if (!in.Match("Normal color (r,g,b) : %d,%d,%d\n", rgb, 3)) return false;
  record->normalColor = ColorOf(rgb);
  if (!in.Match("Highlight color (r,g,b) : %d,%d,%d\n", rgb, 3)) return false;
  record->highlightColor = ColorOf(rgb);
  in.SkipLine();  // the stars
  return true;
}

int Red(COLORREF c) { return static_cast<int>(c & 0xFF); }
int Green(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace

bool WriteKeyParamsFile(const char* path, const FilmKeyDisplayParams* records) {
  if (!path || !*path || !records) return false;
  FILE* file = std::fopen(path, "wt");
  if (!file) return false;
  std::fputs("Tavisk film key params file\n***************\n", file);
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) {
    const FilmKeyDisplayParams& r = records[kind];
    std::fprintf(file, "** Name : %s\n", KeyKindName(kind));
    std::fprintf(file, "Visible : %d\n", r.visible ? 1 : 0);
    std::fprintf(file, "Rect height : %d\n", r.rectHeight);
    std::fprintf(file, "Normal color (r,g,b) : %d,%d,%d\n", Red(r.normalColor), Green(r.normalColor),
                 Blue(r.normalColor));
    std::fprintf(file, "Highlight color (r,g,b) : %d,%d,%d\n", Red(r.highlightColor), Green(r.highlightColor),
                 Blue(r.highlightColor));
    std::fputs("********************\n", file);
  }
  const bool written = !std::ferror(file);
  // A failed write or flush leaves the old file in place.
  return std::fclose(file) == 0 && written;
}

bool ReadKeyParamsFile(const char* path, FilmKeyDisplayParams* records) {
  if (!path || !*path || !records) return false;
  FILE* file = std::fopen(path, "rt");
  if (!file) return false;
  LineReader in(file);
  in.SkipLine();
  in.SkipLine();
  bool ok = true;
  for (int kind = 0; kind < KEY_KIND_RECORDS && ok; ++kind) ok = ReadRecord(in, &records[kind]);
  std::fclose(file);
  return ok;
}

}  // namespace Zozur
