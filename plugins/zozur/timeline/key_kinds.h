// Film key kinds as the timeline shows them: display names and the display
// record of each kind 0..19 (colours, rectangle height, visible flag).
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace Zozur {

enum { KEY_KIND_RECORDS = 20 };

struct FilmKeyDisplayParams {
  std::string name;  // always the kind's display name, never read from a file
  COLORREF normalColor = 0x808080;
  COLORREF highlightColor = 0xC0C0C0;
  int rectHeight = 15;
  bool visible = true;
};

// "Camera keys" ... "FOV keys" for 0..19, "No keys" for 21, "" otherwise.
const char* KeyKindName(int kind);
// Colours, height and visible flag of the 20 records back to the defaults.
void ResetDisplayParams(FilmKeyDisplayParams* records);
// Each record's name from its kind.
void NameDisplayParams(FilmKeyDisplayParams* records);
// Kinds whose keys have in and out methods: 10, 11, 12, 14, 16-19.
bool KindHasMethods(int kind);

// Method of a key's in or out side.
enum EBezierMethod {
  BEZIER_SMOOTH = 0,
  BEZIER_LINEAR = 1,
  BEZIER_SLOWDOWN = 2,
  BEZIER_SPEEDUP = 3,
  BEZIER_USER = 4,
  BEZIER_INVERSE = 5,
};

}  // namespace Zozur
