// Script variables: named integers, floats, strings and four-float vectors
// that data files name instead of writing a literal (%name in a definition
// script, or a bound material parameter).
//
// Who may hold a variable's address: the code that registered it, until it
// destroys the variable; anyone else (a bound material parameter keeps a raw
// pointer and reads the value live) only while the variable stays
// registered. A variable made by a variable script is freed when the last
// reference of its script file is unloaded or when the manager is destroyed;
// pointers to it must be dropped before then.
#pragma once

#include <cstdint>

// Kinds.
enum { CVAR_INT = 1, CVAR_FLOAT = 2, CVAR_STRING = 3, CVAR_VECTOR = 4 };

// Flags.
enum : uint16_t {
  CVAR_PRIVATE = 1,   // never registered
  CVAR_SCRIPTED = 2,  // made by a variable script; only such may be overwritten by a script
};

// One loaded variable script; counted by its loads.
class CVarScriptFile {
 public:
  enum { PATH_SIZE = 260 };
  char path[PATH_SIZE];  // normalised
  uint32_t references = 1;
};

class CVar {
 public:
  enum { NAME_SIZE = 32, STRING_SIZE = 64 };

  CVar();
  // Unless PRIVATE, leaves the manager's list when it is listed there.
  ~CVar();
  CVar(const CVar&) = delete;
  CVar& operator=(const CVar&) = delete;

  // Fill a string (cut to 63 characters) or vector variable; the name is cut
  // to 31 characters and lower-cased. Unless PRIVATE, creates the manager
  // when needed and registers the variable (the result of RegisterVar);
  // PRIVATE gives true.
  bool InitString(const char* name, const char* value, uint16_t flags, CVarScriptFile* owner);
  bool InitVector(const char* name, const float value[4], uint16_t flags, CVarScriptFile* owner);

  // `text` as a stored name: ASCII lower case, cut to 31 characters (null is "").
  static void CopyName(char (&out)[NAME_SIZE], const char* text);
  // Sets type, name (cut and lower-cased), flags and owner; the value is left.
  void SetHeader(uint32_t kind, const char* name, uint16_t flags, CVarScriptFile* owner);
  // Copies a string value, cut to 63 characters.
  void SetString(const char* text);

  uint32_t type = 0;  // CVAR_INT .. CVAR_VECTOR
  char name[NAME_SIZE];
  uint16_t flags = 0;
  CVarScriptFile* owner = nullptr;  // the script file that made it; null for others
  union {
    int32_t i;
    float f;
    char s[STRING_SIZE];
    float v[4];
  } value;
};
