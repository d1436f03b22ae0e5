// Loads arbitrary bytes as a test-editor level file over a terrain, so that
// the vegetation, film and object chunks all reach their readers; then
// evaluates the loaded films and saves the level again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "editorhost/editor_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/editor_level_fuzz_" + std::to_string(getpid()) + ".bin";
  if (!WriteFuzzInput(path, data, size)) return 0;
  editorhost::EditorHost host;
  host.scene().CreateTerrain(4, 4, 400, 50, 400, 0);
  host.LoadLevel(path.c_str());
  IEngineFilmTable* table = host.scene().GetFilmTable();
  for (int i = 0; i < FILM_TABLE_SIZE; ++i)
    if (IEngineFilm* film = table->GetFilm(i)) film->SetTime(1.0f, 0.0f);
  host.SaveLevel(path.c_str());
  std::remove(path.c_str());
  return 0;
}
