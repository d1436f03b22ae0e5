// Post-process buffers: the one CPPManager behind g_pPPManager, made with the
// device and deleted at shutdown. The buffer side comes with the
// post-process code; until then there are no effects and no buffers.
#pragma once

class CPPManager {
 public:
  // After a device reset: the buffers' render targets. True.
  bool CreateBuffers();
  // Before a device reset.
  void ReleaseBuffers();
  // At shutdown, before deletion: deletes every effect.
  void Reset();
};

extern CPPManager* g_pPPManager;
