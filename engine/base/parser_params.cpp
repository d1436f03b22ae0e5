#include "engine/base/parser_params.h"

float Parser_GetFloatParam(const CTCPARSE_KEYWORD* node, int i) {
  if (!node || i < 0) return 0.0f;
  const CTCPARSE_PARAM* p = node->params;
  for (; p && i > 0; --i) p = p->next;
  return p && p->type == CTCPARSE_TYPE_FLOAT ? static_cast<const CTCPARSE_FLOAT*>(p)->value : 0.0f;
}
