/*
 * Looks up keyword-node arguments by index by walking the node's linked params list. It converts
 * the argument found to float, int or string only when its type tag matches, and otherwise returns
 * a zero or empty default.
 */
#include "engine/base/parser_params.h"

const CTCPARSE_PARAM* Parser_GetParam(const CTCPARSE_KEYWORD* node, int i) {
  if (!node || i < 0) return nullptr;
  const CTCPARSE_PARAM* p = node->params;
  // The walk stops at the list end, so an index past the last argument yields null.
  for (; p && i > 0; --i) p = p->next;
  return p;
}

float Parser_GetFloatParam(const CTCPARSE_KEYWORD* node, int i) {
  const CTCPARSE_PARAM* p = Parser_GetParam(node, i);
  return p && p->type == CTCPARSE_TYPE_FLOAT ? static_cast<const CTCPARSE_FLOAT*>(p)->value : 0.0f;
}

int Parser_GetIntParam(const CTCPARSE_KEYWORD* node, int i) {
  const CTCPARSE_PARAM* p = Parser_GetParam(node, i);
  return p && p->type == CTCPARSE_TYPE_INT ? static_cast<const CTCPARSE_INT*>(p)->value : 0;
}

const char* Parser_GetStringParam(const CTCPARSE_KEYWORD* node, int i) {
  const CTCPARSE_PARAM* p = Parser_GetParam(node, i);
  return p && p->type == CTCPARSE_TYPE_STRING ? static_cast<const CTCPARSE_STRING*>(p)->value : "";
}
