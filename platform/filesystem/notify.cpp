// Write times, watched files and change notification.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/filesystem/filesystem.h"
#include "platform/filesystem/filesystem_testing.h"
#include "platform/filesystem/internal.h"
#include "platform/win32/clock.h"

namespace filesystem {
namespace {

// Spacing of the comparisons on the platform clock (nanoseconds).
constexpr int64_t kCheckInterval = 250000000;

std::map<std::string, int64_t>& Watched() {
  static std::map<std::string, int64_t> watched;
  return watched;
}

std::vector<IFSNotify*>& Listeners() {
  static std::vector<IFSNotify*> listeners;
  return listeners;
}

bool g_checked = false;
int64_t g_last_check = 0;

}  // namespace

int64_t DiskWriteTime(const std::string& disk_path) {
  struct stat st;
  if (stat(disk_path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void Watch(const std::string& disk_path) {
  if (!Watched().count(disk_path)) Watched()[disk_path] = DiskWriteTime(disk_path);
}

void ResetWatches() {
  Watched().clear();
  Listeners().clear();
  g_checked = false;
}

}  // namespace filesystem

void FS_notify_register(IFSNotify* notify) {
  auto& listeners = filesystem::Listeners();
  if (notify && std::find(listeners.begin(), listeners.end(), notify) == listeners.end())
    listeners.push_back(notify);
}

void FS_notify_unregister(IFSNotify* notify) {
  auto& listeners = filesystem::Listeners();
  listeners.erase(std::remove(listeners.begin(), listeners.end(), notify), listeners.end());
}

void FS_on_frame() {
  int64_t now = headless::ClockNanoseconds();
  // A clock set back (tests may) counts as due.
  int64_t since = now - filesystem::g_last_check;
  if (filesystem::g_checked && since >= 0 && since < filesystem::kCheckInterval) return;
  filesystem::g_checked = true;
  filesystem::g_last_check = now;

  bool changed = false;
  for (auto& entry : filesystem::Watched()) {
    int64_t time = filesystem::DiskWriteTime(entry.first);
    if (time != entry.second) {
      entry.second = time;
      changed = true;
    }
  }
  if (!changed) return;
  // A callback may unregister itself or others: call only those still listed.
  std::vector<IFSNotify*> snapshot = filesystem::Listeners();
  for (IFSNotify* notify : snapshot) {
    auto& listeners = filesystem::Listeners();
    if (std::find(listeners.begin(), listeners.end(), notify) != listeners.end()) notify->OnFileChanged();
  }
}

void FS_allow_frame_check_for_test() { filesystem::g_checked = false; }
