// Writing and reading back many member blocks: guards against work that grows
// faster than the number of members.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "shared/file/file.h"
#include "shared/parser/parser.h"
#include "shared/props/member.h"

namespace {

// Uses TMPDIR when it is set and not empty, and /tmp otherwise.
std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/props_text_bench.txt";
}

void BM_WriteAndReadMembers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = TempPath();
  for (auto _ : state) {
    {
      fs::file file;
      file.Open(path.c_str(), 1);
      CMember::SaveIniFileHeader(file);
      for (int i = 0; i < count; ++i) {
        // Each member is named "Member i" and points at the loop counter i as an int.
        CMember member(("Member " + std::to_string(i)).c_str(), MEMBER_INT, &i, nullptr, 0);
        member.SaveToIniFile(file, 2);
      }
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is read into memory, and the parser works on that copy.
    std::string bytes = text.str();
    CTCPARSE_KEYWORD* root =
        Parser_GetTreeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()), "bench");
    int loaded = 0;
    // Walks the top-level entries through next, counting each one that LoadIniFileKey accepts.
    for (const CTCPARSE_KEYWORD* node = root; node; node = node->next) {
      CMember member;
      loaded += member.LoadIniFileKey(node) ? 1 : 0;
    }
    delete root;
    // Skips when fewer or more entries load than were written.
    if (loaded != count) state.SkipWithError("members lost");
  }
  std::remove(path.c_str());
  // Together with Complexity() below, this lets the library fit how time grows from 1,000 to
  // 10,000 members.
  state.SetComplexityN(count);
}

BENCHMARK(BM_WriteAndReadMembers)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
