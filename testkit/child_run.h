// A child program run in a folder of its own, as tests start the test
// editor's runner: the folder is its current (and program) folder, so the
// crash log it writes there is its own and not the test process's.
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct ChildRun {
  int status = -1;  // as RunProgram answers it
  std::string out;  // standard output
  std::string err;  // standard error
  std::string log;  // the child's "crash.log" ("" when it wrote none)
  // The three texts under headings, for the message of a failing check.
  std::string Report() const;
};

// Runs `argv` (argv[0] a path to the program; relative names in the other
// arguments are taken in `folder`) in `folder` (made when missing; relative
// to the current folder), with `environment` added. Standard output and
// error are kept in "out.txt" and "err.txt" there.
ChildRun RunChild(const std::string& folder, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment = {});

}  // namespace testkit
