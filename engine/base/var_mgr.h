// The registry of script variables: one manager per process behind
// g_pVarMgr, four lists (one per kind) sorted by lower-cased name, and the
// variable scripts loaded into it. Single-threaded.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/var.h"

class CVarMgr {
 public:
  // Makes the instance when there is none.
  static void Create();
  // Destroys the instance: frees the variables the script loader made,
  // unlinks the others (their owners free them), and clears g_pVarMgr.
  static void Destroy();

  // Lists `v` in its kind's list unless the name is there already (both
  // true). PRIVATE or an unknown type: logged, false.
  bool RegisterVar(CVar* v);
  // Removes `v` from its kind's list when it is the listed variable.
  void UnregisterVar(CVar* v);

  // Case-insensitive look-up; a name over 31 characters or null finds nothing.
  CVar* FindInt(const char* name) const;
  CVar* FindFloat(const char* name) const;
  CVar* FindString(const char* name) const;
  CVar* FindVector(const char* name) const;

  // Loads the variables of a script (declarations of VarInt, VarFloat,
  // VarString and VarVector put in front). A path already loaded only gains
  // a reference.
  bool LoadScripted(const char* path);
  // Drops one reference of a loaded script (null: the last loaded path); the
  // last reference frees the variables the script made.
  bool UnloadScripted(const char* path);

  // The declaration text put in front of every variable script.
  static const char kDeclarations[];

 private:
  CVarMgr();
  ~CVarMgr();

  CVar* Find(uint32_t kind, const char* name) const;
  std::vector<CVar*>* ListOf(uint32_t kind);
  CVarScriptFile* FindFile(const char* path) const;
  // Frees the variables that `file` made and that are still listed.
  void FreeVariablesOf(const CVarScriptFile* file);

  std::vector<CVarScriptFile*> files_;  // sorted by path
  char lastLoaded_[CVarScriptFile::PATH_SIZE];
  std::vector<CVar*> lists_[4];  // CVAR_INT .. CVAR_VECTOR, sorted by name
};

extern CVarMgr* g_pVarMgr;

// Variable callbacks for the parser: the value of an existing variable of
// that kind; false without the variable or without a manager.
bool ParserVarInt(int* value, const char* name);
bool ParserVarFloat(float* value, const char* name);
bool ParserVarString(char* buffer, size_t capacity, const char* name);
