#include "platform/win32/module.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/core_internal.h"
#include "platform/win32/program_folder.h"

namespace {

const HMODULE kProgramInstance = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));

struct Module {
  std::vector<std::pair<std::string, FARPROC>> symbols;
  HMODULE handle = nullptr;  // while loaded
  int count = 0;
};

struct State {
  std::map<std::string, Module> modules;  // by normalised name
  uintptr_t nextHandle = 0x10000000;
  std::string programFolder;  // empty: the program's real folder
};

State& state() {
  static State* instance = new State();
  return *instance;
}

// "C:\\x\\D3D9" -> "d3d9.dll"
std::string Normalise(const char* name) {
  std::string base = name;
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (base.find('.') == std::string::npos) base += ".dll";
  return base;
}

Module* Loaded(HMODULE handle) {
  if (!handle) return nullptr;
  for (auto& entry : state().modules)
    if (entry.second.count > 0 && entry.second.handle == handle) return &entry.second;
  return nullptr;
}

}  // namespace

namespace win32_core {

void ResetModules() { state() = State(); }

}  // namespace win32_core

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name || !*name) return nullptr;
  State& s = state();
  auto it = s.modules.find(Normalise(name));
  if (it == s.modules.end()) return nullptr;
  Module& m = it->second;
  if (m.count == 0) {
    m.handle = reinterpret_cast<HMODULE>(s.nextHandle);
    s.nextHandle += 0x10000;
  }
  ++m.count;
  return m.handle;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  Module* m = Loaded(module);
  if (!m || !name || (reinterpret_cast<uintptr_t>(name) >> 16) == 0) return nullptr;
  for (const auto& symbol : m->symbols)
    if (symbol.first == name) return symbol.second;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  Module* m = Loaded(module);
  if (!m) return FALSE;
  if (--m->count == 0) m->handle = nullptr;
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return kProgramInstance;
  auto& modules = state().modules;
  auto it = modules.find(Normalise(name));
  return it != modules.end() && it->second.count > 0 ? it->second.handle : nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!module || module == kProgramInstance) {
    std::vector<char> link(4096);
    for (;;) {
      const ssize_t length = readlink("/proc/self/exe", link.data(), link.size());
      if (length < 0) return 0;
      if (static_cast<size_t>(length) < link.size()) {
        path.assign(link.data(), static_cast<size_t>(length));
        break;
      }
      link.resize(link.size() * 2);
    }
    const std::string& folder = state().programFolder;
    if (!folder.empty()) {
      const size_t slash = path.find_last_of('/');
      path = folder + (folder.back() == '/' ? "" : "/") + path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
  } else {
    for (const auto& entry : state().modules)
      if (entry.second.count > 0 && entry.second.handle == module) path = entry.first;
    if (path.empty()) return 0;
  }
  if (!buffer || size == 0) return 0;
  if (path.size() < size) {
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(buffer, path.data(), size - 1);
  buffer[size - 1] = '\0';
  return size;
}

namespace headless {

void RegisterModule(const char* name, const ModuleSymbol* symbols, size_t count) {
  if (!name || !*name) return;
  Module m;
  for (size_t i = 0; i < count; ++i)
    if (symbols[i].name) m.symbols.emplace_back(symbols[i].name, symbols[i].address);
  state().modules[Normalise(name)] = std::move(m);
}

void RegisterModule(const char* name, std::initializer_list<ModuleSymbol> symbols) {
  RegisterModule(name, symbols.begin(), symbols.size());
}

void SetProgramFolder(const std::string& folder) { state().programFolder = folder; }

const std::string& ProgramFolder() { return state().programFolder; }

bool UnregisterModule(const char* name) { return name && state().modules.erase(Normalise(name)) > 0; }

int ModuleLoadCount(const char* name) {
  if (!name) return 0;
  auto& modules = state().modules;
  auto it = modules.find(Normalise(name));
  return it == modules.end() ? 0 : it->second.count;
}

}  // namespace headless
