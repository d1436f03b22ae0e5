#include "shared/plugin/pooled_list.h"

#include <cstdlib>

namespace {

constexpr int kBlockCells = 100;

CPooledListPool* g_modulePool = nullptr;
int g_poolsFreed = 0;

}  // namespace

// Cells come from chained blocks of 100; returned cells wait on a free list.
class CPooledListPool {
 public:
  explicit CPooledListPool(CPooledListPool** slot) : m_slot(slot) {}

  CPooledListCell* Take() {
    if (!m_free) AddBlock();
    CPooledListCell* cell = m_free;
    m_free = cell->next;
    cell->pool = this;
    cell->next = cell->prev = nullptr;
    cell->value = nullptr;
    ++m_inUse;
    return cell;
  }

  // Returns a cell; the pool may free itself afterwards.
  void Give(CPooledListCell* cell) {
    cell->value = nullptr;
    cell->prev = nullptr;
    cell->next = m_free;
    m_free = cell;
    if (--m_inUse == 0) TrimToFirstBlock();
    FreeIfUnused();
  }

  void AddList() { ++m_lists; }
  void DropList() {
    --m_lists;
    FreeIfUnused();
  }

 private:
  struct Block {
    Block* next;
    CPooledListCell cells[kBlockCells];
  };

  ~CPooledListPool() {
    while (m_blocks) {
      Block* next = m_blocks->next;
      std::free(m_blocks);
      m_blocks = next;
    }
  }

  void AddBlock() {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!block) std::abort();
    block->next = nullptr;
    // Chained at the end, so the first block stays first.
    Block** end = &m_blocks;
    while (*end) end = &(*end)->next;
    *end = block;
    for (CPooledListCell& cell : block->cells) {
      cell.pool = this;
      cell.prev = nullptr;
      cell.value = nullptr;
      cell.next = m_free;
      m_free = &cell;
    }
  }

  // With no cell in use, every block but the first goes.
  void TrimToFirstBlock() {
    if (!m_blocks) return;
    Block* rest = m_blocks->next;
    m_blocks->next = nullptr;
    while (rest) {
      Block* next = rest->next;
      std::free(rest);
      rest = next;
    }
    m_free = nullptr;
    for (CPooledListCell& cell : m_blocks->cells) {
      cell.next = m_free;
      m_free = &cell;
    }
  }

  void FreeIfUnused() {
    if (m_lists > 0 || m_inUse > 0) return;
    if (*m_slot == this) *m_slot = nullptr;
    ++g_poolsFreed;
    delete this;
  }

  CPooledListPool** m_slot;  // the owning module's pointer to its pool
  Block* m_blocks = nullptr;
  CPooledListCell* m_free = nullptr;
  int m_inUse = 0;
  int m_lists = 0;
};

CPooledList::CPooledList() {
  if (!g_modulePool) g_modulePool = new CPooledListPool(&g_modulePool);
  m_pool = g_modulePool;
  m_pool->AddList();
}

CPooledList::~CPooledList() {
  RemoveAll();
  m_pool->DropList();
}

void CPooledList::AddTail(void* value) {
  CPooledListCell* cell = m_pool->Take();
  cell->value = value;
  cell->prev = m_tail;
  if (m_tail)
    m_tail->next = cell;
  else
    m_head = cell;
  m_tail = cell;
  ++m_count;
}

void CPooledList::RemoveAll() {
  // From the tail on, each cell back to its own pool.
  while (m_tail) {
    CPooledListCell* cell = m_tail;
    m_tail = cell->prev;
    cell->pool->Give(cell);
  }
  m_head = nullptr;
  m_count = 0;
}

const CPooledListPool* PooledList_ModulePool() { return g_modulePool; }

int PooledList_PoolsFreed() { return g_poolsFreed; }
