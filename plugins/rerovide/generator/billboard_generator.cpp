/*
 * Runs an outside billboard generator once for each tree mesh, blocking on each process by polling
 * its exit code every 100 ms. GenerateBillboards gathers the tree types' mesh paths, joins each
 * one to the editor's data path and calls RunBillboardGenerator inside one long operation. A
 * failed run is told in its own message box and does not stop the rest.
 */
#include "plugins/rerovide/generator/billboard_generator.h"

#include <string>
#include <vector>

#include "platform/host/editor_app.h"
#include "platform/mfc/msgbox.h"
#include "platform/win32/shlwapi.h"
#include "platform/win32/windows.h"
#include "plugins/rerovide/generator/command_line.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/log/log.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

const int kBillboardSize = 256;
const float kBillboardDistance = 22000.0f;

// The generator's own exit codes 1 to 6.
const char* const kExitMessages[] = {
    "Parameters: mesh bilboard_size distance", "Distance must be greater than 0",
    "Bilboard size must be power of 2",        "Cannot load mesh file",
    "Invalid mesh version",                    "Cannot find texture for mesh",
};

}  // namespace

bool RunBillboardGenerator(const std::string& program, const char* meshPath) {
  std::string commandLine = GeneratorCommandLine(program, kBillboardSize, kBillboardDistance, meshPath ? meshPath : "");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process)) {
    AfxMessageBox(::GetLastError() == ERROR_FILE_NOT_FOUND ? "Bilboard generator not found." : "Unkown error occured.",
                  MB_ICONEXCLAMATION);
    return false;
  }
  DWORD code = STILL_ACTIVE;
  bool watched = true;
  for (;;) {
    ::Sleep(100);
    // When the exit code cannot be read, the wait ends and the run counts as unwatched; false is
    // returned after the handles are closed.
    if (!::GetExitCodeProcess(process.hProcess, &code)) {
      watched = false;
      break;
    }
    if (code != STILL_ACTIVE) break;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (!watched) return false;
  if (code == 0) return true;
  // Exit codes 1 to 6 pick their own text and 7 or higher gets the general one; true here only
  // means the run finished and was watched.
  AfxMessageBox(code <= 6 ? kExitMessages[code - 1] : "An error occured during generation.", MB_ICONEXCLAMATION);
  return true;
}

void GenerateBillboards(const std::function<std::string()>& program) {
  IEditorApp* app = HostLink().GetApp();
  if (!app) return;
  std::vector<std::string> meshes;
  for (IRerovideObject* type : PlantingLink().Types()) {
    if (!type->IsTree()) continue;
    const CMember* member = type->FindMember("mesh");
    const char* mesh = member ? member->GetValue().GetString() : nullptr;
    std::string text = mesh ? mesh : "";
    // Only a mesh equal to the one just before it is dropped.
    if (!meshes.empty() && meshes.back() == text) continue;
    meshes.push_back(std::move(text));
  }
  const char* dataPath = app->GetDataPath() ? app->GetDataPath() : "";
  app->BeginLongOperation();
  const int count = static_cast<int>(meshes.size());
  for (int i = 0; i < count; ++i) {
    char path[MAX_PATH];
    // A joined path that does not fit MAX_PATH skips that mesh and goes on to the next.
    if (!::PathCombineA(path, dataPath, meshes[i].c_str())) {
      Console_Printf("[CRerovideView::OnBnClickedButtonGenerate] path too long: %s\n", meshes[i].c_str());
      continue;
    }
    Debug_Printf("[CRerovideView::OnBnClickedButtonGenerate] %d / %d: %s\n", i + 1, count, path);
    // The program path is asked for anew before each mesh.
    RunBillboardGenerator(program(), path);
  }
  app->EndLongOperation();
}

}  // namespace Rerovide
