// The film plug-in's level-file chunks.
#pragma once

#include <cstdint>

namespace Zozur {

enum : uint16_t {
  CHUNK_VIRTUAL_OLD = 5750,       // level, old files: object data per sub-chunk
  CHUNK_VIRTUAL_OBJECTS = 5752,   // level: one CHUNK_VIRTUAL_OBJECT each
  CHUNK_VIRTUAL_OBJECT = 5753,    // former class name, object data
  CHUNK_VIRTUAL_ACTOR = 5754,     // film table: an actor saved under its former class
  CHUNK_FILM_PARAMS = 5780,       // level: the level's list, then the camera records
  CHUNK_PARAMS_LIST_V0 = 5781,
  CHUNK_LIGHT_HELPERS = 5782,     // level: one CHUNK_LIGHT_HELPER each
  CHUNK_LIGHT_HELPER = 5783,      // u32 kind, u8 sun, object data
  CHUNK_PARAMS_LIST = 5784,
  CHUNK_VIEW_SETTINGS = 5785,     // level: 200 x 11 words
  CHUNK_PARAMS_RECORD = 5786,
};

}  // namespace Zozur
