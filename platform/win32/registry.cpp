/*
 * Keeps an in-memory registry. Keys map lower-cased full paths to their values, and open handles
 * map numbers to paths; the four root keys stand as paths of their own with no handle entry.
 * RegOpenKeyExA resolves a path through PathOf and Join and hands out a new number. The queries
 * find values through FindValue and copy them out with CopyOut. Test code fills the registry with
 * SetRegistryString or LoadRegistryFile, and ResetRegistry drops keys and handles together.
 */
#include "platform/win32/registry.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

#include "platform/win32/core_internal.h"

namespace {

struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

struct State {
  // Keys by lower-case full path ("hkey_current_user\\movanto_2"); values by
  // lower-case name, "" the default value.
  std::map<std::string, std::map<std::string, Value>> keys;
  std::map<uintptr_t, std::string> handles;
  // Handles count up from 0x2000 in steps of 4 and are not reused until a reset, so a closed
  // handle stays invalid.
  uintptr_t nextHandle = 0x2000;
};

State& state() {
  static State* instance = new State();
  return *instance;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const char* RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "hkey_classes_root";
  if (key == HKEY_CURRENT_USER) return "hkey_current_user";
  if (key == HKEY_LOCAL_MACHINE) return "hkey_local_machine";
  if (key == HKEY_USERS) return "hkey_users";
  return nullptr;
}

// Full path of an open key; false for a handle that is not open.
bool PathOf(HKEY key, std::string* path) {
  if (const char* root = RootName(key)) {
    *path = root;
    return true;
  }
  auto& handles = state().handles;
  auto it = handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == handles.end()) return false;
  *path = it->second;
  return true;
}

std::string Join(const std::string& base, const char* sub) {
  std::string path = base;
  if (!sub) return path;
  std::string part = Lower(sub);
  for (char& c : part)
    if (c == '/') c = '\\';
  size_t begin = part.find_first_not_of('\\');
  if (begin == std::string::npos) return path;
  size_t end = part.find_last_not_of('\\');
  std::string trimmed;
  for (size_t i = begin; i <= end; ++i)
    if (!(part[i] == '\\' && trimmed.size() && trimmed.back() == '\\')) trimmed += part[i];
  return path + "\\" + trimmed;
}

bool KeyExists(const std::string& path) {
  // Keys with no value of their own need no entry. Only the first stored key not less than the
  // path is checked: the path exists when that key equals it or begins with it plus a backslash,
  // so storing a\b\c makes a\b openable.
  if (path.find('\\') == std::string::npos) return true;  // a root
  auto& keys = state().keys;
  auto it = keys.lower_bound(path);
  if (it == keys.end()) return false;
  return it->first == path || it->first.compare(0, path.size() + 1, path + "\\") == 0;
}

const Value* FindValue(const std::string& path, const char* name) {
  auto& keys = state().keys;
  auto key = keys.find(path);
  if (key == keys.end()) return nullptr;
  // Names match case-insensitively; null and "" both mean the default value.
  auto value = key->second.find(Lower(name ? name : ""));
  return value == key->second.end() ? nullptr : &value->second;
}

// Copies what fits; strings cut to the buffer stay terminated.
LONG CopyOut(const Value& value, BYTE* data, DWORD* size) {
  const DWORD needed = static_cast<DWORD>(value.data.size());
  if (!data) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  const DWORD capacity = *size;
  *size = needed;
  // On a short buffer the caller still learns the full size. For example, "abc" needs 4 bytes; a
  // 2-byte buffer gets "a" plus a terminator, with *size 4 and ERROR_MORE_DATA.
  if (capacity >= needed) {
    std::memcpy(data, value.data.data(), needed);
    return ERROR_SUCCESS;
  }
  std::memcpy(data, value.data.data(), capacity);
  if (capacity > 0 && (value.type == REG_SZ || value.type == REG_EXPAND_SZ)) data[capacity - 1] = 0;
  return ERROR_MORE_DATA;
}

Value StringValue(const std::string& text) {
  // Strings are stored with their terminator counted in the size.
  Value v{REG_SZ, std::vector<BYTE>(text.begin(), text.end())};
  v.data.push_back(0);
  return v;
}

HKEY RootFromName(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "hkey_current_user" || n == "hkcu") return HKEY_CURRENT_USER;
  if (n == "hkey_local_machine" || n == "hklm") return HKEY_LOCAL_MACHINE;
  if (n == "hkey_classes_root" || n == "hkcr") return HKEY_CLASSES_ROOT;
  if (n == "hkey_users" || n == "hku") return HKEY_USERS;
  return nullptr;
}

std::string Unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

namespace win32_core {

void ResetRegistry() { state() = State(); }

}  // namespace win32_core

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  if (!PathOf(key, &base)) return ERROR_INVALID_HANDLE;
  const std::string path = Join(base, subKey);
  if (!KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  State& s = state();
  const uintptr_t handle = s.nextHandle;
  s.nextHandle += 4;
  s.handles[handle] = path;
  *result = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  const Value* value = FindValue(path, name);
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  // Without a size, only a call that asks for no data succeeds, which answers existence and type.
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  return CopyOut(*value, data, size);
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) {
  std::string base;
  if (!PathOf(key, &base)) return ERROR_INVALID_HANDLE;
  const std::string path = Join(base, subKey);
  if (!KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  const Value* found = FindValue(path, nullptr);
  // An existing key without a default value reads as the empty string, one terminator byte.
  const Value value = found ? *found : StringValue("");
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  if (*size < 0) return ERROR_INVALID_PARAMETER;
  DWORD capacity = static_cast<DWORD>(*size);
  const LONG result = CopyOut(value, reinterpret_cast<BYTE*>(data), &capacity);
  *size = static_cast<LONG>(capacity);
  return result;
}

LONG RegCloseKey(HKEY key) {
  // Root keys are never in the handle table, so closing one always succeeds and leaves it usable.
  if (RootName(key)) return ERROR_SUCCESS;
  return state().handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace headless {

void SetRegistryString(HKEY root, const char* path, const char* name, const std::string& value) {
  const char* rootName = RootName(root);
  if (!rootName) return;
  // Creates the key if needed and overwrites a value of the same name; an unknown root is ignored
  // without error.
  state().keys[Join(rootName, path)][Lower(name ? name : "")] = StringValue(value);
}

void ClearRegistry() { win32_core::ResetRegistry(); }

bool LoadRegistryFile(const char* path, std::string* error) {
  auto fail = [&](int line, const std::string& what) {
    if (error)
      *error = std::string("registry file ") + (path ? path : "(null)") +
               (line ? ":" + std::to_string(line) : std::string()) + ": " + what;
    return false;
  };
  if (!path) return fail(0, "no file name");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(0, "cannot open the file");

  // Entries are collected first and stored only after the whole file has parsed, so a file with an
  // error leaves the registry unchanged.
  std::vector<std::tuple<HKEY, std::string, std::string, std::string>> entries;
  HKEY root = nullptr;
  std::string keyPath;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    // Blank lines, and lines that start with ; or # after leading blanks, are skipped.
    if (first == std::string::npos || text[first] == ';' || text[first] == '#') continue;
    text.erase(0, first);
    if (text[0] == '[') {
      if (text.back() != ']') return fail(line, "a key line must end with ']'");
      const std::string full = text.substr(1, text.size() - 2);
      const size_t slash = full.find('\\');
      // A key line needs a known root, full or short. For example, [HKCU\Software\X] gives
      // HKEY_CURRENT_USER with path Software\X, and [HKCU] alone gives the root itself.
      root = RootFromName(full.substr(0, slash));
      if (!root) return fail(line, "unknown root key \"" + full.substr(0, slash) + "\"");
      keyPath = slash == std::string::npos ? "" : full.substr(slash + 1);
      continue;
    }
    // The line splits at the first '=', so a value may hold '=' but a name may not. One pair of
    // surrounding quotes is stripped from each side, with no escapes, and @ names the default
    // value.
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return fail(line, "expected [key], @=value or name=value");
    if (!root) return fail(line, "a value before the first [key] line");
    std::string name = Unquote(text.substr(0, equals));
    if (name == "@") name.clear();
    entries.emplace_back(root, keyPath, name, Unquote(text.substr(equals + 1)));
  }
  for (const auto& e : entries)
    SetRegistryString(std::get<0>(e), std::get<1>(e).c_str(), std::get<2>(e).c_str(), std::get<3>(e));
  return true;
}

}  // namespace headless
