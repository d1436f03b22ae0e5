// Script variables: named integers, floats, strings and four-float vectors
// that data files name instead of writing a literal (%name in a definition
// script, or a bound material parameter).
//
// Who may hold a variable's address: the code that registered it, until it
// destroys the variable; anyone else only while the variable stays
// registered. A variable made by a variable script is freed when the last
// reference of its script file is unloaded or when the manager is destroyed;
// pointers to it must be dropped before then. The one exception is
// CVarBinding (a bound material parameter): the variable lists its bindings
// and, when it dies, hands each its last value and unbinds it, so a binding
// never reads a freed variable.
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

class CVar;

// A 32-bit number (integer or float, the reader decides) that may be bound to
// a live variable. Unbound it keeps its own word; bound it reads and writes the
// variable's value word. When the variable dies it copies its value word into
// every binding and unbinds it: the binding keeps its last value. A copy of a
// bound binding is bound to the same variable. Single-threaded.
class CVarBinding {
 public:
  CVarBinding() = default;
  CVarBinding(const CVarBinding& other);
  CVarBinding& operator=(const CVarBinding& other);
  ~CVarBinding() {
    if (var_) Unlink();
  }

  // Binds to `v` (null unbinds), leaving any earlier variable.
  void Bind(CVar* v);
  // Leaves the variable, keeping its current value as the own word.
  void Unbind();
  CVar* Var() const { return var_; }

  int32_t GetInt() const;
  float GetFloat() const;
  // Writes the variable's value word when bound, else the own word.
  void SetInt(int32_t v);
  void SetFloat(float v);

 private:
  friend class CVar;
  void Link(CVar* v);
  void Unlink();

  CVar* var_ = nullptr;
  CVarBinding* prev_ = nullptr;  // the variable's list of bindings
  CVarBinding* next_ = nullptr;
  union {
    int32_t i;
    float f;
  } word_ = {0};
};

class CVar {
 public:
  enum { NAME_SIZE = 32, STRING_SIZE = 64 };

  CVar();
  // Unless PRIVATE, leaves the manager's list when it is listed there; every
  // binding to it keeps the last value and becomes unbound.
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

 private:
  friend class CVarBinding;
  CVarBinding* bindings_ = nullptr;  // first binding to this variable
};
