// The lightmap plug-in object: editor lights, the level's lighting settings,
// registrations, events, request 15, property-tab tests and level chunks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugins/raylet/light_container.h"
#include "plugins/raylet/plugin_lparams.h"
#include "platform/mfc/resources.h"
#include "shared/plugin/plugin_base.h"

namespace Raylet {

class CLightSpecTab;
class CObjectLightmapDlg;
class CTerrainLightmapDlg;

// Chunk ids of the level file.
enum : uint16_t {
  CHUNK_RAYLET_LIGHTS_OLD = 5400,
  CHUNK_RAYLET_OBJECT_PARAMS_OLD = 5401,
  CHUNK_RAYLET_LIGHT_LIST = 5402,
  CHUNK_RAYLET_LIGHT_V1 = 5403,
  CHUNK_RAYLET_TERRAIN_COLOURS = 5404,
  CHUNK_RAYLET_TERRAIN_LIGHTMAP = 5405,
  CHUNK_RAYLET_OBJECT_PARAMS_V2 = 5406,
  CHUNK_RAYLET_OBJECT_PARAMS_V3 = 5407,
  CHUNK_RAYLET_OBJECT_VECTOR = 5408,
  CHUNK_RAYLET_OBJECT_PARAMS_V4 = 5409,
  CHUNK_RAYLET_OBJECT_PARAMS_V5 = 5410,
  CHUNK_RAYLET_LIGHT_V2 = 5411,
  CHUNK_RAYLET_LIGHT = 5412,
  CHUNK_RAYLET_OBJECT_PARAMS = 5413,
};

// Which property tabs a selection gets.
struct SSelectionTabs {
  bool light;
  bool terrain;
  bool object;
};

class IPluginImpl : public CPluginBase {
 public:
  IPluginImpl();
  ~IPluginImpl() override;

  // IPlugin
  void DeleteObjectParams(IEngineObject* object) override;
  void AddPropertyTabs() override;
  bool UpdatePropertyTabs() override;
  void GetCommandText(int index, int localCommand, char* out) override;
  void Initialize() override;
  void Activate(bool on) override;
  void Shutdown() override;
  void OnCommand(int index, int localCommand) override;
  void OnNew() override;
  int* GetID(int* out) override;
  int GetType() override { return PLUGIN_TYPE_RAYLET; }
  void Render() override;
  void OnEvent(int code, void* param) override;
  void OnRequest(int code, int sender, void* in, void* out) override;
  bool SaveObjectChunks(fs::file* file, IEngineObject* object) override;
  bool LoadChunk(IEngineObject* object, fs::file* file, uint16_t id, int size) override;
  bool IsOwnChunk(int, uint16_t id) override;
  bool OwnsObjectClass(const char* className) override;
  void SaveObject(fs::file* file, IEngineObject* object) override;
  IEngineObject* CreateObject(fs::file* file, const char* className, IEngineObject* parent, int size) override;

  // Per-object parameters and lights.
  void GetObjectLightParams(IEngineObject* object, SObjectLightParams* out);
  void InitObjectParams(IEngineObject* object);
  void CollectSceneLights();
  // One object of the scene as CollectSceneLights takes it.
  void CollectSceneObject(IEngineObject* object);
  void CollectFreeLights(CLightContainer& container);
  void CollectModelLights(IEngineObject* object);
  bool IsUnderGroupedModel(IEngineObject* object);
  void PropagateWorldAmbient();
  void ResetGroupAmbients();
  void SetAmbientRecursive(IEngineObject* object, float red, float green, float blue);
  void MarkSelectedLights();
  void OnLevelLoaded(void* param);
  void OnAddLoadedObjectsToGrid();
  void OnObjectsAdded(const SObjectsAddedEvent* added);
  void SetSunColourInLevel();
  // The world ambient to every outside object, then each group's own
  // ambient to the group and everything below it.
  void PropagateGroupAmbients();

  // Lighting models and generation requests of the tabs.
  bool SaveLightingModel(IEngineObject* object, const char* path, const char* name);
  // With `perObject`, each object's own "<model>_0.lmf" (under the data
  // path, LightingModelBase) instead of `path`. One line "name(id): why"
  // per model object that got no light; "" when every one got its model.
  std::string LoadLightingModelsForObjects(CPooledList* objects, const char* path, bool perObject);
  // Deletes the light objects through the editor, their records with them;
  // false when any of them is still in the scene afterwards (the editor
  // refused), whose record then stays.
  bool DeleteLightObjects(const std::vector<IEngineObject*>& objects);
  void RequestGenerateLightmapsForObjects(CPooledList* objects);
  void RequestGenerateTerrainLightmap();
  // Removes the lightmap file of every listed model object (the name the
  // lightmap manager gives for its model and id) and has it reload its
  // lightmaps.
  void DeleteLightmapsForObjects(CPooledList* objects);
  // The sun light of one generation run, made through "Control" from the
  // level's environment (a leftover is deleted first); deleting it also
  // drops its light record.
  void CreateTemporarySun();
  void DeleteTemporarySun();
  // Taking out removes the helper objects that are in the level's grid and
  // lists them; putting back returns the listed ones and empties the list.
  void SwapHelperObjects(bool putBack, CPooledList* list);
  // The three selection tests of the property tabs; null is empty.
  SSelectionTabs EvaluateTabs(CPooledList* selection);

  CLightContainer& EditorLights() { return m_lights; }
  CLightContainer& ModelLights() { return m_modelLights; }
  const SObjectTemplate* LightTemplate() const { return m_lightTemplate; }
  int DebugChannel() const { return m_channel; }
  const SSelectionTabs& LastTabs() const { return m_lastTabs; }
  // The tabs, null until first shown.
  CLightSpecTab* LightTab() const { return m_lightTab.get(); }
  CTerrainLightmapDlg* TerrainTab() const { return m_terrainTab.get(); }
  CObjectLightmapDlg* ObjectTab() const { return m_objectTab.get(); }

  // Settings, in the order of the plug-in's table.
  int objectRaytraceBoth = 0;
  int terrainRaytraceBoth = 0;
  float sunColour[3] = {1, 1, 1};
  float worldAmbient[3] = {0.1f, 0.1f, 0.1f};
  int useSun = 1;
  int preview = 0;
  IEngineObject* temporarySun = nullptr;
  int useExtents = 0;
  std::string secondFileName;
  int terrainHeight = 512;
  int terrainWidth = 512;
  float extents[6] = {0, 0, 0, 0, 0, 0};  // minimum x, y, z, maximum x, y, z
  std::string terrainFileName;
  unsigned char creatingSun = 0;
  // While set, an objects-added event only marks the scene to be collected
  // once the flag is cleared (see CollectLater).
  bool collectLater = false;
  bool collectPending = false;

 private:
  bool LoadObjectParams(IEngineObject* object, ChunkReader& in, uint16_t id);
  void LoadLightList(IEngineObject* level, ChunkReader& in);
  void LoadOldLights(IEngineObject* level, ChunkReader& in);
  void LoadTerrainSettings(ChunkReader& in);
  bool IsHelperClass(IEngineObject* object);
  bool DerivesFrom(IEngineObject* object, const char* base);
  void ForgetAllLights();
  void DestroyTabs();

  const SObjectTemplate* m_lightTemplate = nullptr;
  int m_channel = -1;
  CLightContainer m_lights;
  CLightContainer m_modelLights{true};
  bool m_registered = false;
  SSelectionTabs m_lastTabs = {false, false, false};
  std::unique_ptr<CTerrainLightmapDlg> m_terrainTab;
  std::unique_ptr<CLightSpecTab> m_lightTab;
  std::unique_ptr<CObjectLightmapDlg> m_objectTab;
};

// The plug-in's one object.
IPluginImpl& Plugin();

// The module's resources.
extern const AFX_RESOURCE_TABLE kResources;

}  // namespace Raylet
