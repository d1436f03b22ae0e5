// Sample materials: the Shader files the sample models name, each a single
// fixed-function block so that every device draws it. Written with CR LF
// line ends, as the hand-written files of the data folder are.
#include "sample_data.h"

namespace {

// Copies the text byte by byte and puts a CR before every LF, so "a\nb" becomes a, CR, LF, b; the
// closing null is not copied. Text that already holds CR LF would come out with two CRs before its
// LF.
std::vector<uint8_t> Text(const char* text) {
  std::vector<uint8_t> out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') out.push_back('\r');
    out.push_back(static_cast<uint8_t>(*c));
  }
  return out;
}

}  // namespace

// Each raw string starts right after its opening delimiter and ends after a final line end, so
// every file begins with its comment line and ends with CR LF after the closing brace. Paths are
// relative to the data folder given to make_sample_data.
std::vector<SampleFile> SampleMaterials() {
  return {
      {"materials/alphatest.mat", Text(R"(// Leaves: the PNG's own alpha tested against the variable alpha_ref.
Shader()
{
  Cull("none")
  Stream("texcoord", 0)
  Pass()
  {
    AlphaFunc("greater", %alpha_ref)
    TMU()
    {
      Texture()
      {
        Image("textures/leaves.png")
      }
    }
  }
}
)")},
      {"materials/hull.mat", Text(R"(// Collision hulls: never drawn; surface flag 4 for the collision data.
Shader()
{
  SurfaceFlag(4)
  Pass()
  {
  }
}
)")},
      {"materials/lightmapped.mat", Text(R"(// Baked light: the checker modulated by the lightmap (white.png without one).
Shader()
{
  Stream("texcoord", 0)
  Stream("texcoord", 3)
  Pass()
  {
    TMU()
    {
      Texture()
      {
        Image("textures/checker.tga")
      }
    }
    TMU()
    {
      ColorOp("mul", "texture", "current", "current")
      Texture()
      {
        MapChannel(3)
        Lightmap()
      }
    }
  }
}
)")},
      {"materials/skinned.mat", Text(R"(// Skinned meshes: blended on the processor, lit.
Shader()
{
  Stream("normal", 0)
  Stream("texcoord", 0)
  Pass()
  {
    Lighting()
    TMU()
    {
      Texture()
      {
        Image("textures/checker.tga")
      }
    }
  }
}
)")},
      {"materials/stone.mat", Text(R"(// Opaque, textured with the DXT1 stone.
Shader()
{
  Stream("normal", 0)
  Stream("texcoord", 0)
  Pass()
  {
    Lighting()
    TMU()
    {
      Texture()
      {
        Image("textures/stone.dds")
      }
    }
  }
}
)")},
      {"materials/textured.mat", Text(R"(// Opaque, textured with the checker.
Shader()
{
  Stream("normal", 0)
  Stream("texcoord", 0)
  Pass()
  {
    Lighting()
    TMU()
    {
      Texture()
      {
        Image("textures/checker.tga")
      }
    }
  }
}
)")}};
}
