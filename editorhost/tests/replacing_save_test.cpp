// Saves that fail half-way (disk full), at the final sync, or never close
// (crash) leave the old file as it was; saves that succeed replace it. A
// save through a symbolic link replaces the file the link names; a device
// or pipe is never replaced by a file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"
#include "platform/d3d9soft/png_output.h"
#include "editorhost/editor_host.h"
#include "editorhost/host_files.h"
#include "platform/filesystem/filesystem.h"
#include "testkit/testkit.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/props/member.h"

namespace {

using ReplacingSaveTest = testkit::DataDirTest;

const std::string kOld = "the previous file, which must survive\n";

// Names in the current folder other than `keep`.
std::vector<std::string> Others(const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  return names;
}

bool SaveLevel(const char* path) {
  editorhost::EditorHost host;
  for (int i = 0; i < 20; ++i) host.scene().AddSceneObject("object " + std::to_string(i), "Model", 0);
  return host.SaveLevel(path);
}

bool SaveProperties(const char* path) {
  try {
    fs::file file;
    file.Open(path, 1);
    CMember member;
    member.SetName("colour");
    member.GetValue().SetFromText("a long enough text to need more than one write");
    if (!CMember::SaveIniFileHeader(file) || !member.SaveToIniFile(file, 0)) return false;
    file.Commit();
    return true;
  } catch (const fs::file_exception&) {
    return false;
  }
}

bool SaveTga(const char* path) {
  CRawImage image;
  image.Create(IMG_L8, 16, 16, 1, false, false);
  return SaveImage(&image, path);
}

bool SaveWithStdio(const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const std::string bytes(5000, 'x');
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Starts a save in a child process that ends without closing anything.
void CrashWhileSaving(const char* path, bool stdio) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (stdio) {
      FILE* file = std::fopen(path, "wb");
      std::fputs("half a file", file);
      std::fflush(file);
    } else {
      int handle = FS_open(path, 1);
      FS_write(handle, "half a file", 11);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST_F(ReplacingSaveTest, FailedOrUnfinishedSavesKeepTheOldFile) {
  struct Writer {
    const char* name;
    const char* file;
    std::function<bool(const char*)> save;
    bool stdio;
  } writers[] = {
      {"level", "level.bin", SaveLevel, false},
      {"property text", "props.txt", SaveProperties, false},
      {"SaveImage", "image.tga", SaveTga, false},
      {"C library wb", "data.bin", SaveWithStdio, true},
  };
  for (const Writer& w : writers) {
    testkit::WriteFile(Path(w.file), kOld);
    for (int64_t budget : {0, 10, 100}) {
      headless::FailWritesAfter(budget);
      EXPECT_FALSE(w.save(w.file)) << w.name << " budget " << budget;
      headless::FailWritesAfter(-1);
      EXPECT_EQ(testkit::ReadFile(Path(w.file)), kOld) << w.name << " budget " << budget;
      EXPECT_EQ(Others(w.file), std::vector<std::string>{}) << w.name << " budget " << budget;
    }
    // Every write succeeds, the final sync does not.
    headless::FailCommits(true);
    EXPECT_FALSE(w.save(w.file)) << w.name << " commit";
    headless::FailCommits(false);
    EXPECT_EQ(testkit::ReadFile(Path(w.file)), kOld) << w.name << " commit";
    EXPECT_EQ(Others(w.file), std::vector<std::string>{}) << w.name << " commit";

    CrashWhileSaving(w.file, w.stdio);
    EXPECT_EQ(testkit::ReadFile(Path(w.file)), kOld) << w.name;
    EXPECT_EQ(Others(w.file).size(), 1u) << w.name;  // the abandoned temporary

    // The next save removes the stale temporary and replaces the file.
    ASSERT_TRUE(w.save(w.file)) << w.name;
    EXPECT_NE(testkit::ReadFile(Path(w.file)), kOld) << w.name;
    EXPECT_EQ(Others(w.file), std::vector<std::string>{}) << w.name;
    std::remove(w.file);
  }
}

TEST_F(ReplacingSaveTest, ThePathShowsTheOldFileUntilTheClose) {
  testkit::WriteFile(Path("a.txt"), kOld);
  const int writer = FS_open("a.txt", 1);
  ASSERT_NE(writer, 0);
  ASSERT_EQ(FS_write(writer, "new", 3), 3);
  EXPECT_TRUE(FS_exists("a.txt"));
  char full[512];
  ASSERT_TRUE(FS_full_path("a.txt", full, sizeof full));
  EXPECT_EQ(std::string(full), Path("a.txt"));
  const int reader = FS_open("a.txt", 0);
  ASSERT_NE(reader, 0);
  EXPECT_EQ(FS_length(reader), static_cast<int>(kOld.size()));
  FS_close(reader);
  FS_close(writer);
  EXPECT_EQ(testkit::ReadFile(Path("a.txt")), "new");

  // Where the target may not be written, opening fails as before.
  std::filesystem::create_directory(Path("folder"));
  EXPECT_EQ(FS_open("folder", 1), 0);
  EXPECT_EQ(std::fopen("folder", "wb"), nullptr);
  EXPECT_EQ(FS_open("missing/a.txt", 1), 0);
}

TEST_F(ReplacingSaveTest, ReplaceFileSwapsInOneStep) {
  testkit::WriteFile(Path("target.txt"), kOld);
  testkit::WriteFile(Path("mine.tmp"), "fresh");
  EXPECT_TRUE(crt::ReplaceFile("mine.tmp", "target.txt"));
  EXPECT_EQ(testkit::ReadFile(Path("target.txt")), "fresh");
  EXPECT_FALSE(testkit::PathExists(Path("mine.tmp")));
  EXPECT_FALSE(crt::ReplaceFile("mine.tmp", "target.txt"));  // nothing to put in place
  EXPECT_EQ(testkit::ReadFile(Path("target.txt")), "fresh");
  // Text-mode writers commit too.
  FILE* text = std::fopen("target.txt", "wt");
  ASSERT_NE(text, nullptr);
  std::fputs("a\nb\n", text);
  EXPECT_EQ(testkit::ReadFile(Path("target.txt")), "fresh");
  ASSERT_EQ(std::fclose(text), 0);
  EXPECT_EQ(testkit::ReadFile(Path("target.txt")), "a\r\nb\r\n");
}

// A replaced file keeps its permissions; a read-only one is not replaced,
// whoever runs the save, and its writer says so.
TEST_F(ReplacingSaveTest, ReplacingKeepsTheTargetsProtection) {
  const auto mode = [this](const char* name) {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  const struct {
    int mode;
    bool replaced;
  } cases[] = {{0600, true}, {0640, true}, {0644, true}, {0444, false}, {0400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    testkit::WriteFile(Path("target.txt"), kOld);
    ASSERT_EQ(chmod(Path("target.txt").c_str(), mode_t(c.mode)), 0);
    testkit::WriteFile(Path("mine.tmp"), "fresh");
    ASSERT_EQ(chmod(Path("mine.tmp").c_str(), 0644), 0);
    errno = 0;
    EXPECT_EQ(crt::ReplaceFile("mine.tmp", "target.txt"), c.replaced);
    EXPECT_EQ(mode("target.txt"), c.mode);
    EXPECT_EQ(testkit::ReadFile(Path("target.txt")), c.replaced ? "fresh" : kOld);
    if (!c.replaced) {
      EXPECT_EQ(errno, EACCES);
      // The other writers refuse it too.
      EXPECT_EQ(FS_open("target.txt", 1), 0);
      std::string error;
      EXPECT_FALSE(editorhost::WriteFileWhole(Path("target.txt"), {1, 2, 3}, &error));
      EXPECT_EQ(error, "cannot replace " + Path("target.txt") + ": Permission denied");
      EXPECT_FALSE(testkit::PathExists(Path("target.txt.tmp")));
      EXPECT_EQ(testkit::ReadFile(Path("target.txt")), kOld);
      std::remove(Path("mine.tmp").c_str());
    }
    ASSERT_EQ(chmod(Path("target.txt").c_str(), 0644), 0);
  }
}

// Every way the platform saves a file, by the path it saves to.
struct Saver {
  const char* name;
  std::function<bool(const std::string&)> save;
  bool ownTemporary;  // writes its own temporary, then crt::ReplaceFile
};

const Saver kSavers[] = {
    {"level", [](const std::string& path) { return SaveLevel(path.c_str()); }, false},
    {"property text", [](const std::string& path) { return SaveProperties(path.c_str()); }, false},
    {"SaveImage", [](const std::string& path) { return SaveTga(path.c_str()); }, false},
    {"C library wb", [](const std::string& path) { return SaveWithStdio(path.c_str()); }, false},
    {"WriteFileWhole",
     [](const std::string& path) {
       std::string error;
       return editorhost::WriteFileWhole(path, {1, 2, 3}, &error);
     },
     true},
    {"PNG frame",
     [](const std::string& path) {
       d3d9record::Image frame;
       frame.width = 2;
       frame.height = 2;
       frame.pixels.assign(4, 0xff336699u);
       std::string error;
       return d3d9soft::WritePngFile(path, frame, &error);
     },
     true},
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string LinkText(const std::string& path) {
  char text[4096];
  const ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? std::string("(no link)") : std::string(text, size_t(n));
}

int ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A link into another folder (relative, absolute, a link to a link, one
// naming a file not there yet): the save replaces the file the link names,
// beside it, with that file's permissions; the link stays as it was.
TEST_F(ReplacingSaveTest, SavesThroughALinkReplaceTheFileItNames) {
  std::filesystem::create_directory(Path("shared"));
  std::filesystem::create_directory(Path("mine"));
  const std::string real = Path("shared/real.bin");
  const struct {
    const char* link;
    std::string to;
    const char* names;  // the file the save must reach, in "shared"
  } links[] = {{"mine/relative", "../shared/real.bin", "real.bin"},
               {"mine/absolute", real, "real.bin"},
               {"mine/chain", "relative", "real.bin"},
               {"mine/fresh", "../shared/fresh.bin", "fresh.bin"}};
  for (const auto& l : links) ASSERT_EQ(symlink(l.to.c_str(), Path(l.link).c_str()), 0) << l.link;
  for (const Saver& s : kSavers) {
    for (const auto& l : links) {
      SCOPED_TRACE(std::string(s.name) + " through " + l.link);
      testkit::WriteFile(real, kOld);
      ASSERT_EQ(chmod(real.c_str(), 0640), 0);
      std::remove(Path("shared/fresh.bin").c_str());
      ASSERT_TRUE(s.save(Path(l.link)));
      const std::string named = Path(std::string("shared/") + l.names);
      EXPECT_NE(testkit::ReadFile(named), kOld);
      EXPECT_NE(testkit::ReadFile(named), "");
      const bool fresh = std::string(l.names) == "fresh.bin";
      if (!fresh) {
        EXPECT_EQ(ModeOf(named), 0640);
      }
      EXPECT_EQ(LinkText(Path(l.link)), l.to);
      EXPECT_EQ(Names(Path("mine")), (std::vector<std::string>{"absolute", "chain", "fresh", "relative"}));
      const std::vector<std::string> expected =
          fresh ? std::vector<std::string>{"fresh.bin", "real.bin"} : std::vector<std::string>{"real.bin"};
      EXPECT_EQ(Names(Path("shared")), expected);
    }
  }
}

// A device, a pipe or a link to one is never replaced by a file: a
// character device is written in place (so a full one fails the save as a
// full disk does) by the writers that stream, refused by the ones that
// replace with a temporary of their own; a pipe or a loop of links is
// refused; nothing is left behind and nothing waits.
TEST_F(ReplacingSaveTest, DevicesAndPipesAreNeverReplacedByAFile) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/full", Path("full").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", Path("null").c_str()), 0);
  ASSERT_EQ(symlink("pipe", Path("to-pipe").c_str()), 0);
  ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
  const std::vector<std::string> all = Names(dir());
  const struct {
    const char* name;
    bool streamed;  // the outcome for writers that stream to it
  } targets[] = {{"full", false}, {"null", true}, {"pipe", false}, {"to-pipe", false}, {"loop", false}};
  for (const Saver& s : kSavers) {
    for (const auto& t : targets) {
      SCOPED_TRACE(std::string(s.name) + " to " + t.name);
      EXPECT_EQ(s.save(Path(t.name)), t.streamed && !s.ownTemporary);
      EXPECT_EQ(Names(dir()), all);
    }
  }
  EXPECT_EQ(LinkText(Path("full")), "/dev/full");
  EXPECT_EQ(LinkText(Path("null")), "/dev/null");
  struct stat st;
  ASSERT_EQ(lstat(Path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The device's own mode (0666) reaches no file.
  testkit::WriteFile(Path("mine.tmp"), "fresh");
  ASSERT_EQ(chmod(Path("mine.tmp").c_str(), 0600), 0);
  errno = 0;
  EXPECT_FALSE(crt::ReplaceFile("mine.tmp", "null"));
  EXPECT_EQ(errno, EPERM);
  EXPECT_EQ(ModeOf(Path("mine.tmp")), 0600);
}

// Only permission bits pass to the new file: a set-user-ID or set-group-ID
// bit would hand the saver's rights to whoever runs the file.
TEST_F(ReplacingSaveTest, OnlyPermissionBitsPassToTheNewFile) {
  for (const Saver& s : kSavers) {
    SCOPED_TRACE(s.name);
    testkit::WriteFile(Path("target.bin"), kOld);
    ASSERT_EQ(chmod(Path("target.bin").c_str(), 06750), 0);
    ASSERT_TRUE(s.save(Path("target.bin")));
    EXPECT_EQ(ModeOf(Path("target.bin")), 0750);
  }
}

}  // namespace
