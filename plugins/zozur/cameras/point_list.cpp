#include "plugins/zozur/cameras/point_list.h"

namespace Zozur {

PointList::PointList() : m_first(new Block{{}, nullptr, nullptr}), m_current(m_first) {}

PointList::~PointList() {
  Block* block = m_first;
  while (block) {
    Block* next = block->next;
    delete block;
    block = next;
  }
}

Vector3* PointList::At(int index) {
  if (index < 0) return nullptr;
  while (index >= m_currentFirst + kPointsPerBlock) {
    if (!m_current->next) {
      m_current->next = new Block{{}, m_current, nullptr};
      ++m_blocks;
    }
    m_current = m_current->next;
    m_currentFirst += kPointsPerBlock;
  }
  while (index < m_currentFirst) {
    m_current = m_current->previous;
    m_currentFirst -= kPointsPerBlock;
  }
  if (index + 1 > m_count) m_count = index + 1;
  m_lastOffset = index - m_currentFirst;
  return &m_current->points[m_lastOffset];
}

}  // namespace Zozur
