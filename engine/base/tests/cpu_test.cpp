/*
 * Drives DetectCPU through a replaceable probe. FakeCpuid answers CPUID leaves from the global
 * g_fake, and FakeTimeStamp turns the headless clock into a 3 GHz counter. Each case chooses the
 * vendor and feature bits, then reads back the "[CPU]" line written to the debug output and the
 * flags in GetCPUInfo. Detection runs only once until ResetCPUDetection, so the cases clear it and
 * the platform state before each DetectCPU. One test removes the probe and measures the real
 * processor.
 */
#include "engine/base/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testkit/testkit.h"
#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

// A fake processor: vendor, leaf-1 ECX/EDX and extended leaf 0x80000001 EDX.
struct FakeCpu {
  const char* vendor;
  uint32_t ecx1, edx1;
  uint32_t maxExtended, edxExtended;
};
FakeCpu g_fake;

// Leaf 0 reports a highest leaf of 1 when a vendor is set. The twelve vendor characters go into
// EBX, EDX and ECX in that order (r[1], r[3], r[2]). A null vendor reports 0, so no further
// standard leaf is offered. Leaves not listed return all zeros.
void FakeCpuid(uint32_t leaf, uint32_t r[4]) {
  r[0] = r[1] = r[2] = r[3] = 0;
  if (leaf == 0) {
    r[0] = g_fake.vendor ? 1 : 0;
    if (g_fake.vendor) {
      std::memcpy(&r[1], g_fake.vendor, 4);
      std::memcpy(&r[3], g_fake.vendor + 4, 4);
      std::memcpy(&r[2], g_fake.vendor + 8, 4);
    }
  } else if (leaf == 1) {
    r[2] = g_fake.ecx1;
    r[3] = g_fake.edx1;
  } else if (leaf == 0x80000000u) {
    r[0] = g_fake.maxExtended;
  } else if (leaf == 0x80000001u) {
    r[3] = g_fake.edxExtended;
  }
}
// A 3 GHz time-stamp counter on the platform clock.
uint64_t FakeTimeStamp() { return static_cast<uint64_t>(headless::ClockNanoseconds()) * 3; }
const CPUProbe kFakeProbe{FakeCpuid, FakeTimeStamp};

class CpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    testkit::ResetPlatformState();
    ResetCPUDetection();
    SetCPUProbe(&kFakeProbe);
    // The measurement waits for the counter: every read moves it 1 ms.
    headless::SetClockMode(headless::ClockMode::Auto);
    headless::SetClockStepPerRead(1000000);
  }
  void TearDown() override {
    // With the probe cleared, later detection reads the real processor, as RealProcessorHasAClock
    // also does by passing nullptr.
    SetCPUProbe(nullptr);
    ResetCPUDetection();
    testkit::ResetPlatformState();
  }
  static std::string CpuLine() {
    const std::string out = testkit::DebugOutput();
    // Returns the text from "[CPU]" through its line break, or an empty string when nothing was
    // written.
    const size_t at = out.find("[CPU]");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at + 1);
  }
};

// Seven EDX bits of leaf 1. Together with ECX bit 0 (ecx1 = 1), they give the eight names of the
// GenuineIntel case.
constexpr uint32_t kAllLeaf1 =
    (1u << 0) | (1u << 4) | (1u << 15) | (1u << 23) | (1u << 25) | (1u << 26) | (1u << 28);

TEST_F(CpuTest, FeatureWordsByVendor) {
  struct Case {
    FakeCpu cpu;
    const char* line;
  } cases[] = {
      {{"GenuineIntel", 1, kAllLeaf1, 0, 0},
       "[CPU] vendor: GenuineIntel, features: FPU CMOV TSC MMX SSE SSE2 SSE3 HTT, clock frequency: "
       "3000.00MHz\r\n"},
      {{"AuthenticAMD", 1, kAllLeaf1, 0x80000008u, (1u << 31) | (1u << 30) | (1u << 22)},
       "[CPU] vendor: AuthenticAMD, features: FPU CMOV TSC MMX MMX+ SSE SSE2 3DNow 3DNow+, clock frequency: "
       "3000.00MHz\r\n"},
      {{"AuthenticAMD", 1, (1u << 23), 0x80000000u, 0xFFFFFFFFu},  // no extended leaf beyond the first
       "[CPU] vendor: AuthenticAMD, features: MMX, clock frequency: 0.00MHz\r\n"},
      {{"CentaurHauls", 1, kAllLeaf1, 0x80000008u, 0xFFFFFFFFu},
       "[CPU] vendor: CentaurHauls, features: FPU CMOV TSC MMX SSE SSE2, clock frequency: 3000.00MHz\r\n"},
  };
  // Clearing the output and the detection state per case makes each DetectCPU write exactly the
  // line compared. SSE3 and HTT are named only in the GenuineIntel line. The extended names appear
  // only for AuthenticAMD, and only when maxExtended reaches 0x80000001. The third case lacks the
  // time-stamp bit, so it prints 0.00MHz.
  for (const Case& c : cases) {
    testkit::ResetPlatformState();
    ResetCPUDetection();
    g_fake = c.cpu;
    DetectCPU();
    EXPECT_EQ(CpuLine(), c.line);
  }
  // These flags come from the last case, CentaurHauls: SSE is set, while 3DNow stays off even
  // though every extended bit is set.
  EXPECT_TRUE(GetCPUInfo().done);
  EXPECT_TRUE(GetCPUInfo().sse);
  EXPECT_FALSE(GetCPUInfo().amd3DNow);
}

TEST_F(CpuTest, WithoutTimeStampCounterTheClockIsOneKilohertz) {
  // ECX is 0 and EDX holds only bit 0, so FPU is the only name and no time-stamp counter exists.
  g_fake = {"GenuineIntel", 0, 1u << 0, 0, 0};
  DetectCPU();
  EXPECT_FLOAT_EQ(GetCPUInfo().clock, 1.0f);
  EXPECT_NE(CpuLine().find("features: FPU, clock frequency: 0.00MHz"), std::string::npos);
  // Without a counter to measure, no process or thread priority is changed.
  EXPECT_TRUE(headless::PriorityCalls().empty());
}

TEST_F(CpuTest, RunsOncePerProcessAndRestoresPriorities) {
  g_fake = {"GenuineIntel", 0, kAllLeaf1, 0, 0};
  DetectCPU();
  DetectCPU();
  const std::string out = testkit::DebugOutput();
  // The first and last "[CPU]" positions coincide, so the second call wrote no further line.
  EXPECT_EQ(out.find("[CPU]"), out.rfind("[CPU]"));
  const auto& calls = headless::PriorityCalls();
  // The first two calls raise the priorities for the measurement. Afterwards the process and
  // thread read back at normal priority.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].value, REALTIME_PRIORITY_CLASS);
  EXPECT_EQ(calls[1].value, THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(CpuTest, NoFurtherLeavesLeavesOnlyTheFpu) {
  // With a null vendor, leaf 0 offers no further leaves. FPU is still reported and the vendor
  // prints as an empty string.
  g_fake = {nullptr, 0, 0, 0, 0};
  DetectCPU();
  EXPECT_TRUE(GetCPUInfo().fpu);
  EXPECT_FALSE(GetCPUInfo().tsc);
  EXPECT_NE(CpuLine().find("vendor: , features: FPU,"), std::string::npos);
}

TEST_F(CpuTest, RealProcessorHasAClock) {
  SetCPUProbe(nullptr);
  // The real clock lets the real time-stamp counter be measured against it.
  headless::SetClockMode(headless::ClockMode::Real);
  DetectCPU();
  EXPECT_GT(GetCPUInfo().clock, 0.0f);
  EXPECT_TRUE(GetCPUInfo().sse2);  // every x86-64 processor
  EXPECT_NE(CpuLine().find("clock frequency: "), std::string::npos);
}

}  // namespace
