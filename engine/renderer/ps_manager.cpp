/*
 * Loads pixel shader files into device shaders and keeps them in a reference-counted list. GetPS
 * normalises the name and either returns a listed record or calls LoadPS. LoadPS parses the file
 * against the declaration text, gathers constant bindings into the scratch list, and assembles or
 * compiles each program. GetPS then moves the scratch bindings into the new record and derives its
 * masks from them. ReloadPS reruns LoadPS over the records, and ReleasePS frees a record when its
 * count falls below 1. The scratch list is shared between calls: it has to be cleared before each
 * LoadPS and taken right after it.
 */
#include "engine/renderer/ps_manager.h"

#include <algorithm>
#include <cstring>

#include "engine/base/parser_params.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"

// The plugin variant also declares profile and dump, which LoadPS acts on only when the lightmap
// plugin option is set.
const char CPSManager::kDeclarations[] =
    "!regcn(i, s, i)\r\n !regc(i, s)\r\n !regc4f(i, f, f, f, f)\r\n !pshader(s)\r\n !hlsl(s)\r\n";
const char CPSManager::kPluginDeclarations[] =
    "!regcn(i, s, i)\r\n !regc(i, s)\r\n !regc4f(i, f, f, f, f)\r\n !pshader(s)\r\n !hlsl(s)\r\n !profile(s)\r\n "
    "!dump()\r\n";

namespace {

constexpr uint32_t kPixelConstLimit = 8;

// The device shader of `code` into *result (releasing the one it held);
// false after logging the device's error.
bool CreatePS(const char* name, ID3DXBuffer* code, ComHolder<IDirect3DPixelShader9>* result) {
  IDirect3DPixelShader9* shader = nullptr;
  // Without a device the call counts as an invalid call and is logged like any device failure.
  const HRESULT hr = g_pD3DDevice ? g_pD3DDevice->CreatePixelShader(
                                        static_cast<const DWORD*>(code->GetBufferPointer()), &shader)
                                  : D3DERR_INVALIDCALL;
  if (DXFailed(hr)) {
    Log_Printf("[LoadPixelShader] Create PS failed '%s': %s\n", name, DXErrorText());
    return false;
  }
  // Storing into the holder releases a shader that an earlier program of the same file made.
  result->reset(shader);
  return true;
}

}  // namespace

SPixelShader::~SPixelShader() {
  if (shader) shader->Release();
}

CPSManager::CPSManager(const SShaderMgrOptions& options) : options_(options) {}

CPSManager::~CPSManager() {
  for (SPixelShader* record : shaders_) delete record;
}

const char* CPSManager::Declarations() const {
  return options_.lightmap_plugin ? kPluginDeclarations : kDeclarations;
}

IDirect3DPixelShader9* CPSManager::LoadPS(const char* name) {
  std::unique_ptr<CTCPARSE_KEYWORD> tree = ParseShaderFile(name, Declarations());
  if (!tree) {
    Log_Printf("CPSManager::LoadPS(..): no pixel shader file: %s\n", name);
    return nullptr;
  }
  const bool plugin = options_.lightmap_plugin;
  // This is the default HLSL profile. A profile keyword affects only the hlsl keywords after it;
  // for example, profile 3_0 gives ps_3_0.
  std::string profile = "ps_2_0";
  bool dump = false;
  // A later program replaces an earlier one, which is released then; a
  // failure releases whatever was made.
  ComHolder<IDirect3DPixelShader9> result;
  for (const CTCPARSE_KEYWORD* keyword = tree.get(); keyword; keyword = keyword->next) {
    if (keyword->IsNamed("regcn") || keyword->IsNamed("regc") || keyword->IsNamed("regc4f")) {
      SShaderConstBinding binding;
      const bool parsed = keyword->IsNamed("regc4f") ? ParseShConst4f(keyword, kPixelConstLimit, &binding)
                                                     : ParseShConst(keyword, kPixelConstLimit, &binding);
      if (!parsed) {
        Log_Printf("CPSManager::LoadPS(..): unable to parse const def! (%s)\n", name);
        return nullptr;
      }
      // Bindings accumulate in file order. An early return leaves them in the scratch list, which
      // GetPS then clears.
      scratch_.push_back(binding);
    } else if (keyword->IsNamed("pshader")) {
      const char* text = Parser_GetStringParam(keyword, 0);
      IPSInclude include;
      ID3DXBuffer* code = nullptr;
      ID3DXBuffer* errors = nullptr;
      const HRESULT hr = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), nullptr, &include, 0,
                                            &code, &errors);
      // The holders release both buffers on every path out of this branch.
      ComHolder<ID3DXBuffer> codeHold(code), errorsHold(errors);
      if (FAILED(hr) || !code) {
        Log_Printf("[LoadPixelShader] Assembly failed: '%s'\n%s\n", name, ShaderErrorText(errors));
        return nullptr;
      }
      if (!CreatePS(name, code, &result)) return nullptr;
    } else if (keyword->IsNamed("hlsl")) {
      const char* text = Parser_GetStringParam(keyword, 0);
      IPSInclude include;
      ID3DXBuffer* code = nullptr;
      ID3DXBuffer* errors = nullptr;
      ID3DXConstantTable* table = nullptr;
      // The constant table is requested only with the plugin, where it is handed on to
      // BindCompiledConstants.
      const HRESULT hr = D3DXCompileShader(text, static_cast<UINT>(std::strlen(text)), nullptr, &include, "main",
                                           profile.c_str(), 0, &code, &errors, plugin ? &table : nullptr);
      ComHolder<ID3DXBuffer> codeHold(code), errorsHold(errors);
      ComHolder<ID3DXConstantTable> tableHold(table);
      if (FAILED(hr) || !code) {
        Log_Printf("[LoadPixelShader] Compile failed: '%s'\n%s\n", name, ShaderErrorText(errors));
        return nullptr;
      }
      if (plugin) {
        if (dump) DumpDisassembly(name, code);
        // Disassembly is dumped only if a dump keyword came earlier in the file. A false result
        // from binding the table fails the whole load.
        if (!BindCompiledConstants(table, true, &scratch_)) return nullptr;
      }
      if (!CreatePS(name, code, &result)) return nullptr;
    } else if (plugin && keyword->IsNamed("profile")) {
      profile = std::string("ps_") + Parser_GetStringParam(keyword, 0);
    } else if (plugin && keyword->IsNamed("dump")) {
      dump = true;
    }
  }
  // A file with only constant definitions or other keywords gets here with no shader and returns
  // null after this log.
  if (!result) Log_Printf("CPSManager::LoadPS(..): no shader source! (%s)\n", name);
  // release hands the single reference over to the caller.
  return result.release();
}

SPixelShader* CPSManager::GetPS(const char* name) {
  const std::string normalised = NormalizeShaderName(name);
  // A hit raises the count and loads nothing, even if the file has changed; changes are picked up
  // only through ReloadPS.
  if (SPixelShader* record = FindPS(normalised.c_str())) {
    ++record->reference_count;
    return record;
  }
  // Cleared before loading so bindings from an earlier load cannot end up in this record.
  scratch_.clear();
  IDirect3DPixelShader9* shader = LoadPS(normalised.c_str());
  if (!shader) {
    scratch_.clear();
    return nullptr;
  }
  auto* record = new SPixelShader;
  record->shader = shader;
  record->name = normalised;
  record->reference_count = 1;
  // The write time taken here is what ReloadPS(true) compares against.
  record->write_time = FS_write_time(normalised.c_str());
  record->bindings.swap(scratch_);
  record->masks = ComputeShaderMasks(record->bindings);
  shaders_.push_back(record);
  return record;
}

SPixelShader* CPSManager::FindPS(const char* name) const {
  if (!name) return nullptr;
  for (SPixelShader* record : shaders_)
    if (record->name == name) return record;
  return nullptr;
}

void CPSManager::ReleasePS(SPixelShader* record) {
  if (!record) return;
  // When the count falls below 1, the record leaves the list and is deleted, which releases its
  // device shader; callers must drop their pointer.
  if (--record->reference_count >= 1) return;
  shaders_.erase(std::remove(shaders_.begin(), shaders_.end(), record), shaders_.end());
  delete record;
}

void CPSManager::ReloadPS(bool changedOnly) {
  for (SPixelShader* record : shaders_) {
    scratch_.clear();
    if (changedOnly) {
      const int64_t time = FS_write_time(record->name.c_str());
      // With changedOnly, the new time is stored before loading, so a failed load is not retried
      // until the file changes again.
      if (time == record->write_time) continue;
      record->write_time = time;
      Log_Printf("*** reloading pshader: %s\n", record->name.c_str());
    }
    IDirect3DPixelShader9* shader = LoadPS(record->name.c_str());
    if (!shader) continue;
    // The old shader is released only once the new one exists, so a failed reload leaves the
    // record as it was.
    record->shader->Release();
    record->shader = shader;
    record->bindings.swap(scratch_);
    record->masks = ComputeShaderMasks(record->bindings);
  }
  // Leaves no bindings from the last load behind, whether it succeeded or failed.
  scratch_.clear();
}
