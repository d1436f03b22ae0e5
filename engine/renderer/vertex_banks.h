// The vertex and index bank managers (g_VBManager, g_IBManager). The summary
// sizes the renderer reports at shutdown exist; the banks come with the bank
// code, and until then the sizes are 0.
#pragma once

class CVBManager {
 public:
  int GetSummarySize() const { return 0; }
};

class CIBManager {
 public:
  int GetSummarySize() const { return 0; }
};

extern CVBManager g_VBManager;
extern CIBManager g_IBManager;
