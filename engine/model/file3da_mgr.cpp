#include "engine/model/file3da_mgr.h"

CFile3DAMgr g_File3DAMgr;

CFile3DA* CFile3DAMgr::LoadFile(const char*, int, int, int, int) { return nullptr; }

void CFile3DAMgr::ReleaseFile(CFile3DA*) {}

bool CFile3DAMgr::SetDefaultModel(const char*) { return false; }

void CFile3DAMgr::Shutdown() {}
