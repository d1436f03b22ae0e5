/*
 * Measures elapsed time with the Windows performance counter. Start and Stop record raw counter
 * ticks, and GetSeconds divides the tick difference by the counter frequency, which is queried
 * once and cached.
 */
#include "plugins/rerovide/tools/stopwatch.h"

#include "platform/win32/clock.h"

namespace Rerovide {

namespace {

int64_t Counter() {
  LARGE_INTEGER count;
  count.QuadPart = 0;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

// Read once and kept.
int64_t Frequency() {
  static const int64_t frequency = [] {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  return frequency;
}

}  // namespace

void CStopwatch::Start() {
  m_start = Counter();
  m_running = true;
}

void CStopwatch::Stop() {
  m_stop = Counter();
  m_running = false;
}

double CStopwatch::GetSeconds() const {
  const int64_t frequency = Frequency();
  // If the frequency query fails, the value stays at its zeroed start, and the result is 0 rather
  // than a division by zero.
  if (frequency <= 0) return 0;
  // While running, the end is the current counter. For example, 3,000,000 ticks at a frequency of
  // 10,000,000 give 0.3 s.
  return static_cast<double>((m_running ? Counter() : m_stop) - m_start) / static_cast<double>(frequency);
}

}  // namespace Rerovide
