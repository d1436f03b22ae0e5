// Umbrella header: the Win32 subset the system uses. Each topic has its own
// header; system code includes this one, as it would the real one.
#pragma once

#include "platform/win32/console.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/local_time.h"
#include "platform/win32/types.h"
