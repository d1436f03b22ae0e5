// A program the viewer's process tests run as a child: started in a folder
// over a cleared environment, its output in files there, polled while it
// runs and killed when the test is done with it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace viewer_testing {

// Switches of the outer environment that would change a viewer run.
inline const char* const kClearedSwitches[] = {"DISPLAY",
                                               "XAUTHORITY",
                                               "PLATFORM_D3D9",
                                               "PLATFORM_D3D9_TRACE",
                                               "PLATFORM_D3D9_FAULTS",
                                               "PLATFORM_PRESENT_PNG",
                                               "PLATFORM_AUTOCLOSE_FRAMES",
                                               "PLATFORM_REGISTRY"};

inline void Pause(int milliseconds) {
  pollfd none{-1, 0, 0};
  poll(&none, 0, milliseconds);
}

class ViewerChild {
 public:
  // Own: the child leads a process group of its own and is killed with the
  // whole group (a shell and the programs it started).
  enum class Group { Shared, Own };

  explicit ViewerChild(Group group = Group::Shared) : group_(group) {}
  ~ViewerChild() { Stop(); }
  ViewerChild(const ViewerChild&) = delete;
  ViewerChild& operator=(const ViewerChild&) = delete;

  // Starts `argv` (argv[0] searched in PATH when it has no '/') in `folder`
  // with kClearedSwitches unset and `env` set. Standard output and error go
  // to the files `out` and `err` in `folder`; an empty name keeps the
  // stream. It dies with the test process. pid() is -1 when it cannot start.
  void Start(const std::string& folder, const std::vector<std::string>& argv,
             const std::map<std::string, std::string>& env, const std::string& out, const std::string& err) {
    Stop();
    exitStatus_ = -1;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (group_ == Group::Own) setpgid(0, 0);
      if (chdir(folder.c_str()) != 0) _exit(126);
      for (const char* name : kClearedSwitches) unsetenv(name);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      if ((!out.empty() && !std::freopen(out.c_str(), "w", stdout)) ||
          (!err.empty() && !std::freopen(err.c_str(), "w", stderr)))
        _exit(125);
      execvp(args[0], args.data());
      _exit(127);
    }
    if (pid_ > 0 && group_ == Group::Own) setpgid(pid_, pid_);  // before any kill of the group
  }

  // The running child's process id; -1 once its exit is collected.
  pid_t pid() const { return pid_; }

  // Collects the child's exit once it has ended; true while it runs.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  // The exit status; -1 when the child still runs after `seconds` (Stop or
  // the destructor ends it) or did not exit normally.
  int Wait(int seconds) {
    for (int turn = 0; turn < seconds * 100 && Running(); ++turn) Pause(10);
    return pid_ > 0 ? -1 : exitStatus_;
  }

  // Waits for the end however it comes, its raw status in `status`; what
  // waitpid answers.
  pid_t WaitStatus(int* status) {
    if (pid_ <= 0) return -1;
    const pid_t ended = waitpid(pid_, status, 0);
    if (ended == pid_) pid_ = -1;
    return ended;
  }

  // Kills a child still running (its group with Group::Own) and collects it.
  void Stop() {
    if (pid_ <= 0) return;
    kill(group_ == Group::Own ? -pid_ : pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  Group group_;
  pid_t pid_ = -1;
  int exitStatus_ = -1;
};

}  // namespace viewer_testing
