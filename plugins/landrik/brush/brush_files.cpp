/*
 * Resolves brush bitmap paths against the data folder of the editor app, using "" when there is no
 * app or path. BrushBitmapFile joins a path to that folder, and only for the default brush missing
 * there does it ask the editor for its own copy. BrushBitmapPath turns a full path from a file
 * dialog back into one relative to the data folder.
 */
#include "plugins/landrik/brush/brush_files.h"

#include "platform/crt/crt.h"
#include "platform/host/editor_app.h"
#include "platform/win32/files.h"
#include "platform/win32/shlwapi.h"
#include "plugins/landrik/plugin/file_copy.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "shared/controls/tavisk_file_dialog.h"

namespace Landrik {

const char kDefaultBrushBitmap[] = ".\\data\\brushes\\round.png";

namespace {

const char* DataPath() {
  IEditorApp* app = HostLink().GetApp();
  const char* path = app ? app->GetDataPath() : nullptr;
  // With no app or data path the folder is "", so paths are joined to nothing and used as given.
  return path ? path : "";
}

// `path` with "." and ".." steps taken and '/' between names; "" when too long.
std::string Plain(const char* path) {
  char plain[MAX_PATH];
  return PathCombineA(plain, "", path) ? plain : "";
}

}  // namespace

std::string BrushBitmapFile(const char* path) {
  char joined[MAX_PATH];
  if (!path || !PathCombineA(joined, DataPath(), path)) return "";
  const std::string plain = Plain(path);
  // Both sides are normalised and compared without case, so ".\\data\\brushes\\ROUND.PNG" also
  // counts as the default brush.
  if (FileReadable(joined) || _stricmp(plain.c_str(), Plain(kDefaultBrushBitmap).c_str()) != 0) return joined;
  IEditorApp* app = HostLink().GetApp();
  const char* shipped = app ? app->GetEditorDataPath(plain.c_str()) : nullptr;
  // An empty answer from the editor falls back to the joined path.
  return shipped && *shipped ? shipped : joined;
}

std::string BrushBitmapPath(const std::string& chosen) {
  const std::string folder = CTaviskFileDialog::FullPathOf(DataPath());
  char relative[MAX_PATH];
  // When no relative path exists, for instance on another drive, the full path is kept.
  if (!PathRelativePathToA(relative, folder.c_str(), FILE_ATTRIBUTE_DIRECTORY, chosen.c_str(),
                           FILE_ATTRIBUTE_NORMAL))
    return chosen;
  return relative;
}

}  // namespace Landrik
