#include "plugins/zozur/plugin/zozur_params.h"

#include <algorithm>
#include <cstring>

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

}  // namespace Zozur
