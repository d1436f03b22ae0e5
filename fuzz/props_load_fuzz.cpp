// Parses the input after the member header, as a property text file would
// be, and loads every top-level node as a member; then exercises the loaded
// members' display text and copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/parser/parser.h"
#include "shared/props/member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = MEMBER_INI_FILE_HEADER;
  text.append(reinterpret_cast<const char*>(data), size);
  CTCPARSE_KEYWORD* root =
      Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "fuzz.txt");
  for (const CTCPARSE_KEYWORD* node = root; node; node = node->next) {
    CMember member;
    member.LoadIniFileKey(node);
    std::string shown;
    member.GetValue().GetText(shown);
    member.GetEnumText(shown);
    CMember copy;
    copy.CopyFrom(member);
  }
  delete root;
  return 0;
}
