// Helpers shared by the material grammar walker's files.
#pragma once

#include <cstdint>

#include "engine/renderer/material_maps.h"
#include "engine/renderer/stream_usage.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

// Throws the walker's exception; texts from files only ever as %s arguments.
#define MATERIAL_THROW(...) throw CEngineException(Log_Format(__VA_ARGS__), "material", __LINE__)

// "unknown keyword: '%s: %s: %s'." with the three texts.
[[noreturn]] void Material_ThrowUnknown(const char* material, const char* keyword, const char* third);

// The value of `word` in `map`; an absent word throws the unknown-keyword
// text with (material, keyword, word).
int32_t Material_Lookup(const MaterialMap& map, const char* material, const char* keyword, const char* word);

// The element of a usage the material code appends: the usage's default
// type and semantic, mode 514, the usage index as source channel.
SStreamElement Material_UsageElement(int usage, int index);
