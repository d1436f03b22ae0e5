// Surfaces come from blocks of 5000 nodes with a free list; when the last
// live surface goes, every block but the newest is freed.
#pragma once

#include <functional>

#include "engine/renderer/surface.h"

class CSurfacePool {
 public:
  enum { BLOCK_NODES = 5000 };

  CSurfacePool() = default;
  CSurfacePool(const CSurfacePool&) = delete;
  CSurfacePool& operator=(const CSurfacePool&) = delete;
  ~CSurfacePool();

  // A fresh surface; a new block when the free list is empty (std::bad_alloc
  // when that fails).
  CSurface* Take();
  // Returns a surface Take gave.
  void Give(CSurface* surface);
  // Visits every live surface.
  void ForEachLive(const std::function<void(CSurface*)>& visit);

  int Live() const { return m_iLive; }
  int Blocks() const;

 private:
  struct Node {
    CSurface surface;
    Node* link = nullptr;  // next free node, or the node itself when live
  };
  struct Block {
    Node nodes[BLOCK_NODES];
    Block* older = nullptr;
    Block* newer = nullptr;
  };
  void Thread(Block* block);

  Block* m_pNewest = nullptr;
  Node* m_pFree = nullptr;
  int m_iLive = 0;
};

extern CSurfacePool g_SurfacePool;
