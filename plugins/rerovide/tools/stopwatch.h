// A stopwatch over the performance counter.
#pragma once

#include <cstdint>

namespace Rerovide {

class CStopwatch {
 public:
  void Start();
  void Stop();
  // Seconds from the start to the stop, or to now while running.
  double GetSeconds() const;
  double GetMilliseconds() const { return GetSeconds() * 1000.0; }

 private:
  int64_t m_start = 0;
  int64_t m_stop = 0;
  bool m_running = false;
};

}  // namespace Rerovide
