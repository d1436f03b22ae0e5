#include "shared/controls/tavisk_file_dialog.h"

#include <vector>

#include "platform/crt/crt.h"
#include "platform/crt/paths.h"
#include "platform/mfc/msgbox.h"
#include "platform/win32/shlwapi.h"
#include "shared/log/log.h"

namespace {

// The folder part of a path without its last separator ("" when none; "/"
// for a file at the root).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string ProgramDirectory() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) break;
    if (length < buffer.size()) return FolderOf(std::string(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
  Log_Printf("[CTaviskFileDialog] cannot find the program's directory, the current directory is used\n");
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string current(size, '\0');
  current.resize(size ? GetCurrentDirectoryA(size, &current[0]) : 0);
  return current;
}

}  // namespace

CTaviskFileDialog::CTaviskFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags,
                                     LPCSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags, filter, parent),
      m_programDir(ProgramDirectory()) {}

CTaviskFileDialog::~CTaviskFileDialog() = default;

INT_PTR CTaviskFileDialog::DoModal() {
  if (m_useProgramDir) {
    m_initialDir = m_programDir;
    const std::string folder = FolderOf(m_ofn.lpstrFile ? m_ofn.lpstrFile : "");
    char combined[MAX_PATH];
    if (!folder.empty() && PathCombineA(combined, m_programDir.c_str(), folder.c_str())) m_initialDir = combined;
    m_ofn.lpstrInitialDir = m_initialDir.c_str();
  }
  const INT_PTR result = CFileDialog::DoModal();
  _chdir(m_programDir.c_str());
  return result;
}

std::string CTaviskFileDialog::MakeRelativePath(const std::string& path) const {
  char relative[MAX_PATH];
  if (!PathRelativePathToA(relative, m_programDir.c_str(), FILE_ATTRIBUTE_DIRECTORY, path.c_str(),
                           FILE_ATTRIBUTE_NORMAL))
    return path;
  return relative;
}

std::string CTaviskFileDialog::FullPathOf(const std::string& name) {
  if (name.empty() || crt::IsAbsolutePath(name.c_str())) return name;
  char full[MAX_PATH];
  return PathCombineA(full, ProgramDirectory().c_str(), name.c_str()) ? full : name;
}

void CTaviskFileDialog::ShowOutsideRootMessage() const {
  const std::string text = "You must select file within directory (or its subdirectory): " + m_rootDir;
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

bool CTaviskFileDialog::IsInsideRoot(const std::string& folder) const {
  std::string root = m_rootDir;
  char buffer[MAX_PATH];
  if (!crt::IsAbsolutePath(root.c_str()) && PathCombineA(buffer, m_programDir.c_str(), root.c_str()))
    root = buffer;
  if (!PathRelativePathToA(buffer, root.c_str(), FILE_ATTRIBUTE_DIRECTORY, folder.c_str(),
                           FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // ".." alone or as the first component climbs out; "..x" is a name.
  return !(buffer[0] == '.' && buffer[1] == '.' && (buffer[2] == '\0' || buffer[2] == '/'));
}

void CTaviskFileDialog::OnFolderChange() {
  CFileDialog::OnFolderChange();
  if (!m_rootDir.empty() && !IsInsideRoot(GetFolderPath())) ShowOutsideRootMessage();
}

BOOL CTaviskFileDialog::OnFileNameOK() {
  if (CFileDialog::OnFileNameOK()) return TRUE;
  if (m_rootDir.empty()) return FALSE;
  // The chosen file's own folder: a full path typed into the name box may
  // lie elsewhere than the folder shown.
  if (IsInsideRoot(FolderOf(GetPathName()))) return FALSE;
  ShowOutsideRootMessage();
  return TRUE;
}
