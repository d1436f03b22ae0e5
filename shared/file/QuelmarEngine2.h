// The engine library's chunk, string and image functions, declared with the
// platform layer.
#pragma once

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
