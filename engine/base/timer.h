// The application timer: an abstract interface and the high-resolution
// implementation on the performance counter.
#pragma once

#include <cstdint>

class Timer_c {
 public:
  virtual ~Timer_c() = default;
  virtual bool Start() = 0;
  virtual float GetTime() = 0;
  virtual float GetPrevTime() = 0;
  virtual float GetDelta() = 0;
  virtual float GetStartTime() = 0;
  virtual void Update() = 0;
};

class PerfTimer_c : public Timer_c {
 public:
  // Reads the counter frequency once.
  PerfTimer_c();

  // Start count := the counter, start time := start count / frequency.
  // False when there is no usable counter.
  bool Start() override;
  // Seconds since Start as of the last Update (0 before the first one).
  float GetTime() override { return m_fTime; }
  float GetPrevTime() override { return m_fPrevTime; }
  float GetDelta() override { return m_fDelta; }
  // Seconds since the machine started, as of Start.
  float GetStartTime() override { return m_fStartTime; }
  void Update() override;

 private:
  float m_fTime = 0.0f;
  float m_fPrevTime = 0.0f;
  float m_fDelta = 0.0f;
  float m_fStartTime = 0.0f;
  int64_t m_iFrequency = 0;
  int64_t m_iPrevCount = 0;
  int64_t m_iCurrentCount = 0;
  int64_t m_iStartCount = 0;
};
