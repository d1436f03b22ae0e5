// A growable list of points in blocks of 100, walked from the block of the
// last access: sequential access stays constant time per step.
#pragma once

#include "platform/host/film.h"
#include "shared/math/vector3.h"

namespace Zozur {

class PointList : public IPointList {
 public:
  enum { kPointsPerBlock = 100 };

  PointList();
  virtual ~PointList();
  PointList(const PointList&) = delete;
  PointList& operator=(const PointList&) = delete;

  // The point at `index` (blocks made as needed; the count becomes at least
  // index + 1), or null for a negative index.
  Vector3* At(int index) override;
  // The highest index accessed plus one.
  int Count() override { return m_count; }
  int BlockCount() const { return m_blocks; }
  // The first index of the block of the last access.
  int CurrentFirstIndex() const { return m_currentFirst; }

 private:
  struct Block {
    Vector3 points[kPointsPerBlock];
    Block* previous;
    Block* next;
  };

  Block* m_first;
  Block* m_current;
  int m_currentFirst = 0;
  int m_lastOffset = 0;
  int m_count = 0;
  int m_blocks = 1;
};

}  // namespace Zozur
