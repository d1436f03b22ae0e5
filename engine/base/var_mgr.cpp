/*
 * Keeps the process-wide variable registry: Create makes the one manager behind g_pVarMgr,
 * RegisterVar and UnregisterVar keep one vector per kind sorted by stored name, and Find
 * binary-searches it with a key made the same way as the stored names. The parser callbacks reach
 * the registry only through the global and fail while it is null. Destroy clears the global before
 * freeing anything, so variables torn down afterwards see no manager.
 */
#include "engine/base/var_mgr.h"

#include <algorithm>
#include <cstring>

#include "shared/log/log.h"

CVarMgr* g_pVarMgr = nullptr;

namespace {

// Comparator for std::lower_bound; every list must stay sorted by this same strcmp byte order, or
// searches miss names.
bool NameLess(const CVar* v, const char* name) { return std::strcmp(v->name, name) < 0; }

// Lower-cases `name` into `key`; false when it has more than 31 characters.
bool MakeKey(const char* name, char (&key)[CVar::NAME_SIZE]) {
  // The key buffer holds NAME_SIZE bytes including the terminator, so a name of NAME_SIZE
  // characters or more is refused before anything is copied.
  if (!name || std::strlen(name) >= CVar::NAME_SIZE) return false;
  CVar::CopyName(key, name);
  return true;
}

}  // namespace

CVarMgr::CVarMgr() { lastLoaded_[0] = 0; }

CVarMgr::~CVarMgr() = default;

void CVarMgr::Create() {
  if (!g_pVarMgr) g_pVarMgr = new CVarMgr();
}

void CVarMgr::Destroy() {
  CVarMgr* manager = g_pVarMgr;
  if (!manager) return;
  // Detached first: the variables' destructors then find no manager.
  g_pVarMgr = nullptr;
  // Only variables with an owner are deleted; the rest are just dropped from the lists.
  for (std::vector<CVar*>& list : manager->lists_) {
    for (CVar* v : list)
      if (v->owner) delete v;  // made by the script loader
    list.clear();
  }
  for (CVarScriptFile* file : manager->files_) delete file;
  manager->files_.clear();
  delete manager;
}

std::vector<CVar*>* CVarMgr::ListOf(uint32_t kind) {
  // Kinds CVAR_INT to CVAR_VECTOR map onto lists_[0..3]; any other kind gives null so callers can
  // log and stop.
  return (kind >= CVAR_INT && kind <= CVAR_VECTOR) ? &lists_[kind - 1] : nullptr;
}

bool CVarMgr::RegisterVar(CVar* v) {
  if (v->flags & CVAR_PRIVATE) {
    Log_Printf("CVarMgr::RegisterVar(): invalid param: cannot register PRIVATE variables!");
    return false;
  }
  std::vector<CVar*>* list = ListOf(v->type);
  if (!list) {
    Log_Printf("CVarMgr::RegisterVar(..): unknown variable type!\n");
    return false;
  }
  // A name already listed is not inserted again, yet the call still returns true, so the caller's
  // variable stays unlisted.
  auto at = std::lower_bound(list->begin(), list->end(), v->name, NameLess);
  if (at == list->end() || std::strcmp((*at)->name, v->name) != 0) list->insert(at, v);
  return true;
}

void CVarMgr::UnregisterVar(CVar* v) {
  std::vector<CVar*>* list = ListOf(v->type);
  if (!list) {
    Log_Printf("CVarMgr::UnregisterVar(..): unknown variable type!\n");
    return;
  }
  auto at = std::lower_bound(list->begin(), list->end(), v->name, NameLess);
  // Only v itself leaves: a namesake that was never listed removes nothing.
  if (at != list->end() && *at == v) list->erase(at);
}

CVar* CVarMgr::Find(uint32_t kind, const char* name) const {
  char key[CVar::NAME_SIZE];
  // The name is first copied into the stored key form, so it compares against names exactly as
  // RegisterVar stored them.
  if (kind < CVAR_INT || kind > CVAR_VECTOR || !MakeKey(name, key)) return nullptr;
  const std::vector<CVar*>& list = lists_[kind - 1];
  auto at = std::lower_bound(list.begin(), list.end(), key, NameLess);
  return (at != list.end() && std::strcmp((*at)->name, key) == 0) ? *at : nullptr;
}

CVar* CVarMgr::FindInt(const char* name) const { return Find(CVAR_INT, name); }
CVar* CVarMgr::FindFloat(const char* name) const { return Find(CVAR_FLOAT, name); }
CVar* CVarMgr::FindString(const char* name) const { return Find(CVAR_STRING, name); }
CVar* CVarMgr::FindVector(const char* name) const { return Find(CVAR_VECTOR, name); }

bool ParserVarInt(int* value, const char* name) {
  CVar* v = g_pVarMgr ? g_pVarMgr->FindInt(name) : nullptr;
  if (!v) return false;
  *value = v->value.i;
  return true;
}

bool ParserVarFloat(float* value, const char* name) {
  CVar* v = g_pVarMgr ? g_pVarMgr->FindFloat(name) : nullptr;
  if (!v) return false;
  *value = v->value.f;
  return true;
}

bool ParserVarString(char* buffer, size_t capacity, const char* name) {
  CVar* v = g_pVarMgr ? g_pVarMgr->FindString(name) : nullptr;
  if (!v || capacity == 0) return false;
  // The copy is cut to capacity - 1 bytes and still reports success; for example, a value "hello"
  // with capacity 4 gives "hel" plus the terminator.
  size_t length = std::min(std::strlen(v->value.s), capacity - 1);
  std::memcpy(buffer, v->value.s, length);
  buffer[length] = 0;
  return true;
}
