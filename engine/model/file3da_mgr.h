// The 3DA model manager: one global instance, g_File3DAMgr. The renderer's
// entry points exist; reading 3DA files comes with the model code, and until
// then no model loads.
#pragma once

class CFile3DA;

class CFile3DAMgr {
 public:
  // A model with one more reference, the default model, or null. Until 3DA
  // files are read: null.
  CFile3DA* LoadFile(const char* name, int mode, int objectId, int ignored, int surfaceArg);
  // Drops one reference; null is ignored.
  void ReleaseFile(CFile3DA* model);
  // Replaces the default model; false when it cannot be loaded (always,
  // until 3DA files are read).
  bool SetDefaultModel(const char* name);
  // Frees every model.
  void Shutdown();
};

extern CFile3DAMgr g_File3DAMgr;
