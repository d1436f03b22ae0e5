/*
 * Emulates process control over POSIX. The priority setters only record values against two pseudo
 * handles. CreateProcessA splits the command line, starts the program with posix_spawn and wraps
 * the child in a handle object that GetExitCodeProcess polls. ExitProcess, FatalExit and
 * EndWithLastWords all end through EndProcess, which runs the end callbacks and the exit hook
 * before _exit. One State holds the priorities, the call and start logs, the hook and the
 * callbacks; ResetProcess replaces it whole, while the last-words sink lives apart.
 */
#include "platform/win32/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/crt/paths.h"
#include "platform/win32/core_internal.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_words.h"

extern char** environ;

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

struct State {
  DWORD priorityClass = NORMAL_PRIORITY_CLASS;
  int threadPriority = THREAD_PRIORITY_NORMAL;
  std::vector<headless::PriorityCall> calls;
  std::vector<headless::ProcessStart> starts;
  headless::ExitHook exitHook = nullptr;
  std::vector<void (*)()> endCallbacks;
};

State& state() {
  static State* instance = new State();
  return *instance;
}

bool IsPriorityClass(DWORD value) {
  switch (value) {
    case NORMAL_PRIORITY_CLASS:
    case IDLE_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
      return true;
    default:
      return false;
  }
}

bool IsThreadPriority(int value) {
  // Accepts -2 to 2 plus -15 and 15, so for example 3 or -7 fail.
  return value == THREAD_PRIORITY_IDLE || value == THREAD_PRIORITY_TIME_CRITICAL ||
         (value >= THREAD_PRIORITY_LOWEST && value <= THREAD_PRIORITY_HIGHEST);
}

// A started child. Dropping the last handle of a running child leaves it
// running; a thread waits for it so it leaves no zombie.
class ChildProcess : public win32::HandleObject {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  // If the last handle goes while the child still runs, a detached thread blocks in waitpid,
  // retrying on EINTR, so the child is reaped when it ends. That status is discarded, since no
  // handle is left to ask.
  ~ChildProcess() override {
    if (reaped_ || Poll()) return;
    const pid_t pid = pid_;
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  // True once the child has ended (its code kept).
  bool Poll() {
    if (reaped_) return true;
    int status = 0;
    pid_t done;
    // WNOHANG makes this a non-blocking check: 0 means the child still runs, and any error other
    // than EINTR also leads to false below.
    do done = waitpid(pid_, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done != pid_) return false;
    reaped_ = true;
    // A signal maps to 128 plus its number, e.g. signal 9 gives 137; otherwise the exit status
    // byte is kept.
    code_ = WIFSIGNALED(status) ? 128 + static_cast<DWORD>(WTERMSIG(status))
                                : static_cast<DWORD>(WEXITSTATUS(status));
    return true;
  }
  DWORD code() const { return code_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
  bool reaped_ = false;
  DWORD code_ = STILL_ACTIVE;
};

// The child's main thread: only a handle to close.
class ChildThread : public win32::HandleObject {};

DWORD ErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EISDIR:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

bool HoldsControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

constexpr DWORD kPriorityClasses = NORMAL_PRIORITY_CLASS | IDLE_PRIORITY_CLASS | HIGH_PRIORITY_CLASS |
                                   REALTIME_PRIORITY_CLASS | BELOW_NORMAL_PRIORITY_CLASS |
                                   ABOVE_NORMAL_PRIORITY_CLASS;

// Spawns the program; 0 or an errno value.
int Spawn(const std::string& program, const std::vector<std::string>& arguments, pid_t* pid) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (int error = posix_spawn_file_actions_init(&actions)) return error;
  // Closing every descriptor from 3 up in the child leaves only standard input, output and error
  // shared. posix_spawn, unlike posix_spawnp, takes the path as given, with no PATH search.
  int error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!error) error = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

[[noreturn]] void EndProcess(int code) {
  // The first flush makes earlier output land before the callbacks run, and the second catches
  // what the callbacks or the hook wrote, since _exit skips atexit handlers and stdio flushing. If
  // the hook throws, the process does not end here.
  std::fflush(nullptr);
  for (void (*callback)() : state().endCallbacks) callback();
  if (headless::ExitHook hook = state().exitHook) hook(code);
  std::fflush(nullptr);
  // Only the low byte reaches the parent: -1 gives 255, 256 gives 0.
  _exit(code & 0xFF);
}

}  // namespace

namespace win32_core {

void ResetProcess() { state() = State(); }

}  // namespace win32_core

HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
  if (process != kCurrentProcess || !IsPriorityClass(priorityClass)) return FALSE;
  State& s = state();
  s.priorityClass = priorityClass;
  s.calls.push_back({headless::PriorityCall::ProcessClass, static_cast<int>(priorityClass)});
  return TRUE;
}

DWORD GetPriorityClass(HANDLE process) { return process == kCurrentProcess ? state().priorityClass : 0; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (thread != kCurrentThread || !IsThreadPriority(priority)) return FALSE;
  State& s = state();
  s.threadPriority = priority;
  s.calls.push_back({headless::PriorityCall::ThreadPriority, priority});
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  // THREAD_PRIORITY_ERROR_RETURN for a handle that is not ours.
  return thread == kCurrentThread ? state().threadPriority : 0x7FFFFFFF;
}

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation) {
  headless::ProcessStart start;
  start.application = application ? application : "";
  start.commandLine = commandLine ? commandLine : "";
  // Without a command line the program gets its own name alone.
  start.arguments = commandLine ? win32::SplitCommandLine(commandLine) : std::vector<std::string>{start.application};
  start.creationFlags = creationFlags;
  const DWORD priority = creationFlags & kPriorityClasses;
  // Each failure is appended to the start log with its error, just as a success is, so refused
  // calls show up in ProcessStarts; SetLastError carries the same code.
  auto fail = [&start](DWORD error) {
    start.error = error;
    state().starts.push_back(start);
    SetLastError(error);
    return FALSE;
  };
  if (!startupInfo || !processInformation) return fail(ERROR_INVALID_PARAMETER);
  // Any bit outside the priority mask is refused. priority & (priority - 1) is nonzero when two or
  // more priority bits are set, e.g. 0x20 | 0x80 = 0xA0 and 0xA0 & 0x9F = 0x80. No priority bit at
  // all passes.
  if (environment || currentDirectory || inheritHandles || (creationFlags & ~kPriorityClasses) ||
      (priority & (priority - 1))) {
    std::fprintf(stderr,
                 "CreateProcessA: only one priority class is supported; no own environment, current "
                 "directory or inherited handles\n");
    return fail(ERROR_INVALID_PARAMETER);
  }
  // The program is `application` when given, else the first split argument. For a null command
  // line that argument is the application itself, so when both are null the name is empty and the
  // call ends in ERROR_FILE_NOT_FOUND.
  const std::string program = application ? start.application
                                          : (start.arguments.empty() ? std::string() : start.arguments[0]);
  if (program.empty() || HoldsControlCharacter(program)) return fail(ERROR_FILE_NOT_FOUND);
  pid_t pid = 0;
  // Only the program path goes through crt::TranslatePath; the arguments, argv[0] included, reach
  // the child untranslated.
  if (int error = Spawn(crt::TranslatePath(program.c_str()), start.arguments, &pid))
    return fail(ErrorOfSpawn(error));
  // Both handles enter the shared handle table; the thread handle is an empty object that exists
  // only to be closed, and both ids carry the pid.
  processInformation->hProcess = win32::Handle_Add(std::make_unique<ChildProcess>(pid));
  processInformation->hThread = win32::Handle_Add(std::make_unique<ChildThread>());
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  start.started = true;
  state().starts.push_back(start);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The calling process always reads as still running.
  if (process == kCurrentProcess) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  ChildProcess* child = win32::Handle_As<ChildProcess>(process);
  if (!child) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = child->Poll() ? child->code() : STILL_ACTIVE;
  return TRUE;
}

namespace win32 {

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> out;
  if (!commandLine) return out;
  const char* p = commandLine;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // The program name: quotes toggle, nothing is escaped.
  if (*p) {
    std::string name;
    bool quoted = false;
    // The program name ends at the first blank outside quotes; quotes only toggle and are dropped,
    // and backslashes stay. For example "C:\a b\x.exe" -y gives C:\a b\x.exe, then -y.
    for (; *p && (quoted || !blank(*p)); ++p) {
      if (*p == '"')
        quoted = !quoted;
      else
        name += *p;
    }
    out.push_back(name);
  }
  for (;;) {
    while (blank(*p)) ++p;
    if (!*p) break;
    std::string argument;
    bool quoted = false;
    for (;;) {
      // A backslash run before a quote is halved, and an odd run makes the quote literal. So
      // a\\\"b (three backslashes) gives a\"b, while a\\"b (two) gives a\b with quoting switched
      // on. A run not followed by a quote is kept whole.
      size_t backslashes = 0;
      while (*p == '\\') {
        ++p;
        ++backslashes;
      }
      bool copy = true;
      if (*p == '"') {
        if (backslashes % 2 == 0) {
          // Inside quotes a doubled quote yields one literal quote and quoting stays on, e.g.
          // "a""b" gives a"b.
          if (quoted && p[1] == '"') {
            ++p;  // "" inside quotes: one literal quote
          } else {
            copy = false;
            quoted = !quoted;
          }
        }
        backslashes /= 2;
      }
      argument.append(backslashes, '\\');
      // The pending backslashes are appended before this break, so backslashes at the end of an
      // argument are kept.
      if (!*p || (!quoted && blank(*p))) break;
      if (copy) argument += *p;
      ++p;
    }
    out.push_back(argument);
  }
  return out;
}

}  // namespace win32

void FatalExit(int exitCode) { EndProcess(exitCode); }

void ExitProcess(UINT exitCode) { EndProcess(static_cast<int>(exitCode)); }

namespace headless {

const std::vector<PriorityCall>& PriorityCalls() { return state().calls; }

const std::vector<ProcessStart>& ProcessStarts() { return state().starts; }

void SetExitHook(ExitHook hook) { state().exitHook = hook; }

void AtProcessEnd(void (*callback)()) {
  std::vector<void (*)()>& callbacks = state().endCallbacks;
  // A callback added twice is kept once, at its first place.
  if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end()) callbacks.push_back(callback);
}

namespace {
// Kept apart from the resettable state: the log sets it once per opening.
LastWordsSink g_lastWords = nullptr;
}  // namespace

void SetLastWordsSink(LastWordsSink sink) { g_lastWords = sink; }

// The text reaches stderr even without a sink. The process then ends the same way ExitProcess ends
// it, with the callbacks and the exit hook.
void EndWithLastWords(int code, const char* text) {
  std::fprintf(stderr, "%s\n", text);
  if (LastWordsSink sink = g_lastWords) {
    g_lastWords = nullptr;  // once, should the sink itself fail
    sink(text);
  }
  EndProcess(code);
}

}  // namespace headless
