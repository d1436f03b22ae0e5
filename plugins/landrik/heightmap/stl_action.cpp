#include "plugins/landrik/heightmap/stl_action.h"

#include <string>

#include "platform/mfc/file_dialog.h"
#include "platform/win32/shlwapi.h"
#include "plugins/landrik/plugin/plugin.h"
#include "shared/controls/tavisk_file_dialog.h"

namespace Landrik {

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
  if (!PathCombineA(path, dataPath ? dataPath : "", relative.c_str())) return 0;
  terrain->ExportSTL(path);
  return 1;
}

}  // namespace Landrik
