/*
 * Keeps loaded models in m_Models, sorted by case-insensitive name and then object id, and
 * searched by binary search through Find and Lookup. LoadFile normalises the name, then returns
 * either a listed model with one more reference or a newly built one. For a new model it records
 * how much the renderer's byte totals grew during the build, and on failure it hands out the
 * default model. ReleaseFile frees a model when its count reaches zero and removes only that
 * model's own entry. m_Unlisted keeps models alive that have no list entry, and Shutdown frees
 * every model still left.
 */
#include "engine/model/file3da_mgr.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/model/file3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/vertex_banks.h"
#include "platform/crt/crt.h"
#include "shared/log/log.h"

CFile3DAMgr g_File3DAMgr;

namespace {

// Ordering used by lower_bound: name first with case ignored, then object id. Insertion goes
// through Find with the same order, so the list stays sorted.
bool KeyLess(const CFile3DA* model, const char* name, int objectId) {
  const int order = _stricmp(model->m_Name.c_str(), name);
  return order < 0 || (order == 0 && model->m_iObjectId < objectId);
}

bool SameName(const CFile3DA* model, const char* name) { return _stricmp(model->m_Name.c_str(), name) == 0; }

struct ByteTotals {
  int64_t vertex, index, system;
  static ByteTotals Now() {
    // Vertex bytes also include the vertex bank manager's total; the three sums are compared
    // before and after a build.
    return {g_iVertexBufferBytes + g_VBManager.GetSummarySize(), g_IBManager.GetSummarySize(), g_iSystemCopyBytes};
  }
};

}  // namespace

std::vector<CFile3DA*>::iterator CFile3DAMgr::Find(const char* name, int objectId) {
  // Example: with entries ("a",-1), ("a",3) and ("b",-1), Find("a",0) points at ("a",3), and
  // Find("a",INT32_MIN) points at the first "a".
  return std::lower_bound(m_Models.begin(), m_Models.end(), name,
                          [objectId](const CFile3DA* m, const char* n) { return KeyLess(m, n, objectId); });
}

CFile3DA* CFile3DAMgr::Lookup(const char* name, int objectId) {
  auto at = Find(name, objectId);
  // Name and id must both match, because lower_bound alone returns only the insertion point.
  return at != m_Models.end() && SameName(*at, name) && (*at)->m_iObjectId == objectId ? *at : nullptr;
}

CFile3DA* CFile3DAMgr::Default() {
  // Each hand-out counts as a reference and is dropped through ReleaseFile like any other model;
  // the result is null when no default is set.
  if (m_pDefault) ++m_pDefault->m_iRefCount;
  return m_pDefault;
}

void CFile3DAMgr::Free(CFile3DA* model) {
  // Taking the model out of m_Unlisted keeps Shutdown from seeing a freed pointer.
  m_Unlisted.erase(std::remove(m_Unlisted.begin(), m_Unlisted.end(), model), m_Unlisted.end());
  model->Release();
  delete model;
}

CFile3DA* CFile3DAMgr::LoadFile(const char* name, int mode, int objectId, int, int surfaceArg) {
  if (!name || !*name) {
    Log_Printf("ERROR [CFile3DAMgr::LoadFile] no mesh name, objectid: %i\n", objectId);
    return Default();
  }
  std::string normalized;
  // The limit is checked on the normalised form, the same form Initialize receives.
  if (NormalizeModelPath(&normalized, name) >= k3DANameSize) {
    Log_Printf("ERROR [CFile3DA::Initialize] Cannot open %s\n", normalized.c_str());
    return Default();
  }

  const CFile3DA* source = nullptr;
  char lightmapName[k3DANameSize];
  // A lightmap file for this object means a new model every time. INT32_MIN finds the first listed
  // entry of the name, whatever its id, and Initialize may share that entry's collision data.
  if (g_LightmapMgr.GetLightmapFileName(lightmapName, sizeof lightmapName, normalized.c_str(), objectId)) {
    // Lightmaps differ per object: always a new model, sharing collision data.
    auto at = Find(normalized.c_str(), INT32_MIN);
    if (at != m_Models.end() && SameName(*at, normalized.c_str())) source = *at;
  } else {
    // Without lightmaps the id is part of the key only in mode 2; in every other mode all objects
    // share id -1.
    if (mode != 2) objectId = -1;
    if (CFile3DA* loaded = Lookup(normalized.c_str(), objectId)) {
      ++loaded->m_iRefCount;
      return loaded;
    }
  }

  const ByteTotals before = ByteTotals::Now();
  std::unique_ptr<CFile3DA> model(new CFile3DA());
  // On false the unique_ptr frees the partly built model, and the same happens when Initialize
  // throws.
  if (!model->Initialize(normalized.c_str(), mode, objectId, source, surfaceArg)) return Default();
  const ByteTotals after = ByteTotals::Now();
  model->m_iVertexBytes = after.vertex - before.vertex;
  model->m_iIndexBytes = after.index - before.index;
  model->m_iSystemBytes = after.system - before.system;
  model->m_iRefCount = 1;

  CFile3DA* made = model.release();
  // A lightmapped model can repeat a listed key, and the list holds one entry per key, so the new
  // model goes to m_Unlisted, where Free and Shutdown still find it.
  if (Lookup(made->m_Name.c_str(), made->m_iObjectId))
    m_Unlisted.push_back(made);  // the key is taken: the list stays as it is
  else
    m_Models.insert(Find(made->m_Name.c_str(), made->m_iObjectId), made);
  return made;
}

void CFile3DAMgr::ReleaseFile(CFile3DA* model) {
  if (!model || --model->m_iRefCount > 0) return;
  // The current default has no list entry, so clearing the pointer is enough. A replaced default
  // has m_bDefault set and sits in m_Unlisted, which Free clears.
  if (model == m_pDefault) {
    m_pDefault = nullptr;
  } else if (!model->m_bDefault) {
    // Only this very model's entry goes.
    if (Lookup(model->m_Name.c_str(), model->m_iObjectId) == model)
      m_Models.erase(Find(model->m_Name.c_str(), model->m_iObjectId));
    else
      Log_Printf("Mega Error!\n");
  }
  Free(model);
}

bool CFile3DAMgr::SetDefaultModel(const char* name) {
  if (CFile3DA* old = m_pDefault) {
    m_pDefault = nullptr;
    // The manager's own reference is dropped here; a default that is still held elsewhere is
    // parked in m_Unlisted until its last release.
    if (--old->m_iRefCount > 0)
      m_Unlisted.push_back(old);  // others still hold it
    else
      Free(old);
  }
  std::unique_ptr<CFile3DA> model(new CFile3DA());
  // On failure the old default is already gone, so m_pDefault stays null and LoadFile failures
  // then return null.
  if (!model->Initialize(name, 0, 0, nullptr, 0)) return false;
  // Replaces the name as given with its normalised form. The default is never inserted into
  // m_Models.
  NormalizeModelPath(&model->m_Name, name);
  model->m_iRefCount = 1;
  model->m_bDefault = true;
  m_pDefault = model.release();
  return true;
}

void CFile3DAMgr::Shutdown() {
  if (m_pDefault) {
    Free(m_pDefault);
    m_pDefault = nullptr;
  }
  // Listed and unlisted models are freed whatever their counts, each after a log line.
  std::vector<CFile3DA*> left;
  left.swap(m_Models);
  left.insert(left.end(), m_Unlisted.begin(), m_Unlisted.end());
  m_Unlisted.clear();
  for (CFile3DA* model : left) {
    Log_Printf("CFile3DAMgr::Shutdown(): File %s referenced (rc: %d)\n", model->m_Name.c_str(), model->m_iRefCount);
    model->Release();
    delete model;
  }
}
