// GoogleTest helpers for the platform layer and the system code above it:
// temporary data folders, capture of debugger output and of the log file,
// and resets of the process-wide state between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// A fresh folder under $TMPDIR (or /tmp), removed with its contents when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()/relative`.
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Everything sent to OutputDebugStringA since the last clear.
std::string DebugOutput();
void ClearDebugOutput();

// Empties the virtual file system (mounts, open files, watched files,
// notification objects), turns the full-disk switch off, closes the log so
// the next message opens it anew, clears the debugger output and removes an
// installed shader compiler.
void ResetPlatformState();

// How far the process's peak resident memory rose above what it held before
// while `body` ran, in bytes; -1 when the system cannot tell.
int64_t PeakMemoryGrowth(const std::function<void()>& body);

// Whole-file helpers on the real disk (no path translation).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
// Sets a file's last-write time (nanoseconds since 1970).
void SetWriteTime(const std::string& path, int64_t nanoseconds);

// Copies the project's sample data ($TAVISK_SOURCE_DIR/data) into the folder
// `to`, replacing files of the same names, without what a viewer run leaves
// in it (crash.log, logs/, frame.png). False, with a test failure, when
// TAVISK_SOURCE_DIR is not set or the copy fails.
bool CopySampleData(const std::string& to);

// Runs a program (argv[0] is its path; no shell, no path search) with
// `environment` ("NAME=value") added to this process's, its standard output
// and error written to the two files, and waits for it: its exit status,
// 128 + the signal that ended it, or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
               const std::vector<std::string>& environment = {});

// One entry of a ZIP archive made by WriteZip.
struct ZipEntry {
  std::string name;
  std::string bytes;
  bool deflate = false;  // stored otherwise
};
// Writes a ZIP archive (replacing the file) with the entries in order.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Makes a locale whose decimal point is ',' (de_DE.UTF-8) available to
// setlocale/newlocale: the installed one, or one built with localedef into
// `scratch` (LOCPATH then points there until `scratch` goes). False when
// neither works.
bool ProvideCommaLocale(const TempDir& scratch);
extern const char* const kCommaLocale;

// Fixture: each test runs in a fresh temporary folder made the current
// folder, with the platform state reset before and after. A test that
// leaves more windows, GDI objects or device contexts than it found fails;
// they are counted once the fixture's own members are gone.
class DataDirTest : public ::testing::Test {
 protected:
  ~DataDirTest() override;
  void SetUp() override;
  void TearDown() override;

  // The temporary folder (the current folder during the test).
  const std::string& dir() const { return temp_.path(); }
  std::string Path(const std::string& relative) const { return temp_ / relative; }

 private:
  TempDir temp_;
  std::string previous_;
  bool counted_ = false;
  bool tipMade_ = false;
  size_t windows_ = 0;
  int gdiObjects_ = 0;
  int dcs_ = 0;
};

}  // namespace testkit
