/*
 * Converts the Windows performance counter into seconds: the constructor reads the frequency,
 * Start sets the base count, and each Update gives the time since Start and the change since the
 * previous Update.
 */
#include "engine/base/timer.h"

#include "platform/win32/windows.h"

PerfTimer_c::PerfTimer_c() {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency)) m_iFrequency = frequency.QuadPart;
}

bool PerfTimer_c::Start() {
  LARGE_INTEGER count;
  // A failed frequency query in the constructor leaves 0, so Start then returns false.
  if (m_iFrequency <= 0 || !QueryPerformanceCounter(&count)) return false;
  m_iStartCount = count.QuadPart;
  m_fStartTime = static_cast<float>(static_cast<double>(m_iStartCount) / static_cast<double>(m_iFrequency));
  return true;
}

void PerfTimer_c::Update() {
  m_iPrevCount = m_iCurrentCount;
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  m_iCurrentCount = count.QuadPart - m_iStartCount;
  m_fPrevTime = m_fTime;
  m_fTime = static_cast<float>(static_cast<double>(m_iCurrentCount) / static_cast<double>(m_iFrequency));
  m_fDelta = m_fTime - m_fPrevTime;
}
