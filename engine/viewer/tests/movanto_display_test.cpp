// scripts/run_viewer, where scripts/run ends, with this build's Movanto on a
// copy of the sample data: a DISPLAY whose server has gone (its socket file
// left, nothing answering) gives the headless run, one that answers gives
// the window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/viewer/tests/viewer_child.h"
#include "testkit/d3d9_soft.h"
#include "testkit/testkit.h"
#include "testkit/xvfb.h"

// After the test headers: Xlib's macros (None) clash with theirs.
// clang-format off
#include <X11/Xlib.h>
#include "testkit/x_input.h"
// clang-format on

namespace {

namespace fs = std::filesystem;
using viewer_testing::Pause;
using viewer_testing::ViewerChild;

// A display number with its lock file held for this process (so no X
// server takes the number meanwhile) and a socket file that nothing
// listens on, as a server that died leaves them.
class DeadDisplay {
 public:
  DeadDisplay() {
    mkdir("/tmp/.X11-unix", 01777);
    for (int number = 640; number < 740 && name_.empty(); ++number) {
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
      const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
      if (fd < 0) continue;
      char pid[16];
      std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
      const bool written = write(fd, pid, 11) == 11;
      close(fd);
      struct stat info;
      if (!written || lstat(socketPath.c_str(), &info) == 0 || !MakeSocketFile(socketPath)) {
        unlink(lock.c_str());
        continue;
      }
      lock_ = lock;
      socket_ = socketPath;
      name_ = ":" + std::to_string(number);
    }
  }
  ~DeadDisplay() {
    if (!socket_.empty()) unlink(socket_.c_str());
    if (!lock_.empty()) unlink(lock_.c_str());
  }
  DeadDisplay(const DeadDisplay&) = delete;
  DeadDisplay& operator=(const DeadDisplay&) = delete;

  // ":<number>"; empty when no number was free.
  const std::string& name() const { return name_; }
  const std::string& socketFile() const { return socket_; }

 private:
  // Bound, then closed without listening: the file stays and a connection
  // to it is refused.
  static bool MakeSocketFile(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
  }

  std::string lock_, socket_, name_;
};

class RunViewerScript : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("TAVISK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    script_ = std::string(root) + "/scripts/run_viewer";
    ASSERT_TRUE(testkit::CopySampleData(data()));
  }
  std::string data() const { return dir_ / "data"; }
  std::string trace() const { return dir_ / "trace.txt"; }
  std::string Stdout() const { return testkit::ReadFile(dir_ / "stdout.txt"); }
  std::string Stderr() const { return testkit::ReadFile(dir_ / "stderr.txt"); }

  // The script on the data copy, without a model, with `env` set over a
  // cleared environment and the device trace on; its own process group.
  void Spawn(std::map<std::string, std::string> env) {
    env["PLATFORM_D3D9_TRACE"] = trace();
    child_.Start(dir_.path(), {"bash", script_, MOVANTO_PROGRAM, data()}, env, "stdout.txt", "stderr.txt");
    ASSERT_GT(child_.pid(), 0);
  }

  bool Running() { return child_.Running(); }
  // The exit status; -1 when the script still runs after the hang guard
  // (the fixture ends it) or did not exit normally.
  int Wait() { return child_.Wait(600); }

  // Presents in the trace so far.
  size_t Presents() const {
    std::ifstream lines(trace());
    size_t count = 0;
    for (std::string line; std::getline(lines, line);) count += line.find(" Present(") != std::string::npos;
    return count;
  }

  testkit::TempDir dir_;
  std::string script_;
  ViewerChild child_{ViewerChild::Group::Own};
};

// The socket file of a display whose server has gone: the run is the
// headless one. It says why, ends by itself after its 600 idle frames and
// leaves the last frame in the data folder.
TEST_F(RunViewerScript, ADisplayThatDoesNotAnswerGivesTheHeadlessRun) {
  DeadDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no free display number";
  Spawn({{"DISPLAY", display.name()}});
  ASSERT_EQ(Wait(), 0) << Stdout() << Stderr();
  EXPECT_NE(Stderr().find("soft device: no X server answers at DISPLAY=" + display.name() +
                          "; frames go to the PNG file\n"),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(Presents(), 600u);
  EXPECT_NE(Stdout().find("Movanto ended with status 0\n"), std::string::npos) << Stdout();
  EXPECT_NE(Stdout().find("picture: " + data() + "/frame.png\n"), std::string::npos) << Stdout();
  d3d9record::Image image;
  ASSERT_TRUE(testkit::ReadPngImage(data() + "/frame.png", &image));
  EXPECT_EQ(image.width, 800u);
  EXPECT_EQ(image.height, 600u);
  struct stat info;
  EXPECT_EQ(lstat(display.socketFile().c_str(), &info), 0);  // left as it was
}

// A display that answers: the window opens and stays past the 600 frames a
// headless run would stop at, until it is closed.
TEST_F(RunViewerScript, ADisplayThatAnswersGivesTheWindow) {
  testkit::Xvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.Start(&error)) << error;
  Display* display = XOpenDisplay(xvfb.name().c_str());
  ASSERT_NE(display, nullptr);
  Spawn({{"DISPLAY", xvfb.name()}});
  ::Window window = 0;
  for (int turn = 0; turn < 60000 && Running() && !window; ++turn) {
    window = testkit::FindXWindow(display, "Movanto 2.0 dx9");
    if (!window) Pause(10);
  }
  ASSERT_NE(window, 0u) << Stdout() << Stderr();
  for (int turn = 0; turn < 60000 && Running() && Presents() <= 610; ++turn) Pause(10);
  EXPECT_GT(Presents(), 610u);
  EXPECT_TRUE(Running()) << Stdout() << Stderr();
  testkit::SendXClose(display, window);
  EXPECT_EQ(Wait(), 0) << Stdout() << Stderr();
  XCloseDisplay(display);
  EXPECT_EQ(Stderr().find("no X server answers"), std::string::npos) << Stderr();
  EXPECT_NE(Stdout().find("Movanto ended with status 0\n"), std::string::npos) << Stdout();
  EXPECT_FALSE(fs::exists(data() + "/frame.png"));
}

}  // namespace
