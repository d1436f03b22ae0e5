// Process-wide pool of interned strings: equal texts share one node.
#pragma once

struct StringPoolNode {
  StringPoolNode* next;
  char* text;
};

// The first node whose text equals `text` byte for byte, else a new head node
// holding a copy. Null for a null text or when memory runs out. Handles stay
// valid until StringPool_Free.
StringPoolNode* StringPool_Add(const char* text);
// Frees every node and its text; the pool is empty afterwards.
void StringPool_Free();
