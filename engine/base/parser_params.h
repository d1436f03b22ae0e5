// Reading arguments of parsed keyword nodes.
#pragma once

#include "shared/parser/parse_tree.h"

// The i-th argument (from 0), or null when there is none.
const CTCPARSE_PARAM* Parser_GetParam(const CTCPARSE_KEYWORD* node, int i);
// The i-th argument (from 0) when it exists and is a float, else 0.0.
float Parser_GetFloatParam(const CTCPARSE_KEYWORD* node, int i);
// The i-th argument when it exists and is an integer, else 0.
int Parser_GetIntParam(const CTCPARSE_KEYWORD* node, int i);
// The i-th argument when it exists and is a string, else "".
const char* Parser_GetStringParam(const CTCPARSE_KEYWORD* node, int i);
