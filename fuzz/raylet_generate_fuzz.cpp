// Feeds the lightmap generator arbitrary base-model bytes. The entities are
// the names the model decodes with (so lit nodes are reached) and one it
// lacks; an omni and a directional light shine, and every shadow ray hits a
// blended surface whose texture is missing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "platform/host/engine.h"
#include "plugins/raylet/lgen.h"

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const float* Identity(void*, int) { return kIdentity; }

bool HitHalfway(void* context, const Vector3* from, Vector3* to, int, const STraceSurface** surface, float* uv) {
  *to = {(from->x + to->x) * 0.5f, (from->y + to->y) * 0.5f, (from->z + to->z) * 0.5f};
  if (surface) *surface = static_cast<const STraceSurface*>(context);
  if (uv) uv[0] = uv[1] = 0.25f;
  return true;
}

// A scratch folder with its LMaps folder, removed at exit.
struct Scratch {
  std::string dir = "/tmp/raylet_generate_fuzz_" + std::to_string(getpid()) + "/";
  bool made = mkdir(dir.c_str(), 0700) == 0 && mkdir((dir + "LMaps").c_str(), 0700) == 0;
  ~Scratch() {
    std::remove((dir + "LMaps/base_7.lmap").c_str());
    rmdir((dir + "LMaps").c_str());
    std::remove((dir + "base.3da").c_str());
    rmdir(dir.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  if (!scratch.made) return 0;
  const std::string& dir = scratch.dir;
  const std::string base = dir + "base.3da";
  if (!WriteFuzzInput(base, data, size)) return 0;

  SLGenModel model{base, {}};
  Image3DA probe(size ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>());
  if (Relocate3DA(probe, k3DALightmapVersion))
    for (const S3DANode& node : probe.nodes()) model.entities.push_back({node.name, 1, 1});
  model.entities.push_back({"no such node", 1, 1});

  static CLightmapMgr manager;
  manager.SetEnabled(true);
  manager.SetLevelDir(dir.c_str());
  STraceSurface surface;
  surface.material.alphaBlend = 1;
  surface.textureName = dir + "missing.tga";

  CLGen gen;
  SLGenLight omni;
  omni.type = 0;
  omni.position = {10, 20, 30};
  omni.attenuationRange = 500;
  gen.AddLight(omni);
  SLGenLight sun;
  sun.type = 2;
  sun.direction = {0.3f, -1, 0.2f};
  sun.position = {-0.3f * 1e6f, 1e6f, -0.2f * 1e6f};
  gen.AddLight(sun);
  gen.SetAmbient(0.1f, 0.1f, 0.1f);
  gen.SetLightmapManager(&manager);
  gen.SetXformCallback(Identity, nullptr);
  gen.SetOcclusionCallback(HitHalfway, &surface);
  gen.Generate(7, model);
  return 0;
}
