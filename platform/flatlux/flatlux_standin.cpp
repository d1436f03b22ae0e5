// Stand-in for the billboard generator: checks its arguments as the real
// program does and exits with the same codes, logs its argument vector and
// lets tests choose its exit codes and its run time.
//
//   flatlux_standin SIZE DISTANCE 0 0 0 MESH
//
// FLATLUX_STANDIN_LOG       append each argument as "<length>:<bytes>\n", then "END\n"
// FLATLUX_STANDIN_EXITS     "3,0,...": the exit code of the k-th run (k = END lines
//                           already in the log); the last value repeats
// FLATLUX_STANDIN_SLEEP_MS  wait this long before exiting
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The whole file, or "" when it cannot be read.
std::string ReadAll(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

// Completed runs in a log: "END" lines, stepping over length-prefixed
// arguments (which may hold anything); counting stops at a damaged record.
int CountRuns(const std::string& log) {
  int runs = 0;
  size_t at = 0;
  while (at < log.size()) {
    if (log.compare(at, 4, "END\n") == 0) {
      ++runs;
      at += 4;
      continue;
    }
    const size_t colon = log.find(':', at);
    if (colon == std::string::npos || colon == at || colon - at > 19) break;
    char* end = nullptr;
    const unsigned long long length = std::strtoull(log.c_str() + at, &end, 10);
    if (end != log.c_str() + colon || length > log.size() - colon - 1) break;
    at = colon + 1 + static_cast<size_t>(length);
    if (at >= log.size() || log[at] != '\n') break;
    ++at;
  }
  return runs;
}

void AppendLog(const char* path, int argc, char** argv) {
  std::string record;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    record += std::to_string(argument.size()) + ":" + argument + "\n";
  }
  record += "END\n";
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t wrote = write(fd, record.data() + done, record.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  close(fd);
}

// The code of run `run` from "a,b,c" (the last repeats); false when the
// list is empty or a value is not a number.
bool ScriptedExit(const char* list, int run, int* code) {
  const char* p = list;
  long value = 0;
  for (int index = 0;; ++index) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(p, &end, 10);
    if (end == p || errno) return false;
    if (index == run || *end != ',') break;
    p = end + 1;
  }
  *code = static_cast<int>(value & 0xFF);
  return true;
}

// The real program's checks.
int NaturalExit(int argc, char** argv) {
  if (argc != 7) return 1;
  if (!(std::strtod(argv[2], nullptr) > 0.0)) return 2;
  const long size = std::strtol(argv[1], nullptr, 10);
  if (size <= 0 || (size & (size - 1)) != 0) return 3;
  struct stat info;
  if (stat(argv[6], &info) != 0) return 4;
  return 0;
}

void SleepMilliseconds(long milliseconds) {
  if (milliseconds <= 0) return;
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = std::getenv("FLATLUX_STANDIN_LOG");
  const int run = log ? CountRuns(ReadAll(log)) : 0;
  if (log) AppendLog(log, argc, argv);
  int code = NaturalExit(argc, argv);
  if (const char* exits = std::getenv("FLATLUX_STANDIN_EXITS")) ScriptedExit(exits, run, &code);
  if (const char* sleep = std::getenv("FLATLUX_STANDIN_SLEEP_MS")) SleepMilliseconds(std::strtol(sleep, nullptr, 10));
  return code;
}
