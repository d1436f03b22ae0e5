#include "platform/filesystem/zip_pack.h"

#include <zip.h>

#include <climits>
#include <vector>

#include "platform/filesystem/internal.h"

namespace filesystem {
namespace {

std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ZipPack::~ZipPack() {
  if (archive_) zip_discard(archive_);
}

std::unique_ptr<ZipPack> ZipPack::OpenFile(const std::string& disk_path, std::string* error) {
  std::unique_ptr<ZipPack> pack(new ZipPack);
  int code = 0;
  pack->archive_ = zip_open(disk_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!pack->archive_) {
    *error = ErrorText(code);
    return nullptr;
  }
  if (!pack->Index(error)) return nullptr;
  return pack;
}

std::unique_ptr<ZipPack> ZipPack::OpenMemory(const void* data, size_t size, std::string* error) {
  std::unique_ptr<ZipPack> pack(new ZipPack);
  pack->memory_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* source = zip_source_buffer_create(pack->memory_.data(), pack->memory_.size(), 0, &zerror);
  if (source) {
    pack->archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!pack->archive_) zip_source_free(source);
  }
  if (!pack->archive_) {
    *error = zip_error_strerror(&zerror);
    zip_error_fini(&zerror);
    return nullptr;
  }
  zip_error_fini(&zerror);
  if (!pack->Index(error)) return nullptr;
  return pack;
}

bool ZipPack::Index(std::string* error) {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) {
    *error = "cannot count the entries";
    return false;
  }
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    if (!name || !*name) continue;
    std::string stored = name;
    if (stored.back() == '/' || stored.back() == '\\') continue;  // a folder
    // Two entries of exactly the same name never get here: the consistency
    // check refuses such a pack when it opens. Names equal only once
    // normalised (case, separators) keep the first entry.
    entries_.emplace(NormalizedPath(name), i);
  }
  return true;
}

int64_t ZipPack::Find(const std::string& normalized) const {
  auto it = entries_.find(normalized);
  return it == entries_.end() ? -1 : it->second;
}

std::vector<int64_t> ZipPack::Entries() const {
  std::vector<int64_t> indexes;
  for (const auto& entry : entries_) indexes.push_back(entry.second);
  return indexes;
}

std::string ZipPack::Name(int64_t index) const {
  const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(index), 0);
  return name ? name : "";
}

int64_t ZipPack::ModifiedTime(int64_t index) const {
  zip_stat_t st;
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) return 0;
  return (st.valid & ZIP_STAT_MTIME) ? static_cast<int64_t>(st.mtime) : 0;
}

bool ZipPack::Read(int64_t index, std::vector<uint8_t>* bytes) const {
  zip_stat_t st;
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
  if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || st.size > INT_MAX) return false;
  // Deflate packs at most about 1032 to 1: a larger claim is a damaged or
  // hostile entry, refused before anything is allocated.
  if (st.size / 1032 > st.comp_size + 1) return false;
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return false;
  bytes->assign(static_cast<size_t>(st.size), 0);
  zip_int64_t total = 0;
  while (total < static_cast<zip_int64_t>(st.size)) {
    zip_int64_t n = zip_fread(file, bytes->data() + total, st.size - total);
    if (n <= 0) break;
    total += n;
  }
  // One byte more than announced also means a damaged entry.
  uint8_t extra;
  bool ok = total == static_cast<zip_int64_t>(st.size) && zip_fread(file, &extra, 1) == 0;
  zip_fclose(file);
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace filesystem
