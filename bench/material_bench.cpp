// Parsing and walking a material of three blocks (3 passes, 6 texture units),
// against the parse alone of the same text. The texture files the material
// names exist (in a fresh current folder), load deferred, and stay shared by
// name through a walk made before the timing, as in a running engine: no
// file look-up is measured.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/renderer/material_mgr.h"
#include "shared/log/engine_exception.h"
#include "shared/parser/parser.h"

namespace {

const char kMaterial[] =
    "// three blocks, the last one the fallback\r\n"
    "Shader()\r\n"
    "{\r\n"
    "\tSortWeight(\"translucent2\")\r\n"
    "\tCull(\"ccw\")\r\n"
    "\tStream(\"tangent\", 0)\r\n"
    "\tPass()\r\n"
    "\t{\r\n"
    "\t\tLighting()\r\n"
    "\t\tAmbientColor(0.2, 0.2, 0.2, 1)\r\n"
    "\t\tDiffuseColor(1, 1, 1, 1)\r\n"
    "\t\tBlendFunc(\"src_alpha\", \"inv_src_alpha\")\r\n"
    "\t\tAlphaFunc(\"greater\", 128)\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tColorOp(\"mul\", \"texture\", \"diffuse\", \"current\")\r\n"
    "\t\t\tTexture() { Image(\"rock.png\") AddressFunc(\"wrap\", \"wrap\", \"clamp\") Filtering(\"linear_mip_linear\") }\r\n"
    "\t\t}\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tTexMod(\"translate\", \"lin\", 0, 0.5, 1, \"none\", 0, 0, 0)\r\n"
    "\t\t\tTexture() { Image(\"detail.png\") MapChannel(1) Anisotropy(4) }\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n"
    "Shader()\r\n"
    "{\r\n"
    "\tSortWeight(\"opaque\")\r\n"
    "\tPass()\r\n"
    "\t{\r\n"
    "\t\tSpecularColor(1, 1, 1, 1)\r\n"
    "\t\tSpecularPow(16)\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tTexGen(\"reflection\")\r\n"
    "\t\t\tTexture() { Cubemap(\"sky.dds\") Quality(\"high\") }\r\n"
    "\t\t}\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tColorOp(\"add\", \"texture\", \"current\", \"current\")\r\n"
    "\t\t\tTexture() { Image(\"glow.png\") LodBias(-1) }\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n"
    "Shader()\r\n"
    "{\r\n"
    "\tPass()\r\n"
    "\t{\r\n"
    "\t\tDepthFunc(\"lequal\", 1)\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tTexture() { Image(\"rock.png\") }\r\n"
    "\t\t}\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tTexture() { Image(\"rock_alpha.png\") MapChannel(1) }\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n";

std::string Text() { return std::string(CMaterialMgr::kDeclarations) + kMaterial; }

// A fresh folder holding the texture files of kMaterial, made current.
bool TexturesInPlace() {
  static const bool ready = [] {
    char folder[] = "/tmp/material_benchXXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return false;
    for (const char* name : {"rock.png", "detail.png", "sky.dds", "glow.png", "rock_alpha.png"}) {
      FILE* file = std::fopen(name, "wb");
      if (!file) return false;
      std::fclose(file);
    }
    return true;
  }();
  return ready;
}

CTCPARSE_KEYWORD* ParseText(const std::string& text) {
  return Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "bench.mat");
}

void BM_MaterialParseOnly(benchmark::State& state) {
  const std::string text = Text();
  for (auto _ : state) {
    std::unique_ptr<CTCPARSE_KEYWORD> tree(ParseText(text));
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaterialParseOnly);

void BM_MaterialParseAndWalk(benchmark::State& state) {
  if (!TexturesInPlace()) return state.SkipWithError("no folder");
  const std::string text = Text();
  CMaterialMgr mgr;
  mgr.Init();
  mgr.defer_textures = true;
  // Walks every block of the text into `materials` (one each, or all into
  // the first); how many walked.
  auto walk = [&](SMaterial* materials, bool each) {
    std::unique_ptr<CTCPARSE_KEYWORD> tree(ParseText(text));
    int walked = 0;
    for (const CTCPARSE_KEYWORD* entry = tree.get(); entry; entry = entry->next) {
      SMaterial* material = each ? &materials[walked] : materials;
      mgr.BeginMaterial(material);
      try {
        mgr.ParseEntry(entry, material, -1);
        mgr.FinishMaterial(material);
        ++walked;
      } catch (const CEngineException&) {
      }
    }
    return walked;
  };
  SMaterial shared[3];
  for (SMaterial& m : shared) m.name = "shared.mat";
  if (walk(shared, true) != 3) state.SkipWithError("a block failed");
  SMaterial material;
  material.name = "bench.mat";
  for (auto _ : state) {
    if (walk(&material, false) != 3) state.SkipWithError("a block failed");
  }
  mgr.ClearMaterial(&material);
  for (SMaterial& m : shared) mgr.ClearMaterial(&m);
  mgr.Shutdown();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaterialParseAndWalk);

}  // namespace
