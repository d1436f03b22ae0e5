// Reading arguments of parsed keyword nodes.
#pragma once

#include "shared/parser/parse_tree.h"

// The i-th argument (from 0) when it exists and is a float, else 0.0.
float Parser_GetFloatParam(const CTCPARSE_KEYWORD* node, int i);
