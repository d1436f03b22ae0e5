/*
 * Exports the level's terrain to an STL file the user picks. Process asks for a name through a
 * save dialog, joins it to the editor's data folder and has the terrain write the file. When the
 * write fails, ExportFailure inspects the target and its folder with stat to pick a reason, and
 * TellExportFailed logs that reason and shows it in an error box. Every failure returns 0, just as
 * a cancelled dialog does.
 */
#include "plugins/landrik/heightmap/stl_action.h"

#include <sys/stat.h>

#include <string>

#include "platform/crt/paths.h"
#include "platform/mfc/file_dialog.h"
#include "platform/mfc/msgbox.h"
#include "platform/win32/shlwapi.h"
#include "plugins/landrik/plugin/plugin.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"

namespace Landrik {
namespace {

// Why the terrain could not write `path`, as far as the file and its folder
// show it.
const char* ExportFailure(const std::string& path) {
  struct stat st;
  // The target is checked first. A path that does not exist yet falls through to the folder check.
  if (stat(crt::TranslatePath(path.c_str()).c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "a folder of that name is in the way";
    if (!S_ISREG(st.st_mode)) return "it names a device, not a file";
    // Read-only as Windows keeps it: no write bit for anyone.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return "the file is read-only";
  }
  const size_t slash = path.find_last_of("/\\");
  // A bare name gives ".", and a path whose only slash is the first character gives "/". For
  // example, "maps\a.stl" gives "maps".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (stat(crt::TranslatePath(folder.c_str()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "its folder does not exist";
  // Nothing visible explains the failure, so only a likely cause can be offered.
  return "the disk may be full, or the folder may not be written";
}

int TellExportFailed(const std::string& path, const char* why) {
  Log_Printf("[CLandrikProcessExportTerrainToSTL::Process] cannot export %s: %s\n", path.c_str(), why);
  const std::string text = "Failed to export the terrain to " + path + ": " + why + ".\nThe file is unchanged.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
  return 0;
}

}  // namespace

int CLandrikProcessExportTerrainToSTL::Process(void*, void*) {
  IEngineTerrain* terrain = Plugin().GetTerrain();
  IEditorApp* app = Plugin().GetApp();
  if (!terrain || !app) return 0;
  CTaviskFileDialog dialog(FALSE, "stl", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "STL files (*.stl)|*.stl||");
  if (dialog.DoModal() != IDOK) return 0;
  const std::string relative = dialog.GetRelativePathName();
  if (relative.empty()) return 0;
  const char* dataPath = app->GetDataPath();
  char path[MAX_PATH];
  // PathCombineA fails when the result would not fit in MAX_PATH. No combined path exists in that
  // case, so the relative name is reported.
  if (!PathCombineA(path, dataPath ? dataPath : "", relative.c_str()))
    return TellExportFailed(relative, "the path is too long");
  // The reason is looked up only after the write has failed, so it describes the disk as the
  // failed write left it.
  if (!terrain->ExportSTL(path)) return TellExportFailed(path, ExportFailure(path));
  return 1;
}

}  // namespace Landrik
