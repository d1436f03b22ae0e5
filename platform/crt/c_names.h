// Force-included into every source of the project (cmake/ProjectOptions.cmake):
// the project's own calls of fopen, rename, rand and srand reach the
// platform's replacements (crt_fopen, crt_rename, crt_rand, crt_srand in
// platform/crt), while the libraries from outside the project loaded into the
// same process keep the C library's. The symbol names change, not the
// spelling: code still calls fopen or std::fopen.
#pragma once

#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>

extern "C" {
FILE* crt_fopen(const char* path, const char* mode);
int crt_rename(const char* from, const char* to) __THROW;
int crt_rand(void) __THROW;
void crt_srand(unsigned seed) __THROW;
}

#if defined(__clang__)
#pragma redefine_extname fopen crt_fopen
#pragma redefine_extname rename crt_rename
#pragma redefine_extname rand crt_rand
#pragma redefine_extname srand crt_srand
#else
// g++ takes an assembler name given on a later declaration.
extern "C" {
FILE* fopen(const char* __restrict path, const char* __restrict mode) __asm__("crt_fopen");
int rename(const char* from, const char* to) __THROW __asm__("crt_rename");
int rand(void) __THROW __asm__("crt_rand");
void srand(unsigned seed) __THROW __asm__("crt_srand");
}
#endif
#endif
