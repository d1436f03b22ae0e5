// Per-owner film parameters: for each film, which key kinds show under the
// owner's head row and whether that row is expanded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zozur {

enum { ZOZUR_PARAMS_KINDS = 20 };

struct ZozurParamsEntry {
  std::string objectName;
  std::string filmName;
  uint8_t data[ZOZUR_PARAMS_KINDS];  // 1 shown, 0 hidden, per key kind
  uint8_t flag;                      // the head row is expanded
};

class CPluginZozurParams {
 public:
  CPluginZozurParams() = default;
  virtual ~CPluginZozurParams() = default;
  CPluginZozurParams(const CPluginZozurParams&) = default;
  CPluginZozurParams& operator=(const CPluginZozurParams&) = default;

  // The data of the first entry with both names, or null; its flag into
  // `outFlag` when given.
  uint8_t* Find(const std::string& filmName, uint8_t* outFlag, const std::string& objectName);
  // Mask bit 1 replaces an existing entry's data (20 ones for null data),
  // bit 2 its flag; a missing entry is appended whatever the mask.
  void Set(const std::string& filmName, const uint8_t* data, uint8_t flag, int mask, const std::string& objectName);
  void Clear() { m_entries.clear(); }
  // Removes the first entry of the film; false when there is none.
  bool RemoveFirstOfFilm(const std::string& filmName);

  const std::vector<ZozurParamsEntry>& Entries() const { return m_entries; }
  bool Holds(const std::string& filmName, const std::string& objectName) const;

 private:
  std::vector<ZozurParamsEntry> m_entries;
};

}  // namespace Zozur
