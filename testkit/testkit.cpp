/*
 * Implements the GoogleTest helpers: a self-removing temporary folder, whole-file I/O on the real
 * disk, child processes, ZIP archives, a comma locale, a resident-memory probe and the DataDirTest
 * fixture. SetUp moves into the fixture's TempDir and resets the platform state. It then records
 * the counts of windows, GDI objects and device contexts. TearDown resets the state again and
 * returns to the previous folder. The destructor runs after a derived fixture's members are gone
 * and compares the counts with those SetUp recorded. Problems become GoogleTest failures; the
 * functions that return bool also report them in their result.
 */
#include "testkit/testkit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>



#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <locale.h>

#include "platform/crt/disk_write.h"
#include "platform/d3d9soft/soft.h"
#include "platform/d3dx9/d3dx9shader.h"
#include "platform/filesystem/filesystem_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/tooltip_probe.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/window_tree.h"
#include "shared/log/log_testing.h"

namespace testkit {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable, NUL-terminated copy
  // made below.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavisk-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // On failure path_ stays empty, so the destructor removes nothing.
  if (!mkdtemp(buffer.data())) {
    ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    return;
  }
  path_ = buffer.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

std::string DebugOutput() { return win32::DebugOutput_Text(); }

void ClearDebugOutput() { win32::DebugOutput_Clear(); }

void ResetPlatformState() {
  headless::FailWritesAfter(-1);
  headless::FailCommits(false);
  FS_reset_for_test();
  Log_ResetForTest();
  ClearDebugOutput();
  headless::SetShaderCompiler(nullptr);
  d3d9soft::ClearUnsupported();
}

namespace {

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status in bytes, or -1.
int64_t StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, length, key) == 0) return std::atoll(line.c_str() + length) * 1024;
  return -1;
}

}  // namespace

int64_t PeakMemoryGrowth(const std::function<void()>& body) {
  const int64_t before = StatusBytes("VmRSS:");
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5" << std::flush;  // the high-water mark starts again from now
  // Without the starting figure, or without the reset, VmHWM would not measure from this point, so
  // the answer becomes -1.
  const bool canTell = before >= 0 && reset.good();
  reset.close();
  body();
  const int64_t peak = StatusBytes("VmHWM:");
  return canTell && peak >= 0 ? peak - before : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A missing or unreadable file gives an empty string, the same as an empty file.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat counts a dangling symbolic link as present.
  return lstat(path.c_str(), &st) == 0;
}

bool CopySampleData(const std::string& to) {
  namespace fs = std::filesystem;
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  if (!root) {
    ADD_FAILURE() << "TAVISK_SOURCE_DIR is not set";
    return false;
  }
  std::error_code error;
  fs::create_directories(to, error);
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(root) / "data", error)) {
    const std::string name = entry.path().filename().string();
    // Only the direct entries of data/ are filtered; the same names deeper down are copied.
    if (name == "crash.log" || name == "logs" || name == "frame.png") continue;
    fs::copy(entry.path(), fs::path(to) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    // The copy stops at the first failed entry, and the failure is reported below.
    if (error) break;
  }
  if (error) ADD_FAILURE() << "cannot copy the sample data to " << to << ": " << error.message();
  return !error;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
               const std::vector<std::string>& environment) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  // posix_spawn takes non-const pointers, and the strings in argv outlive the spawn.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  // The child inherits this process's whole environment, and the added entries come after the
  // inherited ones.
  for (char** e = environ; *e; ++e) env.push_back(*e);
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptors 1 and 2 are opened on the files, which are created or truncated.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // This is posix_spawn, not posix_spawnp, so args[0] is used as a path with no search.
  const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a child ended by signal 9 gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void SetWriteTime(const std::string& path, int64_t nanoseconds) {
  timespec times[2];
  // UTIME_OMIT leaves the access time unchanged, so its tv_sec is ignored.
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  // 1500000000 ns splits into 1 s and 500000000 ns.
  times[1].tv_sec = nanoseconds / 1000000000;
  times[1].tv_nsec = nanoseconds % 1000000000;
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    ADD_FAILURE() << "cannot set the write time of " << path;
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  // libzip puts the archive in place with rename(), which refuses an
  // existing target in this process: the old file goes first.
  unlink(path.c_str());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // The ASSERT returns from this void function when it fails, so no entries are added.
  ASSERT_NE(archive, nullptr) << "cannot create " << path;
  for (const ZipEntry& entry : entries) {
    // The last argument 0 tells libzip not to free the buffer, which still belongs to `entries`.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << entry.name;
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, entry.deflate ? 9 : 0);
  }
  // The sources point into `entries`, which outlive the close.
  if (zip_close(archive) != 0) {
    ADD_FAILURE() << "cannot write " << path << ": " << zip_strerror(archive);
    // A failed close leaves the archive open, and discard frees it.
    zip_discard(archive);
  }
}

const char* const kCommaLocale = "de_DE.UTF-8";

namespace {

bool CommaLocaleLoads() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler keep;  // glibc keeps its copy of LOCPATH for good
#endif
  // This is only a probe: the locale is freed at once, and the process's own locale is left as it
  // was.
  locale_t locale = newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(0));
  if (!locale) return false;
  freelocale(locale);
  return true;
}

}  // namespace

bool ProvideCommaLocale(const TempDir& scratch) {
  if (CommaLocaleLoads()) return true;
  std::string command =
      "localedef -i de_DE -f UTF-8 '" + scratch.path() + "/" + kCommaLocale + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // LOCPATH is set only after the build succeeded, and it replaces any earlier value.
  setenv("LOCPATH", scratch.path().c_str(), 1);
  // A second probe tells whether newlocale now finds the locale built under LOCPATH.
  return CommaLocaleLoads();
}

void DataDirTest::SetUp() {
  // getcwd with a null buffer allocates the string, which std::free releases.
  char* current = getcwd(nullptr, 0);
  if (current) previous_ = current;
  std::free(current);
  // A failed chdir stops SetUp before counted_ is set, so the destructor skips its checks.
  ASSERT_EQ(chdir(temp_.path().c_str()), 0);
  ResetPlatformState();
  // This records whether the tooltip window existed before the test, for the allowance the
  // destructor makes.
  tipMade_ = headless::ToolTipWindowMade();
  windows_ = headless::WindowCount();
  gdiObjects_ = headless::GdiObjectCount();
  dcs_ = headless::DcCount();
  // Set last, so the destructor compares only against a complete snapshot.
  counted_ = true;
}

DataDirTest::~DataDirTest() {
  // A test stopped by a fatal failure has said why already.
  if (!counted_ || HasFatalFailure()) return;
  size_t windows = headless::WindowCount();
  // The layer's one tooltip window is made on first use and kept.
  if (!tipMade_ && headless::ToolTipWindowMade() && windows > 0) --windows;
  const int gdiObjects = headless::GdiObjectCount(), dcs = headless::DcCount();
  if (windows > windows_) ADD_FAILURE() << "the test left " << windows - windows_ << " window(s)";
  if (gdiObjects > gdiObjects_) ADD_FAILURE() << "the test left " << gdiObjects - gdiObjects_ << " GDI object(s)";
  if (dcs > dcs_) ADD_FAILURE() << "the test left " << dcs - dcs_ << " device context(s)";
}

void DataDirTest::TearDown() {
  ResetPlatformState();
  // previous_ is empty when getcwd failed, and the folder is then left as it is.
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
}

}  // namespace testkit
