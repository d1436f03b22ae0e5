// Umbrella header: the D3DX subset the system uses, one topic header each.
#pragma once

#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/d3dx9tex.h"
