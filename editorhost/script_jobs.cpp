// Runner commands for the plug-ins' long jobs: the sun, the lightmap
// plug-in's stand-in and job-list steps; progress echoed as it happens.
#include <cstdlib>
#include <memory>

#include "editorhost/script.h"
#include "platform/mfc/driver.h"
#include "platform/win32/clock.h"
#include "platform/win32/progress.h"
#include "shared/parser/parser.h"
#include "shared/parser/parse_tree.h"
#include "shared/plugin/editor_action.h"

namespace editorhost {

namespace {

// Succeeds only when strtof consumes the whole word, so "1.5" gives 1.5 but "1.5x" and "" fail and
// leave *out unchanged; leading whitespace is skipped by strtof.
bool ToNumber(const std::string& text, float* out) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0') return false;
  *out = value;
  return true;
}

}  // namespace

// Dispatches on the first word, which must exist. Each malformed line ends in Fail and a false
// return; every handled command returns true.
bool ScriptRunner::RunJobs(const ScriptLine& line, std::string* error) {
  const std::vector<std::string>& w = line.words;
  const std::string& verb = w[0];
  const size_t n = w.size();
  const char* bad = "bad arguments";
  if (verb == "sun") {
    float d[3];
    if (n != 4 || !ToNumber(w[1], &d[0]) || !ToNumber(w[2], &d[1]) || !ToNumber(w[3], &d[2]))
      return Fail(line, bad, error);
    // A level without an environment starts from {{0, 1, 0}, {1, 1, 1}}, so only the sun direction
    // comes from the line; an existing environment keeps its other fields.
    SLevelEnvironment environment = m_host.scene().levelEnvironment.value_or(SLevelEnvironment{{0, 1, 0}, {1, 1, 1}});
    for (int i = 0; i < 3; ++i) environment.sunDirection[i] = d[i];
    m_host.scene().levelEnvironment = environment;
  } else if (verb == "raylet") {
    if (n == 2 && w[1] == "off") {
      m_host.rayletStandIn = false;
    } else if ((n == 2 || n == 3) && w[1] == "on") {
      char* end = nullptr;
      // "raylet on" alone casts shadows (1); "raylet on 0" turns them off. end is only set when
      // the third word is parsed.
      const long shadows = n == 3 ? std::strtol(w[2].c_str(), &end, 10) : 1;
      if (n == 3 && (w[2].empty() || *end != '\0')) return Fail(line, bad, error);
      m_host.rayletStandIn = true;
      m_host.rayletCastShadows = static_cast<int>(shadows);
    } else {
      return Fail(line, bad, error);
    }
  } else if (verb == "job") {
    if (n != 3) return Fail(line, bad, error);
    IEditorAction* action = m_host.FindAction(w[1]);
    if (!action) return Fail(line, "no such action", error);
    // The job file is parsed against the job-list declarations with Job() appended.
    const std::string declarations = std::string(kJobListDeclarations) + "!Job()\n";
    std::unique_ptr<CTCPARSE_KEYWORD> job(Parser_GetTreeFromTextFileDef(w[2].c_str(), declarations.c_str()));
    if (!job) {
      // The parser's own message names the job file's line.
      const std::string why = Parser_GetLastError();
      return Fail(line, why.empty() ? "cannot read " + w[2] : why, error);
    }
    // The file must parse to a root named Job, which the action then reads as its spec.
    if (!job->IsNamed("Job")) return Fail(line, "no Job() block in the file", error);
    action->ReadSpec(job.get());
    // The dialog's 500 ms start timer fires; then the clock runs by itself again.
    ui::Driver driver;
    // The current clock mode is captured before the action runs, so the modal callback can restore
    // it after advancing 500 ms.
    const headless::ClockMode mode = headless::GetClockMode();
    driver.OnNextModal([&driver, mode](CDialog&) {
      driver.Advance(500);
      headless::SetClockMode(mode);
    });
    m_host.RunEditorAction(w[1].c_str(), nullptr, nullptr);
    // Drops any modal script still pending after the action returns, so it cannot act on a later
    // command's dialog.
    headless::ClearModalScripts();
    m_out << "action " << w[1] << " -> " << m_host.lastActionResult << '\n';
  } else {
    return Fail(line, "unknown command", error);
  }
  return true;
}

ProgressEcho::ProgressEcho(std::ostream& out) {
  // Prints when the position has moved at least 1% of the range since the last printed value.
  // Example: low 0, high 200, last 10: position 11 gives 100 < 200 and is skipped, while 12
  // prints. A range change prints nothing but makes the next report print. With a zero span every
  // report prints.
  headless::SetProgressWatcher([this, &out](int id, int low, int high, int position, bool rangeChanged) {
    if (rangeChanged) {
      m_shown = false;
      return;
    }
    const long long span = static_cast<long long>(high) - low;
    const long long moved = static_cast<long long>(position) - m_last;
    if (m_shown && (moved < 0 ? -moved : moved) * 100 < (span < 0 ? -span : span)) return;
    m_shown = true;
    m_last = position;
    out << "progress " << id << ' ' << position << '/' << high << '\n';
    out.flush();
  });
}

// The watcher captures this and out, so it must be removed before the object goes away.
ProgressEcho::~ProgressEcho() { headless::SetProgressWatcher(nullptr); }

}  // namespace editorhost
