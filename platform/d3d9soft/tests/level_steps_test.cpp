// The level and filter chosen from rho through per-rule steps equal the
// logarithm's choice for every rho tried: around each change, across the
// whole float range and at the odd values (0, NaN, infinity, denormals).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/d3d9soft/sampler.h"

namespace {

using d3d9soft::LevelChoice;
using d3d9soft::LevelRule;
using d3d9soft::RhoSteps;

// Reinterprets a bit pattern as a float. For positive patterns, float order follows integer order:
// pattern 1 is the smallest denormal and 0x7F800000 is positive infinity. That is why the scan
// below can walk rho upward by stepping the integer.
float FloatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Builds a LevelRule from the fields the steps depend on, so each table entry fits on one line.
LevelRule Rule(size_t levels, bool mip, float bias, DWORD maxMip, DWORD minFilter, DWORD magFilter) {
  LevelRule rule;
  rule.levels = levels;
  rule.mip = mip;
  rule.lodBias = bias;
  rule.maxMipLevel = maxMip;
  rule.minFilter = minFilter;
  rule.magFilter = magFilter;
  return rule;
}

TEST(RhoSteps, ChooseAsTheLogarithmDoes) {
  const DWORD L = D3DTEXF_LINEAR, P = D3DTEXF_POINT;
  // The rules take in a single level without mipmapping, biases far past any level count (plus or
  // minus 200), a maximum mip level of 20 on a nine-level chain, and a bias just under 0.5.
  const LevelRule rules[] = {
      Rule(9, true, 0.f, 0, L, L),        Rule(9, true, 0.f, 0, L, P),      Rule(16, true, 0.7f, 0, P, L),
      Rule(9, true, -3.25f, 2, L, L),     Rule(5, true, 1e-7f, 0, L, P),    Rule(1, false, 0.f, 0, L, P),
      Rule(12, true, 200.f, 0, L, L),     Rule(12, true, -200.f, 0, L, L),  Rule(9, true, 0.5f, 20, L, P),
      Rule(3, true, -0.49999997f, 0, P, L),
  };
  for (const LevelRule& rule : rules) {
    SCOPED_TRACE(testing::Message() << "levels " << rule.levels << " bias " << rule.lodBias << " max "
                                    << rule.maxMipLevel << " filters " << rule.minFilter << rule.magFilter);
    // The steps are built once per rule and then asked for every rho. The logarithm path,
    // rule.Choose(LodOfRho(rho)), is the reference they must match.
    const RhoSteps& steps = RhoSteps::For(rule);
    auto check = [&](float rho) {
      const LevelChoice want = rule.Choose(d3d9soft::LodOfRho(rho)), got = steps.Choose(rho);
      return want == got;
    };
    size_t wrong = 0, changes = 0;
    // Every 16,411th float and each float around every change met.
    LevelChoice before = rule.Choose(d3d9soft::LodOfRho(FloatOf(1)));
    // The counter is 64-bit so that adding 16411 near 0x7F800000 cannot wrap around and loop
    // forever. The last sample is the largest 1 + k·16411 not past infinity.
    for (uint64_t bits = 1; bits <= 0x7F800000u; bits += 16411) {
      const float rho = FloatOf(static_cast<uint32_t>(bits));
      wrong += !check(rho);
      const LevelChoice now = rule.Choose(d3d9soft::LodOfRho(rho));
      if (now == before) continue;
      before = now;
      ++changes;
      // The change lies somewhere within the last stride. The dense scan therefore starts 300
      // patterns before the previous sample and ends 300 after this one. The guard keeps the start
      // at 1 or more without unsigned wraparound: at bits 16412 it is not above 16711, so the scan
      // starts at 1.
      const uint32_t first = bits > 16411 + 300 ? static_cast<uint32_t>(bits) - 16411 - 300 : 1;
      for (uint32_t b = first; b <= bits + 300; ++b) wrong += !check(FloatOf(b));
    }
    EXPECT_EQ(wrong, 0u);
    // Values the stride never lands on: both zeros, a negative rho, NaN, infinity, the largest
    // float, the smallest denormal, and exact powers of two.
    const float odd[] = {0.f, -0.f, -1.f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::denorm_min(), 1.f, 4.f, 0.25f};
    for (float rho : odd) EXPECT_TRUE(check(rho)) << rho;
    // Changes are required only for moderate biases. With a bias of plus or minus 200 the test
    // does not require the choice to move anywhere in the float range.
    if (std::fabs(rule.lodBias) < 100.f) {
      EXPECT_GT(changes, 0u);
    }
  }
}

// The kept steps must not be handed to the wrong rule when more rules are asked for than the store
// keeps.
TEST(RhoSteps, KeptStepsBelongToTheirRule) {
  // More rules than are kept, asked for twice over: each answer is its own rule's.
  std::vector<LevelRule> rules;
  // Seven rules that differ only in bias: -1, -0.5, 0, 0.5, 1, 1.5 and 2.
  for (int i = 0; i < 7; ++i) rules.push_back(Rule(9, true, 0.5f * static_cast<float>(i) - 1.f, 0, D3DTEXF_LINEAR, D3DTEXF_POINT));
  // The second round asks again for rules whose steps may have been replaced meanwhile, so a
  // mix-up between kept entries would show as a wrong choice.
  for (int round = 0; round < 2; ++round)
    for (const LevelRule& rule : rules)
      for (float rho : {0.3f, 1.f, 3.9f, 16.f, 250.f, 4000.f, 70000.f})
        EXPECT_TRUE(RhoSteps::For(rule).Choose(rho) == rule.Choose(d3d9soft::LodOfRho(rho))) << rule.lodBias << " " << rho;
  // Two calls in a row for the same rule return the same kept object.
  EXPECT_EQ(&RhoSteps::For(rules.back()), &RhoSteps::For(rules.back()));
}

}  // namespace
