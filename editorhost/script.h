// Scripts of the test editor's runner: one command a line, driving the host
// and its plug-ins the way a user and the outside world would.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"

namespace editorhost {

struct ScriptLine {
  int number;  // 1-based
  std::vector<std::string> words;
};

struct Script {
  std::vector<ScriptLine> beforeStart;  // lines up to "start"
  std::vector<ScriptLine> afterStart;
};

// Splits the text into lines of words ('#' lines and blank lines skipped,
// '"' quotes a word). False with `error` naming the line on an open quote.
bool ParseScript(std::istream& in, Script* script, std::string* error);

// A script word as a finite float; as a whole number (decimal, or
// hexadecimal after "0x").
bool ToFloat(const std::string& word, float* out);
bool ToInt(const std::string& word, long* out);
// words[from .. from + count) as floats, all of them.
bool ToFloats(const std::vector<std::string>& words, size_t from, size_t count, float* out);

class ScriptCall;

// Runs script lines against a host; `out` receives what the lines print.
// Each verb is one member of ScriptCall, named in the table in script.cpp.
class ScriptRunner {
 public:
  ScriptRunner(EditorHost& host, std::ostream& out) : m_host(host), m_out(out) {}
  // False with `error` ("line N: ...") when the line is bad.
  bool Run(const ScriptLine& line, std::string* error);
  // After StartAll and the new level: lines act as the user's, with the
  // editor's notifications (an object line announces its object).
  bool started = false;

 private:
  friend class ScriptCall;  // a line being run (script.cpp)
  bool Fail(const ScriptLine& line, const std::string& why, std::string* error);
  // object and move (script_objects.cpp).
  bool RunObjects(const ScriptLine& line, std::string* error);
  // trees, grass, treetype, tree and dump.
  bool RunVegetation(const ScriptLine& line, std::string* error);
  // sun, raylet and job.
  bool RunJobs(const ScriptLine& line, std::string* error);
  // A line's words after "modal", queued for the next modal dialog.
  bool QueueModalStep(const ScriptLine& line, std::string* error);
  // The last scene object of that name, or null.
  SceneObject* FindObject(const std::string& name);
  EditorHost& m_host;
  std::ostream& m_out;
  POINT m_last[4] = {};  // each view's last mouse point
  // The steps of the dialog being queued while "modal" lines follow one
  // another; null after any other line.
  std::shared_ptr<std::vector<std::vector<std::string>>> m_modalSteps;
};

// While it lives, progress bars echo to `out` as "progress ID POS/MAX": the
// first position after each range, then each move of at least 1 % of it.
class ProgressEcho {
 public:
  explicit ProgressEcho(std::ostream& out);
  ~ProgressEcho();
  ProgressEcho(const ProgressEcho&) = delete;
  ProgressEcho& operator=(const ProgressEcho&) = delete;

 private:
  bool m_shown = false;
  int m_last = 0;
};

// The runner's whole script mode after the plug-ins are loaded: the lines
// before "start", StartAll, a new level, the other lines, ShutdownAll and
// UnloadAll. Returns 2 on a bad script or line (reported on `err`), else 0.
// Progress bars echo to `progress` as they move, when given.
int RunScriptMode(EditorHost& host, std::istream& script, std::ostream& out, std::ostream& err,
                  std::ostream* progress = nullptr);

}  // namespace editorhost
