// The editor host's interfaces, declared with the platform layer.
#pragma once

#include "platform/host/host.h"
