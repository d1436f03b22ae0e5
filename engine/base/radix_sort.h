// Stable sort of 8-byte records by their unsigned 32-bit key.
#pragma once

#include <cstdint>

struct RadixRecord {
  uint32_t key;
  uint32_t payload;
};

// Sorts count records ascending by key, keeping the order of equal keys,
// least significant digit first over the bits in which keys differ (digits
// of 8 to 12 bits by the count). scratch must hold count records; when it
// is null the sort allocates one for the call. The counting tables are
// static: one sort at a time.
void RadixSort(RadixRecord* records, RadixRecord* scratch, unsigned count);
