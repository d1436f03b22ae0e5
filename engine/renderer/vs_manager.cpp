/*
 * Loads vertex shader description files into shared records that own a device shader and its code.
 * LoadVertexShader normalises the name and either reuses a listed record or calls Load. Load walks
 * the parsed keywords, assembles or compiles the source, reads the shader's inputs and creates the
 * device shader. The records live in shaders_, kept sorted by name for FindVS and InsertVS, and
 * are freed by ReleaseVS once their count reaches zero. ReloadVertexShaders loads each file again
 * and swaps the new shader and code into the existing record, so pointers that materials hold stay
 * valid.
 */
#include "engine/renderer/vs_manager.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/base/parser_params.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/material_parse_util.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"

// Keyword grammar handed to the parser, with parameter types i, s and f; the plugin set adds
// profile and dump and has no lighting entry.
const char CVSManager::kDeclarations[] =
    "!instances(i,i)\r\n !lighting()\r\n !regcn(i, s, i)\r\n !regc(i, s)\r\n !regc4f(i, f, f, f, f)\r\n "
    "!vshader(s)\r\n!hlsl(s)";
const char CVSManager::kPluginDeclarations[] =
    "!instances(i,i)\r\n !regcn(i, s, i)\r\n !regc(i, s)\r\n !regc4f(i, f, f, f, f)\r\n!vshader(s)\r\n!hlsl(s)\r\n "
    "!profile(s)\r\n !dump()\r\n";

namespace {

constexpr uint32_t kLiteralConstLimit = 96;
constexpr const char kCreateFailed[] = "CVSManager::CreateVertexShader(..): cannot create vertex shader!\n";

// Without a renderer the limit passed on is 0.
uint32_t DeviceConstLimit() { return g_pD3DRenderer ? g_pD3DRenderer->m_Caps.MaxVertexShaderConst : 0; }

// Comparator for lower_bound over shaders_, which stays ordered by strcmp of the names; FindVS and
// InsertVS both depend on this order.
bool NameLess(const SVertexShader* record, const char* name) { return std::strcmp(record->name.c_str(), name) < 0; }

// Appends each input (up to the end record) to the material's list unless
// it is there.
void MergeStreamElements(CMaterialMgr* mgr, const std::vector<SStreamElement>& inputs) {
  // Reloads pass a null manager, so no merge happens for them.
  if (!mgr) return;
  for (const SStreamElement& e : inputs) {
    if (e.IsEnd()) break;
    mgr->AddStreamElement(mgr->block_material_name.c_str(), e);
  }
}

// The comparison is element by element and includes the end record, so the same inputs in a
// different order count as changed.
bool SameInputs(const std::vector<SStreamElement>& a, const std::vector<SStreamElement>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].usage != b[i].usage || a[i].usage_index != b[i].usage_index || a[i].type != b[i].type ||
        a[i].mode != b[i].mode)
      return false;
  return true;
}

// The inputs the code declares, then the end record; false after a log line
// when the stream cannot be read or declares a usage without a table row.
bool ReadInputs(const char* name, ID3DXBuffer* code, std::vector<SStreamElement>* inputs) {
  D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
  UINT count = 0;
  if (FAILED(D3DXGetShaderInputSemantics(static_cast<const DWORD*>(code->GetBufferPointer()), semantics, &count))) {
    Log_Printf("CVSManager::LoadVertexShader(..): cannot read the shader's inputs (%s)\n", name);
    return false;
  }
  for (UINT i = 0; i < count; ++i) {
    if (semantics[i].Usage >= static_cast<UINT>(DECLUSAGE_VBLEND)) {
      Log_Printf("CVSManager::LoadVertexShader(..): unknown input usage %u (%s)\n", semantics[i].Usage, name);
      return false;
    }
    inputs->push_back(Material_UsageElement(static_cast<int>(semantics[i].Usage),
                                            static_cast<int>(semantics[i].UsageIndex)));
  }
  inputs->push_back(SStreamElement::End());
  return true;
}

}  // namespace

SVertexShader::~SVertexShader() {
  if (shader) shader->Release();
  if (code) code->Release();
}

CVSManager::CVSManager(const SShaderMgrOptions& options) : options_(options) {}

CVSManager::~CVSManager() {
  for (SVertexShader* record : shaders_) delete record;
}

const char* CVSManager::Declarations() const {
  return options_.lightmap_plugin ? kPluginDeclarations : kDeclarations;
}

// The normalised name serves both as the path that is checked on disk and as the key in shaders_.
SVertexShader* CVSManager::LoadVertexShader(CMaterialMgr* mgr, const char* name, bool reuse) {
  const std::string normalised = NormalizeShaderName(name);
  // The file check runs before the lookup, so a deleted file fails even when its record is still
  // listed.
  if (!FS_exists(normalised.c_str())) {
    Log_Printf("[LoadVertexShader] No vertex shader file:%s\n", normalised.c_str());
    return nullptr;
  }
  if (reuse) {
    if (SVertexShader* record = FindVS(normalised.c_str())) {
      MergeStreamElements(mgr, record->inputs);
      ++record->reference_count;
      return record;
    }
  }
  // Without reuse the record is not listed and belongs to the caller; it still starts with a count
  // of 1.
  SVertexShader* record = Load(mgr, normalised);
  if (record && reuse) InsertVS(record);
  return record;
}

SVertexShader* CVSManager::Load(CMaterialMgr* mgr, const std::string& normalised) {
  const char* name = normalised.c_str();
  std::unique_ptr<CTCPARSE_KEYWORD> tree = ParseShaderFile(name, Declarations());
  if (!tree) {
    Log_Printf("CVSManager::LoadVertexShader(..): no vertex shader file: %s\n", name);
    return nullptr;
  }
  const bool plugin = options_.lightmap_plugin;
  // A profile keyword only affects hlsl sources that come after it, and only in plugin mode; dump
  // works the same way.
  std::string profile = "vs_2_0";
  bool dump = false;
  uint32_t instances[2] = {};
  std::vector<SShaderConstBinding> bindings;
  ComHolder<ID3DXBuffer> code;
  for (const CTCPARSE_KEYWORD* keyword = tree.get(); keyword; keyword = keyword->next) {
    if (keyword->IsNamed("instances")) {
      instances[0] = static_cast<uint32_t>(Parser_GetIntParam(keyword, 0));
      instances[1] = static_cast<uint32_t>(Parser_GetIntParam(keyword, 1));
    } else if (keyword->IsNamed("regcn") || keyword->IsNamed("regc")) {
      SShaderConstBinding binding;
      // regc and regcn are limited by the device's constant count, while regc4f below is limited
      // to the fixed 96 unless plugin mode is on.
      if (!ParseShConst(keyword, DeviceConstLimit(), &binding)) {
        Log_Printf("CVSManager::LoadVertexShader(..): unable to parse const def! (%s)\n", name);
        return nullptr;
      }
      bindings.push_back(binding);
    } else if (keyword->IsNamed("regc4f")) {
      SShaderConstBinding binding;
      if (!ParseShConst4f(keyword, plugin ? DeviceConstLimit() : kLiteralConstLimit, &binding)) {
        Log_Printf("CVSManager::LoadVS(..): unable to parse const def! (%s)\n", name);
        return nullptr;
      }
      bindings.push_back(binding);
    } else if (keyword->IsNamed("vshader") || keyword->IsNamed("hlsl")) {
      // Only the first source is used; a later one is logged and skipped while the other keywords
      // are still read.
      if (code) {
        Log_Printf("CVManager::LoadVertexShader(..): shader source defined already! (%s)\n", name);
        continue;
      }
      const char* text = Parser_GetStringParam(keyword, 0);
      const UINT length = static_cast<UINT>(std::strlen(text));
      IVSInclude include;
      ID3DXBuffer* made = nullptr;
      ID3DXBuffer* errors = nullptr;
      if (keyword->IsNamed("vshader")) {
        const HRESULT hr = D3DXAssembleShader(text, length, nullptr, &include, 0, &made, &errors);
        // The holders release the error buffer when the branch ends, which happens after
        // ShaderErrorText has used it.
        ComHolder<ID3DXBuffer> errorsHold(errors);
        // The code holder takes the buffer even on failure, so the early return releases it.
        code.reset(made);
        if (FAILED(hr) || !made) {
          Log_Printf("CVSManager::LoadVertexShader(..): cannot assemble vertex shader '%s' : \n%s\n", text,
                     ShaderErrorText(errors));
          return nullptr;
        }
      } else {
        ID3DXConstantTable* table = nullptr;
        const HRESULT hr = D3DXCompileShader(text, length, nullptr, &include, "main", profile.c_str(), 0, &made,
                                             &errors, &table);
        ComHolder<ID3DXBuffer> errorsHold(errors);
        ComHolder<ID3DXConstantTable> tableHold(table);
        code.reset(made);
        if (FAILED(hr) || !made) {
          Log_Printf("CVSManager::LoadVertexShader(..): cannot compile vertex shader '%s' : \n%s\n", name,
                     ShaderErrorText(errors));
          return nullptr;
        }
        if (plugin && dump) DumpDisassembly(name, made);
        // Bindings from the constant table are appended after the file's own; the table holder
        // keeps the table alive for this call.
        if (!BindCompiledConstants(table, plugin, &bindings)) return nullptr;
      }
    } else if (plugin && keyword->IsNamed("profile")) {
      profile = std::string("vs_") + Parser_GetStringParam(keyword, 0);
    } else if (plugin && keyword->IsNamed("dump")) {
      dump = true;
    } else {
      Log_Printf("CVSManager::LoadVertexShader(..): unknown keyword: %s (%s)\n", keyword->name, name);
    }
  }
  if (!code) {
    Log_Printf("CVSManager::LoadVertexShader(..): no shader source! (%s)\n", name);
    return nullptr;
  }

  auto record = std::make_unique<SVertexShader>();
  // If reading the inputs fails, the unique_ptr frees the record and the code holder frees the
  // buffer, because the code has not been moved yet.
  if (!ReadInputs(name, code.get(), &record->inputs)) return nullptr;
  MergeStreamElements(mgr, record->inputs);
  record->instance_counts[0] = instances[0];
  record->instance_counts[1] = instances[1];
  // From here on the record's destructor owns and releases the code.
  record->code = code.release();
  record->reference_count = 1;
  record->name = normalised;
  record->write_time = FS_write_time(name);
  // With no device the result is D3DERR_INVALIDCALL, which reaches the throw.
  const HRESULT hr = g_pD3DDevice ? g_pD3DDevice->CreateVertexShader(
                                        static_cast<const DWORD*>(record->code->GetBufferPointer()), &record->shader)
                                  : D3DERR_INVALIDCALL;
  // The record, its code and the bindings are freed as the exception leaves.
  if (DXFailed(hr)) throw CEngineException(kCreateFailed, ".\\VSManager", plugin ? 424 : 389);
  // The bindings move into the record only after the device shader exists, and the masks are
  // computed from that final list.
  record->bindings.swap(bindings);
  record->masks = ComputeShaderMasks(record->bindings);
  return record.release();
}

SVertexShader* CVSManager::FindVS(const char* name) const {
  if (!name) return nullptr;
  // Example: with "a.vs" and "c.vs" listed, "b.vs" lands on "c.vs", the names differ, and the
  // result is null.
  auto at = std::lower_bound(shaders_.begin(), shaders_.end(), name, NameLess);
  return at != shaders_.end() && (*at)->name == name ? *at : nullptr;
}

bool CVSManager::InsertVS(SVertexShader* record) {
  auto at = std::lower_bound(shaders_.begin(), shaders_.end(), record->name.c_str(), NameLess);
  // On a duplicate the caller keeps ownership of the record; otherwise the list takes it and
  // ReleaseVS frees it.
  if (at != shaders_.end() && (*at)->name == record->name) return false;
  shaders_.insert(at, record);
  return true;
}

void CVSManager::ReleaseVS(SVertexShader* record) {
  if (!record) return;
  // A record that was never listed fails the find and is only deleted.
  if (--record->reference_count > 0) return;
  auto at = std::find(shaders_.begin(), shaders_.end(), record);
  if (at != shaders_.end()) shaders_.erase(at);
  delete record;
}

void CVSManager::ReloadVertexShaders(bool changedOnly) {
  for (SVertexShader* record : shaders_) {
    if (changedOnly) {
      // The new time is stored before loading, so a reload that fails is not tried again until the
      // file changes once more.
      const int64_t time = FS_write_time(record->name.c_str());
      if (time == record->write_time) continue;
      record->write_time = time;
      Log_Printf("*** reloading vshader: %s\n", record->name.c_str());
    }
    std::unique_ptr<SVertexShader> fresh;
    try {
      // A device refusal throws from Load; the catch stops it at this point, leaving the old
      // shader in place.
      fresh.reset(Load(nullptr, record->name));
    } catch (const CEngineException& e) {
      // A reload runs from the file system's change hook: nothing may escape.
      Log_Printf("%s", e.text);
      continue;
    }
    if (!fresh) continue;
    if (!SameInputs(record->inputs, fresh->inputs)) {
      Log_Printf("CVSManager::ReloadVertexShaders(): unable to reload: '%s' vertex declaration changed!\n",
                 record->name.c_str());
      continue;
    }
    // Swapping puts the old shader and code into fresh, whose destructor releases them when the
    // loop moves on.
    std::swap(record->shader, fresh->shader);
    std::swap(record->code, fresh->code);
    record->bindings.swap(fresh->bindings);
    // Instance counts only grow, so the materials holding the record can
    // follow a larger one (they never lower theirs).
    for (int i = 0; i < 2; ++i)
      record->instance_counts[i] = std::max(record->instance_counts[i], fresh->instance_counts[i]);
  }
}
