// Umbrella header: the Win32 subset the system uses. Each topic has its own
// header; system code includes this one, as it would the real one.
#pragma once

#include "platform/win32/types.h"
