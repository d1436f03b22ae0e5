// "r_device.scr" (device tweaks per adapter) and "r_init.scr" (debug models,
// default model and material).
#include "engine/renderer/device_config.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/parser_params.h"
#include "engine/model/file3da_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/crt/crt.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/parser/ctcparse.h"
#include "shared/parser/parser.h"

const char kDeviceConfigFile[] = "r_device.scr";
const char kInitConfigFile[] = "r_init.scr";

namespace {

// Names are matched case-insensitively by TweakBit, and the spelling reported is the one in this
// table.
struct TweakName {
  const char* name;
  uint32_t bit;
};

const TweakName kTweaks[] = {
    {"FORCE_RS_ALL", r_TWEAK_FORCE_RS_ALL},
    {"FORCE_RS_MATERIAL", r_TWEAK_FORCE_RS_MATERIAL},
    {"FORCE_RS_PASS", r_TWEAK_FORCE_RS_PASS},
    {"FORCE_RS_TFACTOR", r_TWEAK_FORCE_RS_TFACTOR},
    {"FORCE_RS_TEXGEN", r_TWEAK_FORCE_RS_TEXGEN},
    {"FORCE_RS_MATRIX", r_TWEAK_FORCE_RS_MATRIX},
    {"FORCE_RS_LIGHT", r_TWEAK_FORCE_RS_LIGHT},
    {"FORCE_RS_VSH_CONST", r_TWEAK_FORCE_RS_VSH_CONST},
    {"FORCE_RS_PSH_CONST", r_TWEAK_FORCE_RS_PSH_CONST},
    {"IGNORE_TEXFILTER_VALIDATE", r_TWEAK_IGNORE_TEXFILTER_VALIDATE},
    {"LOW_TERRAIN_QUALITY", r_TWEAK_LOW_TERRAIN_QUALITY},
    {"NO_PROJECTIVE_TEXTURES", r_TWEAK_NO_PROJECTIVE_TEXTURES},
    {"NO_NON_POW2_TEXTURES", r_TWEAK_NO_NON_POW2_TEXTURES},
    {"NO_PIXEL_SHADERS", r_TWEAK_NO_PIXEL_SHADERS},
    {"NO_VERTEX_SHADERS", r_TWEAK_NO_VERTEX_SHADERS},
    {"PROJECTIVE_COUNT3", r_TWEAK_PROJECTIVE_COUNT3},
    {"ZSTENCIL_SAME_BPP", r_TWEAK_ZSTENCIL_SAME_BPP},
    {"ZERO_SMALL_PS_CONSTS", r_TWEAK_ZERO_SMALL_PS_CONSTS},
    {"TEXCOORD_ID_XFORM", r_TWEAK_TEXCOORD_ID_XFORM},
};

using Tree = std::unique_ptr<CTCPARSE_KEYWORD>;

// Whether the node's first argument is the integer `id`.
bool HasId(const CTCPARSE_KEYWORD* node, DWORD id) {
  const CTCPARSE_PARAM* param = Parser_GetParam(node, 0);
  // Only an integer argument counts. The cast to DWORD makes -1 compare as 0xFFFFFFFF, and a
  // string id never matches.
  return param && param->type == CTCPARSE_TYPE_INT && static_cast<DWORD>(Parser_GetIntParam(node, 0)) == id;
}

// The first argument when it is a string, else null (no name).
const char* NameOf(const CTCPARSE_KEYWORD* node) {
  const CTCPARSE_PARAM* param = Parser_GetParam(node, 0);
  return param && param->type == CTCPARSE_TYPE_STRING ? Parser_GetStringParam(node, 0) : nullptr;
}

// ORs the bit of a Tweak entry into *word and logs it.
void AddTweak(const CTCPARSE_KEYWORD* node, uint32_t* word) {
  const char* spelling = nullptr;
  // A Tweak without a string name, or with an unknown name, is skipped without a log line. The log
  // shows the table's spelling, not the script's.
  const uint32_t bit = TweakBit(NameOf(node), &spelling);
  if (!bit) return;
  *word |= bit;
  Log_Printf("TweakSelected: %s\n", spelling);
}

// The script's tree, null for a script that parses to no entries (empty,
// comments only, declarations only); throws `missing` when the file cannot
// be read, or, when it exists but does not parse, "<where>: cannot parse
// <file>: " and the parser's report (its message, file and line).
Tree ReadConfig(const char* file, const char* missing, const char* where, const char* source, int line) {
  // A null tree has three possible causes, so they are told apart in order. A non-empty parser
  // report means a parse error. Otherwise, a file that exists and reads whole simply had no
  // entries. Anything else counts as missing.
  Tree tree(Parser_GetTreeFromTextFile(file));
  if (tree) return tree;
  const std::string report = Parser_GetLastError();
  if (!report.empty())
    throw CEngineException((std::string(where) + ": cannot parse " + file + ": " + report).c_str(), source, line);
  std::vector<char> text;
  if (FS_exists(file) && Parser_ReadWholeFile(file, &text)) return tree;  // read: no entries
  throw CEngineException(missing, source, line);
}

// The debug-model slot of an r_init.scr keyword, or -1.
int DebugModelSlot(const CTCPARSE_KEYWORD* node) {
  // The keyword order fixes the slot, which is the `kind` index DebugRender uses into
  // m_pDebugModels.
  static const char* const kKeywords[r_DEBUG_MODELS] = {"BBoxModel",      "BSphereModel",     "ODEBoxModel",
                                                        "ODESphereModel", "ODECylinderModel", "ODEConeModel"};
  for (int i = 0; i < r_DEBUG_MODELS; ++i)
    if (node->IsNamed(kKeywords[i])) return i;
  return -1;
}

}  // namespace

uint32_t TweakBit(const char* name, const char** spelling) {
  // *spelling is cleared first, so it is null whenever 0 is returned.
  if (spelling) *spelling = nullptr;
  if (!name) return 0;
  for (const TweakName& tweak : kTweaks) {
    if (_stricmp(name, tweak.name) == 0) {
      if (spelling) *spelling = tweak.name;
      return tweak.bit;
    }
  }
  return 0;
}

void CD3DRenderer::SetupDeviceInformation() {
  // Throws if the file is missing or does not parse. A file with no entries gives a null tree, and
  // the tweak word stays 0.
  Tree tree = ReadConfig(kDeviceConfigFile,
                         "CD3DRenderer::SetupDeviceInformation(..): No device config file: r_device.scr",
                         "CD3DRenderer::SetupDeviceInformation(..)", ".\\RendererD3D.cpp", 365);

  uint32_t word = 0;
  D3DADAPTER_IDENTIFIER9 id = {};
  // Without a Direct3D object, E_FAIL takes the logging branch and no tweak is set.
  const HRESULT hr = g_pD3D ? g_pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id) : E_FAIL;
  if (DXFailed(hr)) {
    Log_Printf("ERROR [CD3DRenderer::SetupDeviceInformation] GetAdapterIdentifier failed %s\n", DXErrorText());
  } else {
    // The arrays are forced to end in a terminator before they are printed with %s.
    id.Description[sizeof id.Description - 1] = 0;
    id.Driver[sizeof id.Driver - 1] = 0;
    // The 64-bit version is printed as four 16-bit parts, high to low. For example, HighPart
    // 0x00060014 and LowPart 0x000A0B0C print as 6.20.10.2828.
    const DWORD high = static_cast<DWORD>(id.DriverVersion.u.HighPart);
    const DWORD low = id.DriverVersion.u.LowPart;
    Log_Printf("VendorDesc: %s\n", id.Description);
    Log_Printf("VendorID: %d\n", static_cast<int>(id.VendorId));
    Log_Printf("DeviceID: %d\n", static_cast<int>(id.DeviceId));
    Log_Printf("Driver: %s, version: %i.%i.%i.%i\n", id.Driver, static_cast<int>(high >> 16),
               static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));

    // Every Vendor block with a matching id applies. Its direct Tweak entries apply to any device
    // of that vendor, and Device blocks apply only when the device id matches. Bits are ORed, so
    // repeats do nothing.
    for (const CTCPARSE_KEYWORD* vendor = tree.get(); vendor; vendor = vendor->next) {
      if (!vendor->IsNamed("Vendor") || !HasId(vendor, id.VendorId)) continue;
      for (const CTCPARSE_KEYWORD* entry = vendor->child; entry; entry = entry->next) {
        if (entry->IsNamed("Device")) {
          if (!HasId(entry, id.DeviceId)) continue;
          for (const CTCPARSE_KEYWORD* tweak = entry->child; tweak; tweak = tweak->next)
            if (tweak->IsNamed("Tweak")) AddTweak(tweak, &word);
        } else if (entry->IsNamed("Tweak")) {
          AddTweak(entry, &word);
        }
      }
    }
  }
  tree.reset();
  // The word replaces any earlier tweaks, so a failed adapter query leaves 0.
  m_uTweaks = word;
  Log_Printf("TweakFlags: %x\n", word);
}

bool CRenderer::Initialize(HWND, int, int, int, int, int) {
  Tree tree = ReadConfig(kInitConfigFile, "CD3DRenderer::Initialize(..): No config: r_init.scr",
                         "CD3DRenderer::Initialize(..)", ".\\Renderer.cpp", 121);
  // A script without entries sets nothing the renderer takes from it: the
  // first of its settings is named.
  if (!tree)
    throw CEngineException("CD3DRenderer::Initialize(..): r_init.scr has no entries: no DefaultModel", ".\\Renderer.cpp",
                           121);

  for (const CTCPARSE_KEYWORD* node = tree.get(); node; node = node->next) {
    // Keywords are handled in file order. `name` is null when the first argument is not a string.
    const char* name = NameOf(node);
    const int slot = DebugModelSlot(node);
    if (slot >= 0) {
      // The new model is loaded before the slot's old one is released.
      CFile3DA* model = g_File3DAMgr.LoadFile(name, 0, -1, 0, 0);
      // A repeated keyword replaces its model: the earlier one is released.
      g_File3DAMgr.ReleaseFile(m_pDebugModels[slot]);
      m_pDebugModels[slot] = model;
    } else if (node->IsNamed("DefaultModel")) {
      // Failure throws with the name, or with an empty string when there is none.
      if (!g_File3DAMgr.SetDefaultModel(name)) {
        const std::string text =
            Log_Format("CD3DRenderer::Initialize(..): cannot inititalize renderer: no default model '%s'!",
                       name ? name : "");
        throw CEngineException(text.c_str(), ".\\Renderer.cpp", 148);
      }
    } else if (node->IsNamed("DefaultMaterial")) {
      g_MaterialMgr.ReplaceMaterial(name);
    }
    // MonitorTextures and unknown keywords: nothing.
  }
  tree.reset();

  // These are created whatever the script holds. Without them the line and point hooks queue
  // nothing.
  CreateDynamicSurface("line.mat", &m_pLineSurface, &m_pLineMaterial, nullptr);
  CreateDynamicSurface("point.mat", &m_pPointSurface, &m_pPointMaterial, nullptr);
  m_pOutlineMaterial = g_MaterialMgr.LoadMaterial("outline.mat", -1, false);
  m_pDebugMaterial = g_MaterialMgr.LoadMaterial("debug.mat", -1, false);
  return true;
}
