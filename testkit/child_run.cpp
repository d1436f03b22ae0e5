/*
 * Starts a program in its own folder and collects what it left there. RunChild makes the folder,
 * runs the program through a shell that changes into it, and then reads standard output, standard
 * error and any crash.log from files there. Report lays the three texts out under headings.
 */
#include "testkit/child_run.h"

#include <filesystem>

#include "testkit/testkit.h"

namespace testkit {

std::string ChildRun::Report() const {
  return "exit status " + std::to_string(status) + "\n--- standard output\n" + out + "--- standard error\n" + err +
         "--- crash.log\n" + log;
}

ChildRun RunChild(const std::string& folder, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment) {
  ChildRun run;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // The shell only changes the folder; the arguments reach the program as given.
  std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
  command.insert(command.end(), argv.begin(), argv.end());
  const std::string out = folder + "/out.txt", err = folder + "/err.txt", log = folder + "/crash.log";
  run.status = RunProgram(command, out, err, environment);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  // The log is read only when present, so it stays empty otherwise.
  if (PathExists(log)) run.log = ReadFile(log);
  return run;
}

}  // namespace testkit
