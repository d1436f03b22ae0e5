// The terrain's height-map and STL files, its brush display and its
// replacement from the height map "Environment" names.
#include <algorithm>
#include <cstring>

#include "editorhost/editor_host.h"
#include "editorhost/host_files.h"
#include "shared/math/matrix4.h"

namespace editorhost {

namespace {

// A null text is recorded as "(null)".
std::string Text(const char* text) { return text ? text : "(null)"; }

const int kEnvironmentHeightMapName = 16;

}  // namespace

bool Terrain::WriteHeightMap(const char* name, const float* in, unsigned width, unsigned height) {
  m_host.Record("IEngineTerrain::WriteHeightMap", Args({Text(name), in ? "heights" : "(null)",
                                                        std::to_string(width), std::to_string(height)}));
  if (!name || !*name) {
    m_host.Fail("IEngineTerrain::WriteHeightMap: no file name");
    return false;
  }
  // Without heights the terrain's own grid is written. The given size must then be 0 x 0 or
  // exactly the grid's.
  if (!in) {
    if ((width || height) && (width != nx + 1 || height != nz + 1)) {
      m_host.Fail("IEngineTerrain::WriteHeightMap: the terrain has " + std::to_string(nx + 1) + " x " +
                  std::to_string(nz + 1) + " heights");
      return false;
    }
    in = heights.data();
    width = nx + 1;
    height = nz + 1;
  }
  const std::vector<uint8_t> bytes = EncodeHeightMap(in, width, height);
  // An empty encoding means the size cannot be encoded.
  if (bytes.empty()) {
    m_host.Fail("IEngineTerrain::WriteHeightMap: " + std::to_string(width) + " x " + std::to_string(height) +
                " heights cannot be written");
    return false;
  }
  std::string error;
  if (!WriteFileWhole(m_host.DataFile(name), bytes, &error)) {
    m_host.Fail("IEngineTerrain::WriteHeightMap: " + error);
    return false;
  }
  return true;
}

bool Terrain::ExportSTL(const char* path) {
  m_host.Record("IEngineTerrain::ExportSTL", Text(path));
  // Counted before the checks, so failed exports count too.
  ++stlExports;
  if (!path || !*path) {
    m_host.Fail("IEngineTerrain::ExportSTL: no file name");
    return false;
  }
  std::string error;
  // The path is used as given, not resolved through DataFile as height maps are.
  if (!WriteFileWhole(path, EncodeTerrainStl(heights, nx, nz, size[0], size[2]), &error)) {
    m_host.Fail("IEngineTerrain::ExportSTL: " + error);
    return false;
  }
  return true;
}

void Terrain::SetBrushMaterial(const char* material) {
  m_host.Record("IEngineTerrain::SetBrushMaterial", Text(material));
  // Null clears the material to empty, which means no brush.
  brushMaterial = material ? material : "";
}

void Terrain::SetBrushMaskTexture(unsigned texture) {
  m_host.Record("IEngineTerrain::SetBrushMaskTexture", std::to_string(texture));
  // Texture 0 is accepted and clears the mask; any other id must be a known texture.
  if (texture && !m_host.scene().IsTexture(texture))
    return m_host.Fail("IEngineTerrain::SetBrushMaskTexture: no texture " + std::to_string(texture));
  brushMaskTexture = texture;
}

void Terrain::SetBrushMaskMatrix(const Matrix4& matrix) {
  m_host.Record("IEngineTerrain::SetBrushMaskMatrix");
  // The matrix's 16 floats are copied as laid out.
  std::memcpy(brushMaskMatrix, &matrix, sizeof brushMaskMatrix);
}

void Terrain::DrawTexture(const MinMaxBox& box, unsigned texture) {
  m_host.Record("IEngineTerrain::DrawTexture", std::to_string(texture));
  if (!m_host.scene().IsTexture(texture))
    return m_host.Fail("IEngineTerrain::DrawTexture: no texture " + std::to_string(texture));
  m_host.scene().frame.textures.push_back({box, texture});
}

void Terrain::Replace(const HeightMap& map) {
  // size is kept, so the new counts change the cell sizes. Heights are taken as the map gives
  // them.
  nx = map.width - 1;
  nz = map.height - 1;
  heights = map.heights;
}

void Scene::TerrainReplaced() {
  m_host.Record("IEngineScene::TerrainReplaced");
  // Every check runs before Replace, so any failure leaves the terrain unchanged.
  if (!m_terrain) return m_host.Fail("IEngineScene::TerrainReplaced: the level has no terrain");
  std::string name;
  if (!m_host.HeightMapName(&name) || name.empty())
    return m_host.Fail("IEngineScene::TerrainReplaced: \"Environment\" names no height map");
  HeightMap map;
  std::string error;
  if (!ReadHeightMapFile(m_host.DataFile(name), &map, &error))
    return m_host.Fail("IEngineScene::TerrainReplaced: " + name + ": " + error);
  m_terrain->Replace(map);
}

std::string EditorHost::DataFile(const std::string& name) const {
  // Empty names, names starting with '/' and an empty dataPath pass through unchanged. Otherwise
  // one separator is added. Example: "data" or "data/" with "h.raw" both give "data/h.raw".
  if (name.empty() || name[0] == '/' || dataPath.empty()) return name;
  const char last = dataPath.back();
  return last == '/' || last == '\\' ? dataPath + name : dataPath + "/" + name;
}

bool EditorHost::HeightMapName(std::string* name) {
  std::string in;
  // A loaded "Environment" plug-in is asked first and counts as success even if it leaves name
  // empty; TerrainReplaced checks for that.
  if (LoadedPlugin* environment = FindPlugin("Environment")) {
    Call(environment, "OnRequest", [&] {
      environment->plugin->OnRequest(kEnvironmentHeightMapName, 0x4000, &in, name);
    });
    return true;
  }
  // Without the plug-in, the configured name is used. false when neither exists.
  if (!environmentName) return false;
  *name = *environmentName;
  return true;
}

}  // namespace editorhost
