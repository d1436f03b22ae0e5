// Arbitrary bytes as a film key-parameter file: the reader must stop
// cleanly, and records it read in full must come back unchanged through the
// writer.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"

#include "plugins/zozur/timeline/key_params_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = FuzzScratchFolder("zozur_fkd_fuzz") + "/in.fkd";
  static const std::string out = FuzzScratchFolder("zozur_fkd_fuzz") + "/out.fkd";
  if (!WriteFuzzInput(in, data, size)) return 0;
  Zozur::FilmKeyDisplayParams records[Zozur::KEY_KIND_RECORDS];
  if (!Zozur::ReadKeyParamsFile(in.c_str(), records)) return 0;
  if (!Zozur::WriteKeyParamsFile(out.c_str(), records)) __builtin_trap();
  Zozur::FilmKeyDisplayParams again[Zozur::KEY_KIND_RECORDS];
  if (!Zozur::ReadKeyParamsFile(out.c_str(), again)) __builtin_trap();
  for (int kind = 0; kind < Zozur::KEY_KIND_RECORDS; ++kind) {
    const Zozur::FilmKeyDisplayParams& a = records[kind];
    const Zozur::FilmKeyDisplayParams& b = again[kind];
    if (a.visible != b.visible || a.rectHeight != b.rectHeight || a.normalColor != b.normalColor ||
        a.highlightColor != b.highlightColor)
      __builtin_trap();
  }
  return 0;
}
