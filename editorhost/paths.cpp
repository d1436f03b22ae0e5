// The test editor's folders (program, data, editor data) and the display
// form of paths.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "editorhost/editor_host.h"
#include "platform/filesystem/filesystem.h"
#include "platform/win32/program_folder.h"

namespace editorhost {

// The folder from EDITORHOST_EDITOR_DATA, with a slash appended.
std::string ShippedEditorData() { return EDITORHOST_EDITOR_DATA "/"; }

bool EditorHost::SetProgramFolder(const std::string& folder) {
  // The call changes the process's working directory and then stores the absolute form that getcwd
  // reports.
  if (folder.empty() || chdir(folder.c_str()) != 0) return false;
  std::vector<char> buffer(256);
  // getcwd fails with ERANGE while the buffer is too small, so the size doubles from 256 to 512
  // and on. Any other error returns false with the directory already changed.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  m_programFolder = buffer.data();
  headless::SetProgramFolder(m_programFolder);
  return true;
}

void EditorHost::MountFolders() {
  FS_init();
  // The program folder is added as a source before the editor data folder.
  FS_add_source(m_programFolder.c_str(), 0, 0, 0);
  FS_add_source(editorDataPath.c_str(), 0, 0, 0);
}

const char* EditorHost::GetDataPath() {
  Record("IEditorApp::GetDataPath");
  m_dataPathText = dataPath;
  // The text always ends in '/', so an empty path gives "/". GetEditorDataPath instead leaves an
  // empty path empty.
  if (m_dataPathText.empty() || m_dataPathText.back() != '/') m_dataPathText += '/';
  return m_dataPathText.c_str();
}

const char* EditorHost::GetEditorDataPath(const char* file) {
  Record("IEditorApp::GetEditorDataPath", file ? file : "(null)");
  m_editorDataPathText = editorDataPath;
  if (!m_editorDataPathText.empty() && m_editorDataPathText.back() != '/') m_editorDataPathText += '/';
  if (file) m_editorDataPathText += file;
  return m_editorDataPathText.c_str();
}

// The text is adjusted in place: backslashes become slashes, then the data path is stripped from
// the front. With a data path of "C:\data", "C:\data\maps\a.lvl" becomes "maps/a.lvl". The
// comparison is case-sensitive.
void EditorHost::AdjustPathText(char text[260]) {
  Record("IEditorApp::AdjustPathText");
  if (!text) return Fail("IEditorApp::AdjustPathText: no text");
  const size_t kSize = 260;
  size_t length = strnlen(text, kSize);
  if (length == kSize) {
    Fail("IEditorApp::AdjustPathText: text not terminated within 260 characters");
    // Unterminated text is cut to 259 characters after the failure is reported.
    length = kSize - 1;
    text[length] = '\0';
  }
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '\\') text[i] = '/';
  std::string prefix = dataPath;
  for (char& c : prefix)
    if (c == '\\') c = '/';
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  // A prefix of "./" is never stripped. The move carries the terminator, hence the + 1.
  if (prefix != "./" && prefix.size() <= length && std::strncmp(text, prefix.c_str(), prefix.size()) == 0)
    std::memmove(text, text + prefix.size(), length - prefix.size() + 1);
}

}  // namespace editorhost
