/*
 * Hands out CSurface objects from blocks of nodes through an intrusive free list and takes them
 * back. Take threads a new block onto the list when it runs dry. A live node's link points to
 * itself, which is how ForEachLive tells live nodes from free ones. When Give drops the live count
 * to zero, every block but the newest is deleted and the free list is rebuilt from that block
 * alone.
 */
#include "engine/renderer/surface_pool.h"

#include <type_traits>

CSurfacePool g_SurfacePool;

void CSurfacePool::Thread(Block* block) {
  // Nodes are pushed in reverse order, so nodes[0] is the first one Take hands out.
  for (int i = BLOCK_NODES - 1; i >= 0; --i) {
    block->nodes[i].link = m_pFree;
    m_pFree = &block->nodes[i];
  }
}

CSurface* CSurfacePool::Take() {
  if (!m_pFree) {
    Block* block = new Block;
    block->older = m_pNewest;
    if (m_pNewest) m_pNewest->newer = block;
    m_pNewest = block;
    Thread(block);
  }
  Node* node = m_pFree;
  m_pFree = node->link;
  node->link = node;
  node->surface = CSurface();
  ++m_iLive;
  return &node->surface;
}

void CSurfacePool::Give(CSurface* surface) {
  static_assert(std::is_standard_layout<Node>::value, "the surface is the node's first member");
  Node* node = reinterpret_cast<Node*>(surface);
  node->link = m_pFree;
  m_pFree = node;
  if (--m_iLive > 0) return;
  m_iLive = 0;
  while (m_pNewest->older) {
    Block* old = m_pNewest->older;
    m_pNewest->older = old->older;
    delete old;
  }
  m_pFree = nullptr;
  Thread(m_pNewest);
}

void CSurfacePool::ForEachLive(const std::function<void(CSurface*)>& visit) {
  for (Block* block = m_pNewest; block; block = block->older)
    for (Node& node : block->nodes)
      if (node.link == &node) visit(&node.surface);
}

int CSurfacePool::Blocks() const {
  int n = 0;
  for (Block* block = m_pNewest; block; block = block->older) ++n;
  return n;
}

CSurfacePool::~CSurfacePool() {
  while (m_pNewest) {
    Block* old = m_pNewest->older;
    delete m_pNewest;
    m_pNewest = old;
  }
}
