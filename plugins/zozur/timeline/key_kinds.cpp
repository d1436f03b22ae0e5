#include "plugins/zozur/timeline/key_kinds.h"

#include "platform/host/film.h"

namespace Zozur {

namespace {

const char* const kKindNames[KEY_KIND_RECORDS] = {
    "Camera keys",     "Animation keys",     "FX sequence keys", "FX particle keys",
    "FX trace keys",   "FX rain keys",       "FX blind keys",    "FX flare keys",
    "Speech keys",     "Sound keys",         "Position keys",    "Rotation keys",
    "Scale keys",      "Java method keys",   "Color keys",       "Flags keys",
    "Camera position keys", "Target position keys", "Roll keys", "FOV keys",
};

}  // namespace

const char* KeyKindName(int kind) {
  if (kind >= 0 && kind < KEY_KIND_RECORDS) return kKindNames[kind];
  if (kind == FILMKEY_NONE) return "No keys";
  return "";
}

void ResetDisplayParams(FilmKeyDisplayParams* records) {
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) {
    const std::string name = records[kind].name;
    records[kind] = FilmKeyDisplayParams();
    records[kind].name = name;
  }
}

bool KindHasMethods(int kind) {
  switch (kind) {
    case FILMKEY_POSITION:
    case FILMKEY_ROTATION:
    case FILMKEY_SCALE:
    case FILMKEY_COLOR:
    case FILMKEY_CAMERA_POSITION:
    case FILMKEY_TARGET_POSITION:
    case FILMKEY_ROLL:
    case FILMKEY_FOV:
      return true;
    default:
      return false;
  }
}

void NameDisplayParams(FilmKeyDisplayParams* records) {
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) records[kind].name = kKindNames[kind];
}

}  // namespace Zozur
