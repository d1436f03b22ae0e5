#include "engine/renderer/post_process.h"

CPPManager* g_pPPManager = nullptr;

bool CPPManager::CreateBuffers() { return true; }

void CPPManager::ReleaseBuffers() {}

void CPPManager::Reset() {}
