// The 3DA model manager: one global instance, g_File3DAMgr. Models are
// shared by normalised name and object id with reference counts; the
// renderer's default model stands in for any model that cannot be loaded.
#pragma once

#include <cstdint>
#include <vector>

class CFile3DA;

class CFile3DAMgr {
 public:
  CFile3DAMgr() = default;
  CFile3DAMgr(const CFile3DAMgr&) = delete;
  CFile3DAMgr& operator=(const CFile3DAMgr&) = delete;

  // A model with one more reference: a loaded one of the same name and id
  // (the id counts only in mode 2 or for lightmapped models, which are always
  // built anew), a new one, or, when it cannot be loaded, the default model
  // (null when there is none). CEngineException from building passes on,
  // with nothing of the new model left behind.
  CFile3DA* LoadFile(const char* name, int mode, int objectId, int ignored, int surfaceArg);
  // Drops one reference; the last frees the model. Null is ignored.
  void ReleaseFile(CFile3DA* model);
  // Replaces the default model; false (no default) when it cannot be loaded.
  bool SetDefaultModel(const char* name);
  // Frees every model, logging those still referenced.
  void Shutdown();

  CFile3DA* DefaultModel() const { return m_pDefault; }
  // The shared list, by name (case ignored), then id.
  const std::vector<CFile3DA*>& Models() const { return m_Models; }
  // Models alive outside the list: a lightmapped model whose key was taken,
  // a replaced default that others still hold.
  const std::vector<CFile3DA*>& Unlisted() const { return m_Unlisted; }

 private:
  // Position of (name, id) in the list: the entry or where it would go.
  std::vector<CFile3DA*>::iterator Find(const char* name, int objectId);
  // The listed model of (name, id), or null.
  CFile3DA* Lookup(const char* name, int objectId);
  CFile3DA* Default();
  void Free(CFile3DA* model);

  CFile3DA* m_pDefault = nullptr;
  std::vector<CFile3DA*> m_Models;
  std::vector<CFile3DA*> m_Unlisted;
};

extern CFile3DAMgr g_File3DAMgr;
