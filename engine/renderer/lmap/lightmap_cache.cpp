// The cache of packed banks. Written while the cache switch is on: a text
// index ("bank_<w>x<h>_<id>.raw" when a bank is made, "\t<model>\t<id>" after
// each model), each bank's texels in "<dir>bank_<w>x<h>_<id>.raw" and the
// patches' places (bank id, x, y as uint16) in the ".dat" of the bank that
// was last when they were loaded. Read back with the switch off and an index
// open: banks come from the ".raw" files, places from the ".dat" files.
#include <cstring>

#include "engine/renderer/lmap/lightmap_mgr.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

constexpr uint16_t kUnplaced = 0xFFFF;

bool AtEnd(FILE* file) {
  const int c = std::fgetc(file);
  if (c == EOF) return true;
  std::ungetc(c, file);
  return false;
}

}  // namespace

std::string CLightmapMgr::CacheFileName(const SLightmapBank& bank, const char* extension) const {
  char name[64];
  std::snprintf(name, sizeof name, "bank_%dx%d_%d.%s", bank.width, bank.height, bank.id, extension);
  return m_CacheDir + name;
}

void CLightmapMgr::CloseDatFile() {
  if (m_DatFile) std::fclose(m_DatFile);
  m_DatFile = nullptr;
}

void CLightmapMgr::OpenDatForWriting(const SLightmapBank& bank) {
  CloseDatFile();
  if (m_CacheIndex) std::fprintf(m_CacheIndex, "bank_%dx%d_%d.raw\n", bank.width, bank.height, bank.id);
  m_DatFile = std::fopen(CacheFileName(bank, "dat").c_str(), "wb");
  if (!m_DatFile)
    throw CEngineException("CLightmapMgr::CreateBank(..): unable to open texture coords file!", ".\\lmap\\LMgr.cpp",
                           931);
}

int CLightmapMgr::ReadCacheIndex(int objectId) {
  for (;;) {
    const long lineStart = std::ftell(m_CacheIndex);
    char line[256];
    if (!std::fgets(line, sizeof line, m_CacheIndex)) {
      Log_Printf("CLightmapMgr::LoadHeader(..): texture cache file: end of index, no object id %d\n", objectId);
      return -2;
    }
    // Lines are read 255 characters at a time; the rest of a longer one is
    // skipped.
    if (!std::strchr(line, '\n'))
      for (int c = std::fgetc(m_CacheIndex); c != EOF && c != '\n';) c = std::fgetc(m_CacheIndex);

    if (line[0] != '\t') {
      // A bank line; the names come from the bank itself, not the line.
      SLightmapBank& bank = *CreateBank();
      if (FILE* raw = std::fopen(CacheFileName(bank, "raw").c_str(), "rb")) {
        if (std::fread(bank.texels.data(), 1, bank.texels.size(), raw) != bank.texels.size())
          Log_Printf("CLightmapMgr::LoadHeader(..): texture cache file too short: %s\n",
                     CacheFileName(bank, "raw").c_str());
        std::fclose(raw);
      }
      bank.Close();
      bank.dirty = true;
      if (!m_DatFile || AtEnd(m_DatFile)) {
        CloseDatFile();
        const std::string dat = CacheFileName(bank, "dat");
        m_DatFile = std::fopen(dat.c_str(), "rb");
        if (!m_DatFile) {
          Log_Printf("CLightmapMgr::LoadHeader(..): no texture cache file: %s\n", dat.c_str());
          return -2;
        }
      }
      continue;
    }

    // Fields between tabs: the model, then the object id.
    const char* field = line + std::strspn(line, "\t");
    field += std::strcspn(field, "\t");
    field += std::strspn(field, "\t");
    const int indexId = std::atoi(field);
    if (indexId == objectId) {
      m_bUploadPending = true;
      return objectId;
    }
    Log_Printf("CLightmapMgr::LoadHeader(..): texture cache file: no object id: %d != %d\n", indexId, objectId);
    std::fseek(m_CacheIndex, lineStart, SEEK_SET);
    return -2;
  }
}

bool CLightmapMgr::ReadCachePositions() {
  if (m_Patches.empty()) return true;
  if (m_Banks.empty()) return false;
  if (!m_DatFile || AtEnd(m_DatFile)) {
    CloseDatFile();
    m_DatFile = std::fopen(CacheFileName(*m_Banks.back(), "dat").c_str(), "rb");
    if (!m_DatFile) return false;
  }
  for (SLightmapPatch& patch : m_Patches) {
    uint8_t b[6];
    if (std::fread(b, 1, sizeof b, m_DatFile) != sizeof b) return false;
    const uint16_t bank = static_cast<uint16_t>(b[0] | b[1] << 8);
    if (bank != kUnplaced && bank >= m_Banks.size()) return false;
    patch.bank = bank == kUnplaced ? -1 : bank;
    patch.x = b[2] | b[3] << 8;
    patch.y = b[4] | b[5] << 8;
  }
  return true;
}

void CLightmapMgr::WriteCachePositions() {
  if (m_Patches.empty() || m_Banks.empty()) return;
  if (!m_DatFile) OpenDatForWriting(*m_Banks.back());
  for (const SLightmapPatch& patch : m_Patches) {
    const uint16_t words[3] = {patch.bank < 0 ? kUnplaced : static_cast<uint16_t>(patch.bank),
                               static_cast<uint16_t>(patch.x), static_cast<uint16_t>(patch.y)};
    uint8_t b[6];
    for (int i = 0; i < 3; ++i) {
      b[2 * i] = static_cast<uint8_t>(words[i]);
      b[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    std::fwrite(b, 1, sizeof b, m_DatFile);
  }
}

void CLightmapMgr::WriteCacheEntry(const char* modelPath, int objectId) {
  if (!m_bCacheOn) return;
  if (m_CacheIndex) std::fprintf(m_CacheIndex, "\t%s\t%d\n", modelPath ? modelPath : "", objectId);
  if (m_CacheRecord) {
    const uint32_t id = static_cast<uint32_t>(objectId);
    const uint8_t b[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id >> 16),
                          static_cast<uint8_t>(id >> 24)};
    std::fwrite(b, 1, sizeof b, m_CacheRecord);
  }
}
