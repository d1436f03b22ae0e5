// Per-owner film parameters: for each film, which key kinds show under the
// owner's head row and whether that row is expanded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fs {
class file;
class ChunkReader;
}  // namespace fs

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

  // Chunk payloads, little-endian: a list (version 1) leaves out the object
  // names, a record holds them.
  void WriteList(fs::file* file) const;
  void WriteRecord(fs::file* file) const;
  // Replace the entries with what the reader holds: version 0 entries carry
  // 9 data bytes, version 1 entries a size and that many (past 20 skipped,
  // missing ones 1). False when a value runs past the reader's end; the
  // entries read until then stay.
  bool ReadList(fs::ChunkReader& in, int version, const std::string& objectName);
  bool ReadRecord(fs::ChunkReader& in);

  const std::vector<ZozurParamsEntry>& Entries() const { return m_entries; }
  bool Holds(const std::string& filmName, const std::string& objectName) const;

 private:
  bool Read(fs::ChunkReader& in, int version, const std::string* objectName);

  std::vector<ZozurParamsEntry> m_entries;
};

}  // namespace Zozur
