#include "engine/renderer/vertex_banks.h"

CVBManager g_VBManager;
CIBManager g_IBManager;
