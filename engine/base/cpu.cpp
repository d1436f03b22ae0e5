/*
 * Fills one process-wide CPUInfo record from cpuid leaves and, when a time-stamp counter is
 * reported, from a timed measurement of the clock. Both the cpuid query and the time-stamp read go
 * through g_probe, which SetCPUProbe can swap so tests feed fixed register values; a null probe
 * restores the real instructions. DetectCPU runs once until ResetCPUDetection clears the record.
 * GetCPUInfo returns the record as it stands, all zero before detection.
 */
#include "engine/base/cpu.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <cstring>

#include "platform/win32/windows.h"
#include "shared/log/log.h"

namespace {

CPUInfo g_cpu{};

void RealCpuid(uint32_t leaf, uint32_t r[4]) { __cpuid(leaf, r[0], r[1], r[2], r[3]); }
uint64_t RealTimeStamp() { return __rdtsc(); }

const CPUProbe kRealProbe{RealCpuid, RealTimeStamp};
const CPUProbe* g_probe = &kRealProbe;

bool Bit(uint32_t value, int bit) { return (value >> bit) & 1u; }

// Time-stamp cycles over an eighth of a second of the performance counter,
// with the process and thread raised so nothing else runs meanwhile.
float MeasureClockKHz() {
  const HANDLE process = GetCurrentProcess();
  const HANDLE thread = GetCurrentThread();
  const DWORD savedClass = GetPriorityClass(process);
  const int savedPriority = GetThreadPriority(thread);
  SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);

  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // Waiting for the counter to change starts the measurement on a tick edge rather than partway
  // through a tick.
  do QueryPerformanceCounter(&now);
  while (now.QuadPart == start.QuadPart);
  const int64_t edge = now.QuadPart;
  const uint64_t firstStamp = g_probe->readTimeStamp();
  // An eighth of a second: with a 10,000,000 Hz counter the target is 1,250,000 ticks past the
  // edge.
  const int64_t target = edge + frequency.QuadPart / 8;
  do QueryPerformanceCounter(&now);
  while (now.QuadPart < target);
  const uint64_t cycles = g_probe->readTimeStamp() - firstStamp;
  const int64_t ticks = now.QuadPart - edge;

  // Priorities are restored before any return, including the zero-tick one.
  SetThreadPriority(thread, savedPriority);
  SetPriorityClass(process, savedClass);
  if (ticks <= 0) return 0.0f;
  // 128-bit product: cycles times a 10^9 frequency outgrows 64 bits.
  const uint64_t hertz =
      static_cast<uint64_t>(static_cast<unsigned __int128>(cycles) *
                            static_cast<uint64_t>(frequency.QuadPart) / static_cast<uint64_t>(ticks));
  // cycles × frequency / ticks is in hertz: 375,000,000 cycles over 1,250,000 ticks at 10,000,000
  // per second gives 3,000,000,000 Hz, stored as 3,000,000 kHz.
  return static_cast<float>(hertz) * 0.001f;
}

}  // namespace

void DetectCPU() {
  CPUInfo& cpu = g_cpu;
  if (cpu.done) return;
  // The flags are cleared on every run so that no value from an earlier record survives.
  cpu.fpu = cpu.mmx = cpu.mmxExt = cpu.sse = cpu.sse2 = cpu.sse3 = false;
  cpu.cmov = cpu.tsc = cpu.amd3DNow = cpu.amd3DNowExt = cpu.htt = false;

  uint32_t r[4];
  g_probe->cpuid(0, r);
  const uint32_t maxLeaf = r[0];
  if (maxLeaf == 0) {
    cpu.fpu = true;  // every x86-64 processor has one
  } else {
    // The vendor string comes in EBX, EDX, ECX order, which is why r[3] is copied before r[2].
    std::memcpy(cpu.vendor, &r[1], 4);
    std::memcpy(cpu.vendor + 4, &r[3], 4);
    std::memcpy(cpu.vendor + 8, &r[2], 4);
    cpu.vendor[12] = '\0';
    const bool intel = std::strcmp(cpu.vendor, "GenuineIntel") == 0;
    const bool amd = std::strcmp(cpu.vendor, "AuthenticAMD") == 0;

    g_probe->cpuid(1, r);
    const uint32_t ecx1 = r[2], edx1 = r[3];
    cpu.fpu = Bit(edx1, 0);
    cpu.tsc = Bit(edx1, 4);
    cpu.cmov = Bit(edx1, 15);
    cpu.mmx = Bit(edx1, 23);
    cpu.sse = Bit(edx1, 25);
    cpu.sse2 = Bit(edx1, 26);
    if (amd) {
      // The extended leaf 0x80000001 is read only when the highest extended leaf reported is above
      // 0x80000000.
      g_probe->cpuid(0x80000000u, r);
      if (r[0] > 0x80000000u) {
        g_probe->cpuid(0x80000001u, r);
        cpu.amd3DNow = Bit(r[3], 31);
        cpu.amd3DNowExt = Bit(r[3], 30);
        cpu.mmxExt = Bit(r[3], 22);
      }
    } else if (intel) {
      cpu.htt = Bit(edx1, 28);
      cpu.sse3 = Bit(ecx1, 0);
    }
  }

  // Without a time-stamp counter the clock stays 1.0 kHz, which logs as 0.00 MHz.
  cpu.clock = 1.0f;
  if (cpu.tsc) cpu.clock = MeasureClockKHz();

  Log_Printf("[CPU] vendor: %s, features:%s%s%s%s%s%s%s%s%s%s%s, clock frequency: %.2fMHz\n", cpu.vendor,
             cpu.fpu ? " FPU" : "", cpu.cmov ? " CMOV" : "", cpu.tsc ? " TSC" : "", cpu.mmx ? " MMX" : "",
             cpu.mmxExt ? " MMX+" : "", cpu.sse ? " SSE" : "", cpu.sse2 ? " SSE2" : "",
             cpu.sse3 ? " SSE3" : "", cpu.amd3DNow ? " 3DNow" : "", cpu.amd3DNowExt ? " 3DNow+" : "",
             cpu.htt ? " HTT" : "", cpu.clock * 0.001);
  // done is set last, so a record counts as detected only after it has been logged.
  cpu.done = true;
}

const CPUInfo& GetCPUInfo() { return g_cpu; }

void SetCPUProbe(const CPUProbe* probe) { g_probe = probe ? probe : &kRealProbe; }

void ResetCPUDetection() { g_cpu = CPUInfo{}; }
