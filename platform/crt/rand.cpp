/*
 * A linear congruential generator yields 15-bit values; its seed starts at 1 until crt_srand.
 */
#include "platform/crt/crt.h"

namespace {
unsigned int g_seed = 1;
}

extern "C" int crt_rand(void) __THROW {
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

extern "C" void crt_srand(unsigned seed) __THROW { g_seed = seed; }
