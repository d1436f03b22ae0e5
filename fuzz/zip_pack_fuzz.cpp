// Opens the input as a ZIP pack and reads every entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem/zip_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto pack = filesystem::ZipPack::OpenMemory(data, size, &error);
  if (!pack) return 0;
  std::vector<uint8_t> bytes;
  for (int64_t index : pack->Entries()) {
    pack->Read(index, &bytes);
    pack->ModifiedTime(index);
    pack->Find(pack->Name(index));
  }
  return 0;
}
