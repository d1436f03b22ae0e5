// Deleting objects' lightmap files: the file the writer names for the
// object's model and id goes, nothing else.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "shared/file/file.h"
#include "plugins/raylet/tests/raylet_fixture.h"

namespace testing_raylet {
namespace {

// Touch writes a small file and fails the test if the path cannot be opened. Exists checks only
// whether stat succeeds.
class LightmapFilesTest : public RayletTest {
 protected:
  static void Touch(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on.
    ASSERT_NE(file, nullptr) << path;
    std::fputs("lmap", file);
    std::fclose(file);
  }
  static bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }
};

TEST_F(LightmapFilesTest, RemovesTheWritersFileAndReloads) {
  ASSERT_EQ(mkdir("level", 0755), 0);
  ASSERT_EQ(mkdir("level/LMaps", 0755), 0);
  // The trailing slash matters, because the "LMaps/" folder is joined directly to this directory.
  scene().levelDirectory = "level/";
  SceneObject* crate = Add("Crate12", "Model", editorhost::KIND_MODEL);
  crate->id = 7;
  // The file name comes from the model file's stem plus the object id: "models/Crate.3da" with id
  // 7 gives Crate_7.lmap.
  crate->model.path = "models/Crate.3da";
  SceneObject* lamp = Add("Lamp3", "Model", editorhost::KIND_MODEL);
  lamp->id = 9;
  // The stem keeps its case, so this object's file is crate_9.lmap, not Crate_9.lmap.
  lamp->model.path = "models/crate.3da";
  SceneObject* bare = Add("Bare", "Model", editorhost::KIND_MODEL);  // no model: nothing to remove
  bare->id = 11;
  // The last three names use the object's own name or another id, so they must survive both
  // deletions.
  for (const char* name : {"Crate_7.lmap", "crate_9.lmap", "Lamp_9.lmap", "Crate_8.lmap", "Crate12_7.lmap"})
    Touch(std::string("level/LMaps/") + name);

  CPooledList list;
  list.AddTail(static_cast<IEngineObject*>(crate));
  plugin().DeleteLightmapsForObjects(&list);
  EXPECT_FALSE(Exists("level/LMaps/Crate_7.lmap"));
  // Each processed object is reloaded once, with its id and the level directory.
  EXPECT_EQ(crate->lightmapReloads, (std::vector<std::pair<int, std::string>>{{7, "level/"}}));

  CPooledList rest;
  rest.AddTail(static_cast<IEngineObject*>(lamp));
  rest.AddTail(static_cast<IEngineObject*>(bare));
  plugin().DeleteLightmapsForObjects(&rest);
  EXPECT_FALSE(Exists("level/LMaps/crate_9.lmap"));
  for (const char* kept : {"Lamp_9.lmap", "Crate_8.lmap", "Crate12_7.lmap"})
    EXPECT_TRUE(Exists(std::string("level/LMaps/") + kept)) << kept;
  EXPECT_EQ(lamp->lightmapReloads, (std::vector<std::pair<int, std::string>>{{9, "level/"}}));
  // An object without a model has no file to remove but is still reloaded once.
  EXPECT_EQ(bare->lightmapReloads.size(), 1u);
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
}  // namespace testing_raylet
