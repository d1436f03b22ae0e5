// Umbrella header: the Win32 subset the system uses. Each topic has its own
// header; system code includes this one, as it would the real one.
#pragma once

#include "platform/win32/clock.h"
#include "platform/win32/console.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/entry.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/input.h"
#include "platform/win32/local_time.h"
#include "platform/win32/messages.h"
#include "platform/win32/module.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/timer.h"
#include "platform/win32/types.h"
#include "platform/win32/unknwn.h"
#include "platform/win32/window.h"
