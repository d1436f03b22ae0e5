// The editor's pooled list of object values, shared by host and plug-ins.
// Every module carries its own copy of this code and its own cell pool; a
// list keeps the pool of the module that built it, so cells added by another
// module's code still come from, and go back to, the list's own pool.
#pragma once

class CPooledListPool;

struct CPooledListCell {
  CPooledListPool* pool;
  CPooledListCell* next;
  CPooledListCell* prev;
  void* value;
};

class CPooledList {
 public:
  CPooledList();  // takes this module's pool (made by the first list)
  ~CPooledList();  // RemoveAll; the pool goes with its last list and cell
  CPooledList(const CPooledList&) = delete;
  CPooledList& operator=(const CPooledList&) = delete;

  void AddTail(void* value);
  void RemoveAll();
  int GetCount() const { return m_count; }
  // First cell or null; cells link through `next`.
  CPooledListCell* GetHead() const { return m_head; }
  CPooledListPool* GetPool() const { return m_pool; }

 private:
  CPooledListPool* m_pool;
  CPooledListCell* m_head = nullptr;
  CPooledListCell* m_tail = nullptr;
  int m_count = 0;
};

// This module's pool, or null while no list or cell of it exists.
const CPooledListPool* PooledList_ModulePool();
// Pools this module's code has freed (for leak checks in tests).
int PooledList_PoolsFreed();
