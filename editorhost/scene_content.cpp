// The level's content models as the scene and the level hand them out.
#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "editorhost/vegetation.h"

namespace editorhost {

IEngineTreeManager* Scene::GetTreeManager() {
  m_host.Record("IEngineScene::GetTreeManager");
  return hasTreeManager ? m_trees.get() : nullptr;
}

IEngineGrassManager* Scene::GetGrassManager() {
  m_host.Record("IEngineScene::GetGrassManager");
  return hasGrassManager ? m_grass.get() : nullptr;
}

IEngineFilmTable* Scene::GetFilmTable() {
  m_host.Record("IEngineLevel::GetFilmTable");
  return hasFilmTable ? m_films.get() : nullptr;
}

}  // namespace editorhost
