// The virtual file system, declared with the platform layer.
#pragma once

#include "platform/filesystem/filesystem.h"
