// Little-endian writes of the test editor's files.
#pragma once

#include "platform/QuelmarEngine2/little_endian.h"

namespace editorhost {

using quelmar::WriteFloat;
using quelmar::WriteU32;

}  // namespace editorhost
