// A memory limit for one test program: the program's operator new and
// delete (every form) are replaced by ones that count the bytes they hold,
// and while a limit is set an allocation that would pass it fails as an
// exhausted heap does (std::bad_alloc; null from the nothrow forms).
//
// The replacement is the object library testkit_memory_limit, linked only
// into a test program declared with add_project_tests(... MEMORY_LIMIT): give
// such tests a program of their own, as the replacement takes ASan's
// new/delete mismatch checks away. Every other program keeps the standard
// allocator (its CTest entry <program>.allocator checks which it carries).
#pragma once

#include <cstdint>

namespace testkit {

// From now on, allocations through operator new fail when the bytes held
// would pass what is held now by more than `bytes`; negative: no limit.
void LimitNewMemory(int64_t bytes);

// Bytes held through operator new now, and the most held since the last
// ResetNewMemoryPeak.
int64_t NewMemoryHeld();
int64_t NewMemoryPeak();
void ResetNewMemoryPeak();

}  // namespace testkit
