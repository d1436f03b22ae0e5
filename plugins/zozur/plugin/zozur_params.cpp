#include "plugins/zozur/plugin/zozur_params.h"

#include <algorithm>
#include <cstring>

#include "platform/QuelmarEngine2/little_endian.h"
#include "shared/file/chunk_reader.h"
#include "shared/file/file.h"

namespace Zozur {

namespace {

void FillData(uint8_t* out, const uint8_t* data) {
  if (data)
    std::memcpy(out, data, ZOZUR_PARAMS_KINDS);
  else
    std::fill(out, out + ZOZUR_PARAMS_KINDS, uint8_t{1});
}

}  // namespace

uint8_t* CPluginZozurParams::Find(const std::string& filmName, uint8_t* outFlag, const std::string& objectName) {
  for (ZozurParamsEntry& entry : m_entries)
    if (entry.filmName == filmName && entry.objectName == objectName) {
      if (outFlag) *outFlag = entry.flag;
      return entry.data;
    }
  return nullptr;
}

bool CPluginZozurParams::Holds(const std::string& filmName, const std::string& objectName) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const ZozurParamsEntry& entry) {
    return entry.filmName == filmName && entry.objectName == objectName;
  });
}

void CPluginZozurParams::Set(const std::string& filmName, const uint8_t* data, uint8_t flag, int mask,
                             const std::string& objectName) {
  for (ZozurParamsEntry& entry : m_entries)
    if (entry.filmName == filmName && entry.objectName == objectName) {
      if (mask & 1) FillData(entry.data, data);
      if (mask & 2) entry.flag = flag;
      return;
    }
  ZozurParamsEntry entry;
  entry.objectName = objectName;
  entry.filmName = filmName;
  FillData(entry.data, data);
  entry.flag = flag;
  m_entries.push_back(std::move(entry));
}

bool CPluginZozurParams::RemoveFirstOfFilm(const std::string& filmName) {
  auto found = std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const ZozurParamsEntry& entry) { return entry.filmName == filmName; });
  if (found == m_entries.end()) return false;
  m_entries.erase(found);
  return true;
}

// --- Chunk payloads ----------------------------------------------------------------

namespace {

// Texts are u16-length strings; film and object names never come near it.
enum { kTextCapacity = 65536 };

void WriteEntry(fs::file* file, const ZozurParamsEntry& entry, bool withObjectName) {
  file->WriteString(entry.filmName.c_str());
  if (withObjectName) file->WriteString(entry.objectName.c_str());
  const uint8_t flag = entry.flag ? 1 : 0;
  file->Write(&flag, 1);
  quelmar::WriteU32(*file, ZOZUR_PARAMS_KINDS);
  file->Write(entry.data, ZOZUR_PARAMS_KINDS);
}

}  // namespace

void CPluginZozurParams::WriteList(fs::file* file) const {
  quelmar::WriteU32(*file, static_cast<uint32_t>(m_entries.size()));
  for (const ZozurParamsEntry& entry : m_entries) WriteEntry(file, entry, false);
}

void CPluginZozurParams::WriteRecord(fs::file* file) const {
  quelmar::WriteU32(*file, static_cast<uint32_t>(m_entries.size()));
  for (const ZozurParamsEntry& entry : m_entries) WriteEntry(file, entry, true);
}

bool CPluginZozurParams::ReadList(fs::ChunkReader& in, int version, const std::string& objectName) {
  return Read(in, version, &objectName);
}

bool CPluginZozurParams::ReadRecord(fs::ChunkReader& in) { return Read(in, 1, nullptr); }

bool CPluginZozurParams::Read(fs::ChunkReader& in, int version, const std::string* objectName) {
  m_entries.clear();
  uint32_t count = 0;
  if (!in.U32(&count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    ZozurParamsEntry entry;
    if (!in.String(&entry.filmName, kTextCapacity)) return false;
    if (objectName)
      entry.objectName = *objectName;
    else if (!in.String(&entry.objectName, kTextCapacity))
      return false;
    if (!in.U8(&entry.flag)) return false;
    std::fill(entry.data, entry.data + ZOZUR_PARAMS_KINDS, uint8_t{1});
    uint32_t size = 9;
    if (version != 0 && !in.U32(&size)) return false;
    const uint32_t kept = std::min<uint32_t>(size, ZOZUR_PARAMS_KINDS);
    if (size > static_cast<uint32_t>(in.Remaining())) return false;
    if (!in.Bytes(entry.data, static_cast<int>(kept)) || !in.Skip(static_cast<int>(size - kept))) return false;
    m_entries.push_back(entry);
  }
  return true;
}

}  // namespace Zozur
