// Variable scripts: VarInt, VarFloat, VarString and VarVector calls loaded
// into the manager and unloaded again, counted per file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/parser_params.h"
#include "engine/base/var_mgr.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"

// The parser reads these declarations before each script; each names a call and its parameter
// types in the order VarCall reads them: the name first, then one value or four vector floats.
const char CVarMgr::kDeclarations[] =
    "!VarInt(s, i) \r\n!VarFloat(s, f) \r\n!VarString(s, s) \r\n!VarVector(s, f, f, f, f) \r\n";

namespace {

using Tree = std::unique_ptr<CTCPARSE_KEYWORD>;

// Normalises `path` (null is "") into `out`; false when the result does not
// fit a file record's 260-character buffer.
bool NormalizePath(const char* path, char (&out)[CVarScriptFile::PATH_SIZE]) {
  if (!path) path = "";
  std::vector<char> buffer(std::strlen(path) + 1);
  FS_path_normalize(buffer.data(), path);
  // The length is checked after normalising, so the limit applies to the form stored in the file
  // record.
  if (std::strlen(buffer.data()) >= CVarScriptFile::PATH_SIZE) return false;
  std::strcpy(out, buffer.data());
  return true;
}

// One call of a variable script: the kind its keyword declares (0 for any
// other keyword), the variable's name as stored (lower case, at most 31
// characters) and its values, missing or mistyped ones as 0, 0.0, "".
struct VarCall {
  uint32_t kind = 0;
  char name[CVar::NAME_SIZE] = {};
  const CTCPARSE_KEYWORD* node = nullptr;

  // An unknown keyword keeps kind 0 but still copies parameter 0 as a name; callers skip kind 0.
  explicit VarCall(const CTCPARSE_KEYWORD* n) : node(n) {
    if (n->IsNamed("VarInt")) {
      kind = CVAR_INT;
    } else if (n->IsNamed("VarFloat")) {
      kind = CVAR_FLOAT;
    } else if (n->IsNamed("VarString")) {
      kind = CVAR_STRING;
    } else if (n->IsNamed("VarVector")) {
      kind = CVAR_VECTOR;
    }
    CVar::CopyName(name, Parser_GetStringParam(n, 0));
  }

  int Int() const { return Parser_GetIntParam(node, 1); }
  float Float(int i) const { return Parser_GetFloatParam(node, i); }
  const char* String() const { return Parser_GetStringParam(node, 1); }

  // Writes the call's value into `v`.
  void Store(CVar* v) const {
    switch (kind) {
      case CVAR_INT:
        v->value.i = Int();
        break;
      case CVAR_FLOAT:
        v->value.f = Float(1);
        break;
      case CVAR_STRING:
        v->SetString(String());
        break;
      case CVAR_VECTOR:
        // A vector takes parameters 1 to 4.
        for (int k = 0; k < 4; ++k) v->value.v[k] = Float(1 + k);
        break;
    }
  }
};

const char* KindName(uint32_t kind) {
  switch (kind) {
    case CVAR_INT:
      return "int";
    case CVAR_FLOAT:
      return "float";
    case CVAR_STRING:
      return "string";
    default:
      return "vector";
  }
}

// Both FindFile and the insertion in LoadScripted search with this comparator, so files_ stays in
// strcmp order of path.
bool FileLess(const CVarScriptFile* file, const char* path) { return std::strcmp(file->path, path) < 0; }

}  // namespace

CVarScriptFile* CVarMgr::FindFile(const char* path) const {
  auto at = std::lower_bound(files_.begin(), files_.end(), path, FileLess);
  return (at != files_.end() && std::strcmp((*at)->path, path) == 0) ? *at : nullptr;
}

bool CVarMgr::LoadScripted(const char* path) {
  char normalized[CVarScriptFile::PATH_SIZE];
  // A failed load clears lastLoaded_, so a later UnloadScripted(null) cannot pick an earlier
  // script.
  if (!NormalizePath(path, normalized)) {
    lastLoaded_[0] = 0;
    Log_Printf("CVarMgr::LoadScripted(..): unable to parse file: %s\n", path ? path : "");
    return false;
  }
  // A path already loaded only gains a count; the file is not read again, so its new variables or
  // values appear only after every reference has been dropped.
  if (CVarScriptFile* loaded = FindFile(normalized)) {
    ++loaded->references;
    return true;
  }
  Tree tree(Parser_GetTreeFromTextFileDef(normalized, kDeclarations));
  if (!tree) {
    lastLoaded_[0] = 0;
    Log_Printf("CVarMgr::LoadScripted(..): unable to parse file: %s\n", normalized);
    return false;
  }

  auto* file = new CVarScriptFile();
  std::strcpy(file->path, normalized);
  // The record is listed before any variable is made, so each new variable can name it as owner.
  files_.insert(std::lower_bound(files_.begin(), files_.end(), file->path, FileLess), file);
  // lastLoaded_ fits the normalised path, since NormalizePath has already checked its length.
  std::strcpy(lastLoaded_, normalized);

  bool overwritten = false;
  for (const CTCPARSE_KEYWORD* node = tree.get(); node; node = node->next) {
    VarCall call(node);
    if (!call.kind) continue;
    // A same-kind, same-name variable is overwritten only when it is CVAR_SCRIPTED, and it keeps
    // its first owner; any other variable is logged and left unchanged.
    if (CVar* existing = Find(call.kind, call.name)) {
      if (existing->flags & CVAR_SCRIPTED) {
        call.Store(existing);
        overwritten = true;
      } else {
        Log_Printf("CVarMgr::LoadScripted(..): Unable to overwrite %s variable: %s\n", KindName(call.kind),
                   call.name);
      }
      continue;
    }
    // The file record is handed to SetHeader; UnloadScripted and FreeVariablesOf later find this
    // variable by owner == file.
    auto* v = new CVar();
    v->SetHeader(call.kind, call.name, CVAR_SCRIPTED, file);
    call.Store(v);
    // Find has just missed this kind and name, so the variable goes into the list.
    RegisterVar(v);
  }
  tree.reset();
  Log_Printf("VarScripted loaded: %s!\n", normalized);
  if (overwritten) Log_Printf("Some variables were overwritten.\n");
  return true;
}

bool CVarMgr::UnloadScripted(const char* path) {
  char normalized[CVarScriptFile::PATH_SIZE];
  // A null path means the last script that loaded successfully; after a failed load this is empty
  // and no file matches.
  const char* given = path ? path : lastLoaded_;
  CVarScriptFile* file = NormalizePath(given, normalized) ? FindFile(normalized) : nullptr;
  if (!file) {
    Log_Printf("CVarMgr::UnloadScripted(..): unable to unload script: '%s' not on list!\n", given);
    return false;
  }
  // The script is parsed again to learn which variables it names; if the file can no longer be
  // parsed, the script stays loaded and its count is unchanged.
  Tree tree(Parser_GetTreeFromTextFileDef(normalized, kDeclarations));
  if (!tree) {
    Log_Printf("CVarMgr::UnloadScripted(..): unable to parse file: %s\n", normalized);
    return false;
  }

  // Every variable the script names (but vectors) must still exist.
  for (const CTCPARSE_KEYWORD* node = tree.get(); node; node = node->next) {
    VarCall call(node);
    // Vectors and unknown keywords are left out of the existence check.
    if (!call.kind || call.kind == CVAR_VECTOR || Find(call.kind, call.name)) continue;
    Log_Printf("CVarMgr::UnloadScripted(..): unable to unregister %s variable: %s, not found!\n",
               KindName(call.kind), call.name);
    // Any missing variable aborts before the reference count changes.
    tree.reset();
    Log_Printf("CVarMgr::UnloadScripted(..): unable to unload script file: %s\n", normalized);
    return false;
  }

  // Only the last reference removes anything; for example, after two loads the first unload takes
  // the count from 2 to 1 and returns true.
  if (--file->references > 0) return true;

  // FindFile returned this record, so std::find locates it in files_.
  files_.erase(std::find(files_.begin(), files_.end(), file));
  for (const CTCPARSE_KEYWORD* node = tree.get(); node; node = node->next) {
    VarCall call(node);
    if (!call.kind) continue;
    CVar* v = Find(call.kind, call.name);
    // A variable of that name owned by another file, or made elsewhere, stays listed.
    if (v && v->owner == file) {
      UnregisterVar(v);
      delete v;
    }
  }
  // Variables the file made under names it no longer holds go too: none
  // may keep pointing at the freed record.
  FreeVariablesOf(file);
  tree.reset();
  Log_Printf("VarScripted unloaded: %s!\n", normalized);
  // The record is freed last, once no listed variable points at it.
  delete file;
  return true;
}

void CVarMgr::FreeVariablesOf(const CVarScriptFile* file) {
  for (std::vector<CVar*>& list : lists_) {
    // Pointers are collected first because UnregisterVar erases from the very list being scanned.
    std::vector<CVar*> owned;
    for (CVar* v : list)
      if (v->owner == file) owned.push_back(v);
    for (CVar* v : owned) {
      UnregisterVar(v);
      delete v;
    }
  }
}
