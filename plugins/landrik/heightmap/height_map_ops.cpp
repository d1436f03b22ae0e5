// The height map as a whole: resolution changes with a backup of the old
// file, saving under a chosen name, the writability warning and fitting the
// terrain under a model object.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/filesystem/filesystem.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/msgbox.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/files.h"
#include "platform/win32/shlwapi.h"
#include "plugins/landrik/heightmap/height_map_data.h"
#include "plugins/landrik/plugin/file_copy.h"
#include "plugins/landrik/plugin/plugin.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"

namespace Landrik {
namespace {

// The plug-in name used both to check that the plug-in is loaded and to address requests to it.
const char kEnvironment[] = "Environment";

// Both sides of a step must stay within what a stroke can copy.
bool SideAllowed(unsigned side) { return size_t{side} * side <= CTerrainModification::kMaxVertices; }

// Tells the user that the map keeps its resolution; always false.
bool TellResolutionKept(int target, const char* reason) {
  // For example, a target of 513 gives "513x513".
  const std::string size = std::to_string(target) + "x" + std::to_string(target);
  const std::string text = "The height map cannot be changed to " + size + ": " + reason;
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Earlier backups of a map are numbered "<map>.1.bak", "<map>.2.bak" ...
constexpr int kMaxKeptBackups = 9999;

// Moves the backup `<map>.bak` to the first free "<map>.<n>.bak", so that a
// new backup never replaces it. True with `keptAs` empty when there is none.
bool KeepEarlierBackup(const std::string& map, std::string* keptAs) {
  // Cleared first so that the caller can read an empty `keptAs` as "there was nothing to move".
  keptAs->clear();
  const std::string backup = map + ".bak";
  for (int n = 1; n <= kMaxKeptBackups; ++n) {
    const std::string numbered = map + "." + std::to_string(n) + ".bak";
    // A failed rename with ENOENT means there is no backup to move. EEXIST means that numbered
    // name is taken, so the next number is tried. Any other error stops with false.
    if (std::rename(backup.c_str(), numbered.c_str()) == 0) {
      *keptAs = numbered;
      return true;
    }
    if (errno == ENOENT) return true;
    if (errno != EEXIST) return false;
  }
  // All 9999 numbered names are taken, so the backup cannot be kept.
  return false;
}

}  // namespace

// Sends `levelPath` to the Environment plug-in and returns the name it writes back. The result is
// empty when there is no app or no answer.
std::string IPluginImpl::AskHeightMapName(const std::string& levelPath) {
  IEditorApp* app = GetApp();
  std::string in = levelPath, out;
  if (app) app->SendPluginRequest(kEnvironment, ENVIRONMENT_HEIGHT_MAP_NAME, GetIdWord(), &in, &out);
  return out;
}

// Returns true when the map already has the target side, or when the new map has been written. It
// returns false when the user declines the file check, and after any refusal, each of which shows
// a message.
bool IPluginImpl::ChangeHeightMapResolution(int target) {
  IEditorApp* app = GetApp();
  IEngineScene* scene = GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!app || !level) {
    Console_Printf("[IPluginImpl::ChangeHeightMapResolution] no level\n");
    return TellResolutionKept(target, "there is no level.");
  }
  IEngineTerrain* terrain = level->GetTerrain();
  if (!terrain) {
    Console_Printf("[IPluginImpl::ChangeHeightMapResolution] no terrain\n");
    return TellResolutionKept(target, "the level has no terrain.");
  }
  if (!app->IsPluginLoaded(kEnvironment)) {
    Console_Printf("[IPluginImpl::ChangeHeightMapResolution] plugin Environment is necessary\n");
    return TellResolutionKept(target, "the plug-in Environment is necessary.");
  }
  // The terrain has one more vertex per side than it has cells.
  const int n = terrain->GetCellCountX() + 1;
  if (target == n) return true;
  if (n < 2) return TellResolutionKept(target, "the terrain has no cells.");
  const std::string current = AskHeightMapName("");
  // When CheckFile reports a problem, the app's own message is shown as a yes/no question.
  // Answering no returns false without changing anything.
  if (!current.empty() && app->CheckFile(current.c_str())) {
    const char* message = app->GetCheckFileMessage();
    if (AfxMessageBox(message ? message : "", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  auto map = std::make_unique<SHeightMapData>(static_cast<unsigned>(n));
  if (!terrain->ReadHeights(map->heights.data(), map->side)) {
    Console_Printf("[IPluginImpl::ChangeHeightMapResolution] cannot read heights\n");
    return TellResolutionKept(target, "the terrain's heights cannot be read.");
  }
  // Each step must stay on its side of the target: sides that are not
  // 2^k + 1 could step back and forth for ever.
  while (static_cast<int>(map->side) != target) {
    const unsigned side = map->side;
    const bool up = static_cast<int>(side) < target;
    const long long next = up ? 2LL * side - 1 : (side - 1) / 2 + 1;
    if ((up && next > target) || (!up && next < target && next >= kMinHeightMapSide) ||
        (up && !SideAllowed(static_cast<unsigned>(next)))) {
      Console_Printf("[IPluginImpl::ChangeHeightMapResolution] cannot reach resolution %d\n", target);
      return TellResolutionKept(target, "it cannot be reached from the resolution in force.");
    }
    std::unique_ptr<SHeightMapData> result;
    if (up)
      IncreaseResolution(map.get(), &result);
    else
      DecreaseResolution(map.get(), &result);
    // The halving and the doubling leave `result` empty when they refuse.
    if (!result) return TellResolutionKept(target, "the terrain does not support it.");
    map = std::move(result);
  }
  const char* dataPath = app->GetDataPath();
  const char* levelFile = level->GetFileName();
  // The Environment plug-in is asked with the full level path this time, unlike the empty path
  // used for the file check above.
  const std::string name = AskHeightMapName(std::string(dataPath ? dataPath : "") + (levelFile ? levelFile : ""));
  if (name.empty()) return TellResolutionKept(target, "the level names no height-map file.");
  // The old map is looked for where it is written: under the data path. It
  // stays under its own name until the new one is in place; an earlier
  // backup moves to a numbered name first. A backup that cannot be written
  // stops the change before anything is written.
  char full[MAX_PATH];
  // Stops when the combined path does not fit in MAX_PATH.
  if (!PathCombineA(full, dataPath ? dataPath : "", name.c_str()))
    return TellResolutionKept(target, "the height-map file name is too long.");
  // A backup is made only when the old file exists. A new map is written without one.
  if (FS_exists(full)) {
    const std::string backup = std::string(full) + ".bak";
    std::string earlier;
    if (!KeepEarlierBackup(full, &earlier)) {
      Log_Printf("[IPluginImpl::ChangeHeightMapResolution] cannot keep %s\n", backup.c_str());
      return TellResolutionKept(target, ("its earlier backup " + backup + " cannot be kept.").c_str());
    }
    if (!CopyWholeFile(full, backup.c_str())) {
      Log_Printf("[IPluginImpl::ChangeHeightMapResolution] cannot back up %s\n", full);
      // Puts the earlier backup back under the plain name, so that a failed copy leaves the
      // backups as they were found.
      if (!earlier.empty() && std::rename(earlier.c_str(), backup.c_str()) != 0)
        Log_Printf("[IPluginImpl::ChangeHeightMapResolution] %s stays %s\n", backup.c_str(), earlier.c_str());
      return TellResolutionKept(target, ("its backup " + backup + " cannot be written.").c_str());
    }
    if (!earlier.empty())
      Log_Printf("[IPluginImpl::ChangeHeightMapResolution] %s kept as %s\n", backup.c_str(), earlier.c_str());
  }
  // The backup made above stays in place even when this write fails.
  if (!terrain->WriteHeightMap(name.c_str(), map->heights.data(), map->side, map->side)) {
    Log_Printf("[IPluginImpl::ChangeHeightMapResolution] failed to save file %s\n", name.c_str());
    const std::string text = "Failed to save height map " + name + ".\nThe old map is kept.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
    return false;
  }
  // The strokes of the old map cannot be undone on the new one; a change
  // that did not happen keeps them.
  m_undo.Clear();
  // The order here tells the Environment plug-in first, then the app, then the scene, and redraws
  // last.
  app->SendPluginRequest(kEnvironment, ENVIRONMENT_HEIGHT_MAP_WRITTEN, GetIdWord(), nullptr, nullptr);
  app->TerrainReplaced();
  scene->TerrainReplaced();
  app->UpdateAll();
  return true;
}

// With a null or empty name, the user picks the file. Cancelling returns false.
bool IPluginImpl::SaveHeightMap(const char* fileName) {
  std::string path = fileName ? fileName : "";
  if (path.empty()) {
    CTaviskFileDialog dialog(FALSE, "height", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                             "Height map files (*.height)|*.height||");
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
  }
  IEngineTerrain* terrain = GetTerrain();
  if (!terrain) return false;
  // Passes no height data and zero sizes, unlike ChangeHeightMapResolution, which passes the map
  // it built.
  if (terrain->WriteHeightMap(path.c_str(), nullptr, 0, 0)) return true;
  Log_Printf("[IPluginImpl::SaveHeightMap] failed to save file %s\n", path.c_str());
  const std::string text = "Failed to save height map " + path + ".\nThe file is unchanged.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
  return false;
}

void IPluginImpl::CheckHeightMapWritable() {
  IEditorApp* app = GetApp();
  if (!app || !app->IsPluginLoaded(kEnvironment)) return;
  CWnd* frame = AfxGetMainWnd();
  // The level name comes from the main window's title: the title is cut at the editor's name and
  // then at ".map". For example, "levels\town.map - Vozura" becomes "levels\town".
  std::string title = frame ? frame->GetWindowText() : std::string();
  if (title.size() > 1023) title.resize(1023);
  const size_t editor = title.find(" - Vozura");
  if (editor != std::string::npos) title.resize(editor);
  const size_t map = title.find(".map");
  if (map != std::string::npos) title.resize(map);
  const std::string name = AskHeightMapName(title);
  if (name.empty()) return;
  const char* dataPath = app->GetDataPath();
  char full[MAX_PATH];
  if (!PathCombineA(full, dataPath ? dataPath : "", name.c_str())) return;
  const DWORD attributes = GetFileAttributesA(full);
  // A warning is shown only for an existing file marked read-only. A missing file or a failed
  // attribute query gives no warning.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
  const std::string message =
      std::string("Height map file ") + full + " could not be opened for writing.\nChanges won't be saved.";
  AfxMessageBox(message.c_str(), MB_OK | MB_ICONWARNING);
}

// Only the first selected object counts, and only if it is a model. A vertical segment from 10
// above the object's box to 10 below is cast at each terrain vertex under the box. A hit drops the
// vertex to 5 below the hit point and marks it with a green line.
void IPluginImpl::FitTerrainUnderObject() {
  IEditorApp* app = GetApp();
  IEngineCore* core = GetCore();
  IEngineTerrain* terrain = GetTerrain();
  if (!app || !core || !terrain) return;
  // Debug lines from the previous fit are dropped, so only this fit's lines remain.
  m_debugLines.clear();
  CPooledList* selection = core->GetSelection();
  if (!selection || !selection->GetHead()) return;
  auto* object = static_cast<IEngineObject*>(selection->GetHead()->value);
  if (!object || !object->IsKindOf(KIND_MODEL_OBJECT)) return;
  MinMaxBox box;
  object->GetBoundingBox(&box.min, &box.max);
  TerrainVertexGrid grid = terrain->GetVertexGrid(box);
  const int columns = grid.columns, rows = grid.rows;
  // A grid whose size does not match its columns and rows is not written back. The views are still
  // redrawn.
  if (columns <= 0 || rows <= 0 || grid.positions.size() != size_t(columns) * size_t(rows)) {
    app->UpdateAll();
    return;
  }
  const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
  std::vector<char> marked(grid.positions.size(), 0);
  for (size_t i = 0; i < grid.positions.size(); ++i) {
    Vector3& v = grid.positions[i];
    const Vector3 from{v.x, box.max.y + 10, v.z};
    Vector3 to{v.x, box.min.y - 10, v.z};
    if (!object->IntersectSegment(from, &to)) continue;
    v.y = to.y - 5;
    AddDebugLine(v, Vector3{v.x, v.y + 1000, v.z}, green);
    marked[i] = 1;
  }
  // Each vertex that was not hit but has a hit vertex among its eight neighbours takes the lowest
  // height among those hit neighbours, and is marked with a red line.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const size_t i = size_t(r) * columns + c;
      if (marked[i]) continue;
      bool found = false;
      float lowest = 0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr < 0 || cc < 0 || rr >= rows || cc >= columns) continue;
          const size_t k = size_t(rr) * columns + cc;
          if (!marked[k]) continue;
          if (!found || grid.positions[k].y < lowest) lowest = grid.positions[k].y;
          found = true;
        }
      if (!found) continue;
      Vector3& v = grid.positions[i];
      v.y = lowest;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr < 0 || cc < 0 || rr >= rows || cc >= columns) continue;
          Vector3& w = grid.positions[size_t(rr) * columns + cc];
          // Neighbours that sit at the same x and z, within 0.001, take the same height, so
          // vertices stored at the same spot stay together.
          if (std::fabs(w.x - v.x) <= 0.001f && std::fabs(w.z - v.z) <= 0.001f) w.y = lowest;
        }
      AddDebugLine(v, Vector3{v.x, v.y + 1000, v.z}, red);
    }
  terrain->SetVertexGrid(grid);
  app->UpdateAll();
}

}  // namespace Landrik
