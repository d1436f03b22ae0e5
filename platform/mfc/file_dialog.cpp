#include "platform/mfc/file_dialog.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/win32/shlwapi.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

std::deque<headless::FileDialogScript>& Scripts() {
  static std::deque<headless::FileDialogScript> scripts;
  return scripts;
}

std::vector<headless::FileDialogRecord>& Records() {
  static std::vector<headless::FileDialogRecord> records;
  return records;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string CurrentDirectory() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return std::string();
  std::string path(size, '\0');
  path.resize(GetCurrentDirectoryA(size, &path[0]));
  return path;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : CDialog(0, parent), m_ofn(), m_bOpenFileDialog(openFileDialog), m_szFileName() {
  if (filter) {
    m_filter = filter;
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    m_filter.push_back('\0');  // the list ends in two terminators
  }
  if (defaultExt) m_defaultExt = defaultExt;
  if (fileName) std::snprintf(m_szFileName, sizeof m_szFileName, "%s", fileName);
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = filter ? m_filter.c_str() : nullptr;
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = defaultExt ? m_defaultExt.c_str() : nullptr;
}

std::string CFileDialog::GetFileName() const {
  size_t start = m_pathName.size();
  while (start > 0 && !IsSeparator(m_pathName[start - 1])) --start;
  return m_pathName.substr(start);
}

INT_PTR CFileDialog::DoModal() {
  headless::CheckUiThread("CFileDialog::DoModal");
  headless::FileDialogRecord record;
  record.open = m_bOpenFileDialog != FALSE;
  record.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
  record.flags = m_ofn.Flags;
  for (const char* p = m_ofn.lpstrFilter; p && *p; p += std::strlen(p) + 1) {
    if (!record.filter.empty()) record.filter += '|';
    record.filter += p;
  }
  if (!record.filter.empty()) record.filter += "||";
  record.fileName = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
  Records().push_back(record);

  m_pathName.clear();
  if (Scripts().empty()) {
    std::fprintf(stderr, "CFileDialog::DoModal: no file dialog script queued; cancelled\n");
    return IDCANCEL;
  }
  const headless::FileDialogScript script = std::move(Scripts().front());
  Scripts().pop_front();

  const bool changeDir = !(m_ofn.Flags & OFN_NOCHANGEDIR);
  m_folder = record.initialDir.empty() ? CurrentDirectory() : record.initialDir;
  for (const std::string& folder : script.folders) {
    m_folder = folder;
    if (changeDir) SetCurrentDirectoryA(folder.c_str());
    OnFolderChange();
  }
  if (!script.ok) return IDCANCEL;

  std::string path = script.path;
  const std::string name = path.substr(path.find_last_of("/\\") == std::string::npos
                                           ? 0
                                           : path.find_last_of("/\\") + 1);
  if (!m_defaultExt.empty() && !name.empty() && name.find('.') == std::string::npos)
    path += (m_defaultExt[0] == '.' ? "" : ".") + m_defaultExt;
  char full[MAX_PATH];
  if (!PathCombineA(full, m_folder.c_str(), path.c_str()) || path.empty()) {
    std::fprintf(stderr, "CFileDialog::DoModal: unusable file name \"%s\"; cancelled\n", path.c_str());
    return IDCANCEL;
  }
  m_pathName = full;
  std::snprintf(m_szFileName, sizeof m_szFileName, "%s", full);
  if (OnFileNameOK()) {
    m_pathName.clear();
    return IDCANCEL;
  }
  if (changeDir) {
    const size_t slash = m_pathName.find_last_of('/');
    if (slash != std::string::npos) SetCurrentDirectoryA(m_pathName.substr(0, slash ? slash : 1).c_str());
  }
  return IDOK;
}

namespace headless {

void QueueFileDialogScript(FileDialogScript script) { Scripts().push_back(std::move(script)); }
size_t PendingFileDialogScripts() { return Scripts().size(); }
const std::vector<FileDialogRecord>& FileDialogs() { return Records(); }
void ClearFileDialogs() {
  Scripts().clear();
  Records().clear();
}

}  // namespace headless
