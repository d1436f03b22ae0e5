/*
 * Starts a private Xvfb server as a child process and learns its display name through -displayfd:
 * the server writes the display number it chose into a pipe. Start must succeed before the name is
 * set. Stop terminates and reaps the server, and it does nothing to a process when pid_ is not
 * positive.
 */
#include "testkit/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testkit {

namespace {

// Searches PATH as execvp will, skipping empty entries, with a default list when PATH is unset.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= also handles the part after the last colon; "/a:/b" checks /a and then /b.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool Xvfb::Start(std::string* error, const std::string& screen, const std::vector<std::string>& options) {
  if (!OnPath("Xvfb")) {
    *error = "Xvfb is missing: install the Debian package xvfb (scripts/deps installs it)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "pipe failed";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The server goes with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    // Quiet: its probing of display numbers in use is not the test's.
    const int null = open("/dev/null", O_WRONLY);
    // Only standard error goes to /dev/null, so -displayfd still writes into the pipe's write end.
    if (null >= 0) dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                     "-nolisten", "tcp"};
    for (const std::string& option : options) argv.push_back(option.c_str());
    argv.push_back(nullptr);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    // A failed exec ends the child without writing, and the parent then reads end of file.
    _exit(127);
  }
  // Closing the parent's copy of the write end lets read see end of file if the server exits
  // without writing.
  close(fds[1]);
  std::string number;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // Each byte gets up to 20 seconds; a timeout or an error ends the read with the digits so far.
    if (poll(&p, 1, 20000) <= 0) break;
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    *error = "Xvfb did not report a display number";
    return false;
  }
  // For example, "1" becomes ":1".
  name_ = ":" + number;
  return true;
}

void Xvfb::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaping the child keeps it from lingering as a zombie after the signal.
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

}  // namespace testkit
