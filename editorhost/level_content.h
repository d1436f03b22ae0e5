// The level's content models in the level file. Loaders read within `end`
// and throw std::runtime_error or fs::file_exception on damaged data.
#pragma once

#include <string>

#include "shared/file/file.h"

namespace editorhost {

class Scene;

// Trees and grass: the payload of the level object's vegetation chunk.
void SaveVegetation(Scene& scene, fs::file& file);
// Replaces the scene's trees and grass (the grids stay); what does not fit
// the grids is counted into `dropped`.
void LoadVegetation(Scene& scene, fs::file& file, int end, std::string* dropped);
// Every film with its tracks and keys.
void SaveFilms(Scene& scene, fs::file& file);
// Replaces the films; object ids resolve against the scene as it stands.
void LoadFilms(Scene& scene, fs::file& file, int end);

}  // namespace editorhost
