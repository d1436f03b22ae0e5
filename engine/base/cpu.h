// Processor identification: vendor, instruction-set features and clock rate,
// measured once per process.
#pragma once

#include <cstdint>

struct CPUInfo {
  char vendor[13];
  float clock;  // kHz; 1.0 without a time-stamp counter
  bool fpu, mmx, mmxExt, sse, sse2, sse3, cmov, tsc, amd3DNow, amd3DNowExt, htt;
  bool done;
};

// Fills the record and logs it; later calls return at once.
void DetectCPU();
const CPUInfo& GetCPUInfo();

// Where the processor is asked: the real one unless a test sets a probe.
struct CPUProbe {
  void (*cpuid)(uint32_t leaf, uint32_t registers[4]);  // EAX, EBX, ECX, EDX
  uint64_t (*readTimeStamp)();
};
void SetCPUProbe(const CPUProbe* probe);
// Forgets the record so that DetectCPU runs again (tests).
void ResetCPUDetection();
