/*
 * Interns strings in one global linked list: Add scans it for an equal text and otherwise pushes a
 * new head that owns a _strdup copy, and Free releases every node and text.
 */
#include "engine/base/string_pool.h"

#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"

namespace {

StringPoolNode* g_head = nullptr;

}  // namespace

StringPoolNode* StringPool_Add(const char* text) {
  if (!text) return nullptr;
  // A linear search, so each add costs one comparison per pooled string.
  for (StringPoolNode* node = g_head; node; node = node->next) {
    if (std::strcmp(node->text, text) == 0) return node;
  }
  StringPoolNode* node = static_cast<StringPoolNode*>(std::malloc(sizeof(StringPoolNode)));
  if (!node) return nullptr;
  node->text = _strdup(text);
  if (!node->text) {
    std::free(node);
    return nullptr;
  }
  node->next = g_head;
  g_head = node;
  return node;
}

void StringPool_Free() {
  StringPoolNode* node = g_head;
  while (node) {
    StringPoolNode* next = node->next;
    std::free(node->text);
    std::free(node);
    node = next;
  }
  g_head = nullptr;
}
