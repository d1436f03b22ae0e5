// An Xvfb of the test's own on a display number it picks itself
// (-displayfd), ended by its process id when the object goes (and with the
// test process, however that ends).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testkit {

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { Stop(); }

  // Starts `Xvfb -displayfd <fd> -screen 0 <screen> -nolisten tcp
  // <options>` and reads its display number; false with a message (naming
  // the Debian package when the program is missing).
  bool Start(std::string* error, const std::string& screen = "1024x768x24",
             const std::vector<std::string>& options = {});
  void Stop();

  // ":<number>", for DISPLAY.
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace testkit
