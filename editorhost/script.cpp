/*
 * Reads a test script into numbered lines of words, split at the first lone "start", and runs each
 * line by looking its first word up in kVerbs and calling that ScriptCall member. The member
 * checks its word count and ranges, then acts on the host, the scene or the headless platform's
 * clock, keys and queued dialog answers. Consecutive "modal" lines collect into one shared step
 * list that a single queued modal script replays when the next modal dialog opens; any other line
 * closes that list. RunScriptMode sets the clock, runs the lines before "start", starts the
 * plug-ins with a new level, runs the rest, then shuts down, clears the scene and unloads.
 */
#include "editorhost/script.h"


#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "editorhost/terrain.h"
#include "editorhost/vegetation.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/file_dialog.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/controls.h"
#include "platform/win32/clock.h"
#include "platform/win32/input.h"
#include "platform/win32/list_box.h"
#include "platform/win32/messages.h"
#include "platform/win32/msgbox.h"

namespace editorhost {

bool ToFloat(const std::string& word, float* out) {
  // Needed because strtod on "" leaves `end` at the terminating '\0' and returns 0, so an empty
  // word would otherwise pass as 0.
  if (word.empty()) return false;
  char* end = nullptr;
  // strtod only sets errno on error, so a stale value from an earlier call would make a good word
  // fail.
  errno = 0;
  const double value = std::strtod(word.c_str(), &end);
  // The whole word must be consumed, so "1.5x" fails on `*end`; isfinite also turns away "inf" and
  // "nan", which strtod accepts.
  if (*end || errno || !std::isfinite(value)) return false;
  *out = static_cast<float>(value);
  return true;
}

// Decimal, or hexadecimal after "0x".
bool ToInt(const std::string& word, long* out) {
  // As in ToFloat, an empty word would otherwise read as 0.
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets strtol choose the base from the prefix, so "0x10" gives 16 and "16" gives 16.
  const long value = std::strtol(word.c_str(), &end, 0);
  if (*end || errno) return false;
  *out = value;
  return true;
}

bool ToFloats(const std::vector<std::string>& words, size_t from, size_t count, float* out) {
  // The range is checked before any word is read, so with 5 words, from 3 and count 3 (3 + 3 > 5)
  // fail without indexing past the end. On a later bad word, `out` is left partly written.
  if (from + count > words.size()) return false;
  for (size_t i = 0; i < count; ++i)
    if (!ToFloat(words[from + i], &out[i])) return false;
  return true;
}

namespace {

// Words end at a space, tab or CR. A word that starts with '"' runs to the next '"' with no
// escapes, so it may hold spaces or be empty. A quote inside an unquoted word stays literal.
// `"ab"cd` gives the two words ab and cd. Returns false only for a quote that never closes.
bool SplitWords(const std::string& text, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word += text[i++];
    }
    // An empty quoted word ("") is kept as an empty word.
    words->push_back(word);
  }
  return true;
}

// A user's click, double click, text typed over the whole contents, or
// choice of item `index` on `control`, and the messages it posted. The
// reason when it cannot be done, else "".
std::string DriveControl(CWnd* control, const std::string& verb, const std::string& text, long index) {
  ui::Driver driver;
  if (verb == "click") {
    driver.Click(control, 1, 1);
  } else if (verb == "dblclick") {
    driver.DoubleClick(control, 1, 1);
  } else if (verb == "text") {
    driver.SetFocus(control);
    // EM_SETSEL with 0 and -1 selects all the text, so the paste replaces the whole contents
    // instead of inserting at the caret.
    control->SendMessage(EM_SETSEL, 0, -1);
    driver.Paste(text);
  } else {
    // A combo box or list box item chosen: the selection, then its notification.
    const bool list = headless::WindowClassName(control->GetSafeHwnd()) == "ListBox";
    // Callers only pass a non-negative index. `text` here is the index word as written, so a bad
    // index gives a reason such as "no item 7".
    if (index >= control->SendMessage(list ? LB_GETCOUNT : CB_GETCOUNT)) return "no item " + text;
    // Setting the selection by message raises no selection notification in Win32, so the parent is
    // sent the SELCHANGE command next, as it would see for a user's choice.
    control->SendMessage(list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index));
    if (CWnd* parent = control->GetParent())
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), list ? LBN_SELCHANGE : CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
  }
  // Pumped for every verb, so messages the action posted are handled before the caller goes on.
  driver.Pump();
  return "";
}

// Runs one modal dialog's queued steps in order; a step that cannot be done
// is a failure of the host.
void RunModalSteps(EditorHost& host, CDialog& dialog, const std::vector<std::vector<std::string>>& steps) {
  // Steps come from QueueModalStep, which has already checked each verb's word count, so step[1]
  // exists wherever it is read.
  for (const std::vector<std::string>& step : steps) {
    const std::string& verb = step[0];
    if (verb == "ok" || verb == "cancel") {
      // Sent the way an OK or Cancel button would send it; the pump then lets the dialog act on
      // it.
      dialog.SendMessage(WM_COMMAND, verb == "ok" ? IDOK : IDCANCEL, 0);
      ui::Driver().Pump();
    } else if (verb == "advance") {
      ui::Driver().Advance(std::atoi(step[1].c_str()));
    } else if (verb == "post") {
      // A press that waits in the queue: a busy dialog gets it at its next
      // message pump (Cancel during a run).
      const int id = static_cast<int>(std::strtol(step[1].c_str(), nullptr, 0));
      // A missing control is reported through the host and the loop goes on with the next step;
      // the script line itself already succeeded when it was queued.
      CWnd* control = dialog.GetDlgItem(id);
      if (!control) {
        host.Fail("modal post in dialog " + std::to_string(dialog.m_templateId) + ": no control " + step[1]);
        continue;
      }
      PostMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
    } else {
      const int id = static_cast<int>(std::strtol(step[1].c_str(), nullptr, 0));
      CWnd* control = dialog.GetDlgItem(id);
      // step[2] serves both verbs: for text it is the text to paste, for choose atol makes it the
      // index. For text the index is unused.
      const std::string why = control ? DriveControl(control, verb, step.size() > 2 ? step[2] : "",
                                                     step.size() > 2 ? std::atol(step[2].c_str()) : 0)
                                      : "no control " + step[1];
      if (!why.empty()) host.Fail("modal " + verb + " in dialog " + std::to_string(dialog.m_templateId) + ": " + why);
    }
  }
}

}  // namespace

// `number` counts every physical line, blank and comment lines included, so error messages match
// the file. Only the first line that is exactly the one word "start" splits the script; a later
// one stays as an ordinary line.
bool ParseScript(std::istream& in, Script* script, std::string* error) {
  std::string text;
  int number = 0;
  std::vector<ScriptLine> lines;
  int startAt = -1;
  while (std::getline(in, text)) {
    ++number;
    size_t first = text.find_first_not_of(" \t\r");
    // Only a '#' that is the first non-blank character marks a comment; a '#' later on a line is
    // part of a word.
    if (first == std::string::npos || text[first] == '#') continue;
    ScriptLine line{number, {}};
    // A line reaching here has a first character outside " \t\r", so SplitWords yields at least
    // one word and words[0] is always present for Run.
    if (!SplitWords(text, &line.words)) {
      *error = "line " + std::to_string(number) + ": unclosed quote";
      return false;
    }
    if (line.words.size() == 1 && line.words[0] == "start" && startAt < 0) {
      // The marker itself is not stored, so its position is the count of lines kept so far. For
      // the lines a, start, b: startAt is 1, beforeStart is [a] and afterStart is [b]. With no
      // marker, every line goes after start.
      startAt = static_cast<int>(lines.size());
      continue;
    }
    lines.push_back(line);
  }
  if (startAt < 0) startAt = 0;
  script->beforeStart.assign(lines.begin(), lines.begin() + startAt);
  script->afterStart.assign(lines.begin() + startAt, lines.end());
  return true;
}

bool ScriptRunner::Fail(const ScriptLine& line, const std::string& why, std::string* error) {
  std::string text;
  for (const std::string& word : line.words) text += (text.empty() ? "" : " ") + word;
  *error = "line " + std::to_string(line.number) + ": " + why + ": " + text;
  return false;
}

// One script line being run: its words, the readers of its numbers and one
// member per verb, each named in kVerbs below.
class ScriptCall {
 public:
  // Built on the stack by Run for one line. The references into the line and the runner must not
  // outlive that call. m_last aliases the runner's array, so mouse positions carry from line to
  // line.
  ScriptCall(ScriptRunner& runner, const ScriptLine& line, std::string* error)
      : line(line),
        error(error),
        w(line.words),
        verb(w[0]),
        n(w.size()),
        m_runner(runner),
        m_host(runner.m_host),
        m_out(runner.m_out),
        m_last(runner.m_last) {}

  // Each member returns true when the line was carried out, else false with `error` set by Fail.
  bool RunData();
  bool RunProgram();
  bool RunEditorData();
  bool RunTerrain();
  bool RunHeight();
  bool RunView();
  bool RunTitle();
  bool RunLevelFile();
  bool RunEnvironment();
  // object, move.
  bool RunObjects() { return m_runner.RunObjects(line, error); }
  bool RunSelect();
  bool RunAttach();
  bool RunTabs();
  bool RunCommit();
  bool RunNew();
  bool RunEvent();
  bool RunSrand();
  bool RunClock();
  bool RunCommand();
  bool RunShortcut();
  bool RunMouse();
  bool RunKey();
  bool RunAnswer();
  bool RunControl();
  bool RunModal();
  bool RunAction();
  bool RunFrame();
  bool RunAdvance();
  bool RunPick();
  bool RunWriteHeights();
  // trees, grass, treetype, tree, dump.
  bool RunVegetation() { return m_runner.RunVegetation(line, error); }
  // sun, raylet, job.
  bool RunJobs() { return m_runner.RunJobs(line, error); }
  bool RunSaveLevel();
  bool RunLoadLevel();

 private:
  // Number arguments from index `from`, all of them.
  bool floats(size_t from, size_t count, float* out) const { return ToFloats(w, from, count, out); }
  // Bounds-checked, so a missing word fails instead of being read.
  bool integer(size_t at, long* out) const { return at < n && ToInt(w[at], out); }
  LoadedPlugin* plugin(size_t at) const { return at < n ? m_host.FindPlugin(w[at]) : nullptr; }
  // `out` holds the parsed number even when the scene has no camera of that index and the call
  // returns false.
  bool view(size_t at, long* out) const { return integer(at, out) && m_host.scene().Camera(static_cast<int>(*out)); }
  bool Fail(const ScriptLine& failed, const std::string& why, std::string* out) {
    return m_runner.Fail(failed, why, out);
  }
  SceneObject* FindObject(const std::string& name) { return m_runner.FindObject(name); }
  bool QueueModalStep(const ScriptLine& queued, std::string* out) { return m_runner.QueueModalStep(queued, out); }

  const ScriptLine& line;
  std::string* error;
  const std::vector<std::string>& w;
  const std::string& verb;
  const size_t n;
  const char* const bad = "bad arguments";
  ScriptRunner& m_runner;
  EditorHost& m_host;
  std::ostream& m_out;
  // Reference to ScriptRunner::m_last, indexed by view number in RunMouse.
  POINT (&m_last)[4];
};

namespace {

// Every verb of the runner and the member that runs it.
struct Verb {
  const char* name;
  bool (ScriptCall::*run)();
};
// Run scans this table in order and takes the first name equal to the verb. Members listed under
// several names read `verb` or w[0] to tell which one they were called for.
const Verb kVerbs[] = {
    // Folders, the scene and the level.
    {"data", &ScriptCall::RunData},
    {"program", &ScriptCall::RunProgram},
    {"editor-data", &ScriptCall::RunEditorData},
    {"terrain", &ScriptCall::RunTerrain},
    {"height", &ScriptCall::RunHeight},
    {"view", &ScriptCall::RunView},
    {"title", &ScriptCall::RunTitle},
    {"level-file", &ScriptCall::RunLevelFile},
    {"environment", &ScriptCall::RunEnvironment},
    {"object", &ScriptCall::RunObjects},
    {"move", &ScriptCall::RunObjects},
    {"select", &ScriptCall::RunSelect},
    {"attach", &ScriptCall::RunAttach},
    {"new", &ScriptCall::RunNew},
    {"event", &ScriptCall::RunEvent},
    {"srand", &ScriptCall::RunSrand},
    {"clock", &ScriptCall::RunClock},
    {"frame", &ScriptCall::RunFrame},
    {"advance", &ScriptCall::RunAdvance},
    {"pick", &ScriptCall::RunPick},
    // The plug-ins' commands and the user's input.
    {"command", &ScriptCall::RunCommand},
    {"shortcut", &ScriptCall::RunShortcut},
    {"mouse", &ScriptCall::RunMouse},
    {"key", &ScriptCall::RunKey},
    // Panels, dialogs and their answers.
    {"tabs", &ScriptCall::RunTabs},
    {"commit", &ScriptCall::RunCommit},
    {"answer", &ScriptCall::RunAnswer},
    {"click", &ScriptCall::RunControl},
    {"dblclick", &ScriptCall::RunControl},
    {"text", &ScriptCall::RunControl},
    {"choose", &ScriptCall::RunControl},
    {"modal", &ScriptCall::RunModal},
    {"action", &ScriptCall::RunAction},
    // Files.
    {"write-heights", &ScriptCall::RunWriteHeights},
    {"save-level", &ScriptCall::RunSaveLevel},
    {"load-level", &ScriptCall::RunLoadLevel},
    // Vegetation.
    {"trees", &ScriptCall::RunVegetation},
    {"grass", &ScriptCall::RunVegetation},
    {"treetype", &ScriptCall::RunVegetation},
    {"tree", &ScriptCall::RunVegetation},
    {"dump", &ScriptCall::RunVegetation},
    // Long jobs.
    {"sun", &ScriptCall::RunJobs},
    {"raylet", &ScriptCall::RunJobs},
    {"job", &ScriptCall::RunJobs},
};

}  // namespace

bool ScriptCall::RunData() {
  // Any trailing '/' is added, so "levels" becomes "levels/" and an empty quoted word becomes "/".
  if (n != 2) return Fail(line, bad, error);
  m_host.dataPath = w[1];
  if (m_host.dataPath.empty() || m_host.dataPath.back() != '/') m_host.dataPath += '/';
  return true;
}

bool ScriptCall::RunProgram() {
  if (n != 2) return Fail(line, bad, error);
  // The folders are mounted again only when the program folder was accepted.
  if (!m_host.SetProgramFolder(w[1])) return Fail(line, "no folder " + w[1], error);
  m_host.MountFolders();
  return true;
}

bool ScriptCall::RunEditorData() {
  // An empty folder is refused here, unlike in "data", which turns it into "/".
  if (n != 2 || w[1].empty()) return Fail(line, bad, error);
  m_host.editorDataPath = w[1].back() == '/' ? w[1] : w[1] + '/';
  m_host.MountFolders();
  return true;
}

bool ScriptCall::RunTerrain() {
  float f[6] = {0, 0, 0, 0, 0, 0};
  // Takes 5 or 6 numbers; with only 5, f[5] stays 0. f[3] and f[4] must be whole numbers from 1 to
  // 8192, and f[0] and f[2] must be positive. For example, "terrain 2 0 2 64 64" passes (64, 64,
  // 2, 0, 2, 0) to CreateTerrain.
  if ((n != 6 && n != 7) || !floats(1, n - 1, f) || f[3] < 1 || f[4] < 1 || f[3] > 8192 || f[4] > 8192 ||
      f[3] != std::floor(f[3]) || f[4] != std::floor(f[4]) || f[0] <= 0 || f[2] <= 0)
    return Fail(line, bad, error);
  m_host.scene().CreateTerrain(static_cast<unsigned>(f[3]), static_cast<unsigned>(f[4]), f[0], f[1], f[2], f[5]);
  return true;
}

bool ScriptCall::RunHeight() {
  long ix, iz;
  float h;
  Terrain* terrain = m_host.scene().terrain();
  // A terrain must already exist. ix may equal nx and iz may equal nz, matching the (nx + 1) by
  // (nz + 1) points that write-heights prints.
  if (n != 4 || !terrain || !integer(1, &ix) || !integer(2, &iz) || !ToFloat(w[3], &h) || ix < 0 || iz < 0 ||
      ix > static_cast<long>(terrain->nx) || iz > static_cast<long>(terrain->nz))
    return Fail(line, bad, error);
  terrain->At(static_cast<unsigned>(ix), static_cast<unsigned>(iz)) = h;
  return true;
}

bool ScriptCall::RunView() {
  long v;
  if (n < 3 || !view(1, &v)) return Fail(line, bad, error);
  ViewCamera& camera = *m_host.scene().Camera(static_cast<int>(v));
  float f[7];
  // Three forms: "top" with an optional positive scale (default 1), "look" with two points and an
  // optional angle, and "rect" with a size. f holds up to 7 numbers for the longest "look".
  if (w[2] == "top" && (n == 3 || (n == 4 && floats(3, 1, f) && f[0] > 0))) {
    camera.top = true;
    camera.units = n == 4 ? f[0] : 1.0f;
  } else if (w[2] == "look" && (n == 9 || n == 10) && floats(3, n - 3, f)) {
    // f[0..2] and f[3..5] are the two points, passed in that order.
    LookAt(camera, f, f + 3);
    if (n == 10) {
      if (!(f[6] > 0 && f[6] < 180)) return Fail(line, bad, error);
      camera.fovDegrees = f[6];
    }
  } else if (w[2] == "rect" && n == 5 && floats(3, 2, f) && f[0] >= 1 && f[1] >= 1 && f[0] <= 16384 &&
             f[1] <= 16384) {
    // Sizes are truncated, so 640.9 becomes 640.
    camera.width = static_cast<int>(f[0]);
    camera.height = static_cast<int>(f[1]);
  } else {
    return Fail(line, bad, error);
  }
  return true;
}

bool ScriptCall::RunTitle() {
  if (n != 2) return Fail(line, bad, error);
  m_host.SetMainTitle(w[1]);
  return true;
}

bool ScriptCall::RunLevelFile() {
  if (n != 2) return Fail(line, bad, error);
  m_host.levelFileName = w[1];
  return true;
}

bool ScriptCall::RunEnvironment() {
  if (n != 2) return Fail(line, bad, error);
  // The word "off" clears the optional name; any other word sets it.
  if (w[1] == "off")
    m_host.environmentName.reset();
  else
    m_host.environmentName = w[1];
  return true;
}

bool ScriptCall::RunSelect() {
  std::vector<SceneObject*> chosen;
  // Every name must resolve before UserSelect is called, so one unknown name leaves the selection
  // unchanged. With no names, an empty selection is passed.
  for (size_t i = 1; i < n; ++i) {
    SceneObject* found = FindObject(w[i]);
    if (!found) return Fail(line, "no object named " + w[i], error);
    chosen.push_back(found);
  }
  m_host.UserSelect(chosen);
  return true;
}

bool ScriptCall::RunAttach() {
  SceneObject* child = n == 3 ? FindObject(w[1]) : nullptr;
  SceneObject* parent = n == 3 ? FindObject(w[2]) : nullptr;
  // The reason names the first missing object: the child if it was not found, otherwise the
  // parent.
  if (!child || !parent) return Fail(line, n == 3 ? "no object named " + w[child ? 2 : 1] : bad, error);
  child->Attach(parent, 0);
  return true;
}

bool ScriptCall::RunTabs() {
  if (n != 1) return Fail(line, bad, error);
  // Each tab title is printed on its own "tab" line.
  for (const std::string& title : m_host.ShowPropertyTabs()) m_out << "tab " << title << '\n';
  return true;
}

bool ScriptCall::RunCommit() {
  if (n != 1) return Fail(line, bad, error);
  m_host.CommitPropertyTabs();
  return true;
}

bool ScriptCall::RunNew() {
  if (n != 1) return Fail(line, bad, error);
  m_host.NewLevel();
  return true;
}

bool ScriptCall::RunEvent() {
  long code;
  if (n != 2 || !integer(1, &code)) return Fail(line, bad, error);
  m_host.RaiseEvent(static_cast<int>(code), nullptr);
  return true;
}

bool ScriptCall::RunSrand() {
  long seed;
  if (n != 2 || !integer(1, &seed)) return Fail(line, bad, error);
  // Seeds the C library's rand, so later runs of the same script draw the same numbers.
  std::srand(static_cast<unsigned>(seed));
  return true;
}

bool ScriptCall::RunClock() {
  long ms = 0;
  if (n == 3 && w[1] == "auto" && integer(2, &ms) && ms >= 0) {
    headless::SetClockMode(headless::ClockMode::Auto);
    // The step is the millisecond word times 1000000, so "clock auto 16" sets 16000000.
    headless::SetClockStepPerRead(static_cast<int64_t>(ms) * 1000000);
  } else if (n == 2 && w[1] == "manual") {
    headless::SetClockMode(headless::ClockMode::Manual);
  } else if (n == 2 && w[1] == "real") {
    headless::SetClockMode(headless::ClockMode::Real);
  } else {
    return Fail(line, bad, error);
  }
  return true;
}

bool ScriptCall::RunCommand() {
  LoadedPlugin* p = plugin(1);
  long local;
  if (n != 3 || !p || !integer(2, &local)) return Fail(line, bad, error);
  // The plug-in's own index goes first and the script's number second.
  m_host.Call(p, "OnCommand", [&] { p->plugin->OnCommand(static_cast<int>(p->index), static_cast<int>(local)); });
  return true;
}

bool ScriptCall::RunShortcut() {
  LoadedPlugin* p = plugin(1);
  long v, flag, word = 0;
  // The fifth word is optional and defaults to 0.
  if ((n != 4 && n != 5) || !p || !view(2, &v) || !integer(3, &flag) || (n == 5 && !integer(4, &word)))
    return Fail(line, bad, error);
  m_host.Call(p, "OnShortcut", [&] {
    p->plugin->OnShortcut(static_cast<int>(v), static_cast<int>(flag), static_cast<int>(word));
  });
  return true;
}

bool ScriptCall::RunMouse() {
  long v, x, y;
  // Takes down, move or up, then a view, x, y and any of ctrl, shift and alt. The left-button flag
  // is always set, and alt is only held as a key.
  if (n < 5 || !view(2, &v) || !integer(3, &x) || !integer(4, &y) || (w[1] != "down" && w[1] != "move" && w[1] != "up"))
    return Fail(line, bad, error);
  // Modifier keys are held during the line (Ctrl and Shift also in the flags).
  unsigned flags = MK_LBUTTON;
  std::vector<int> held;
  for (size_t i = 5; i < n; ++i) {
    if (w[i] == "ctrl") {
      flags |= MK_CONTROL;
      held.push_back(VK_CONTROL);
    } else if (w[i] == "shift") {
      flags |= MK_SHIFT;
      held.push_back(VK_SHIFT);
    } else if (w[i] == "alt") {
      held.push_back(VK_MENU);
    } else {
      return Fail(line, bad, error);
    }
  }
  // Remembers whether each key was already down, so a key held by an earlier "key" line stays down
  // after this line.
  std::vector<std::pair<int, bool>> before;
  for (int key : held) {
    before.push_back({key, (GetAsyncKeyState(key) & 0x8000) != 0});
    headless::SetKeyDown(key, true);
  }
  const CPoint point(static_cast<int>(x), static_cast<int>(y));
  const CPoint last(m_last[v].x, m_last[v].y);
  // Measured from the view's last point. That point starts at 0,0, so the first event in a view
  // moves from the origin. From (10,20) to (15,18) gives (5,-2).
  const CPoint movement(point.x - last.x, point.y - last.y);
  // Every loaded plug-in gets the same event, in the order Plugins returns them.
  for (LoadedPlugin* p : m_host.Plugins()) {
    IPlugin* target = p->plugin;
    const int vi = static_cast<int>(v);
    if (w[1] == "down")
      m_host.Call(p, "OnMouseDown", [&] { target->OnMouseDown(vi, flags, point, 0, 0); });
    else if (w[1] == "move")
      m_host.Call(p, "OnMouseMove", [&] { target->OnMouseMove(vi, flags, point, last, movement); });
    else
      m_host.Call(p, "OnMouseUp", [&] { target->OnMouseUp(vi, flags, point, 0, 0); });
  }
  // Stored for down and up as well, so a down sets where the next move starts from.
  m_last[v] = point;
  for (const auto& key : before) headless::SetKeyDown(key.first, key.second);
  return true;
}

bool ScriptCall::RunKey() {
  long key = 0;
  // Takes a key and then down or up. The state lasts until another line changes it, so it affects
  // later mouse and shortcut lines.
  if (n != 3 || (w[2] != "down" && w[2] != "up")) return Fail(line, bad, error);
  if (w[1] == "ctrl")
    key = VK_CONTROL;
  else if (w[1] == "alt")
    key = VK_MENU;
  else if (w[1] == "shift")
    key = VK_SHIFT;
  else if (!integer(1, &key) || key <= 0 || key > 255)
    return Fail(line, bad, error);
  headless::SetKeyDown(static_cast<int>(key), w[2] == "down");
  return true;
}

bool ScriptCall::RunAnswer() {
  // Each form queues one answer for a later prompt of that kind. "cancel" answers input, number,
  // colour and file prompts with a cancel.
  if (n < 3) return Fail(line, bad, error);
  const std::string text = n == 3 ? w[2] : std::string();
  float value;
  long id;
  if (w[1] == "input" && n == 3) {
    // The pair is whether it was accepted and its text, which is empty on cancel.
    m_host.inputAnswers.push_back({text != "cancel", text == "cancel" ? "" : text});
  } else if (w[1] == "number" && n == 3 && (text == "cancel" || ToFloat(text, &value))) {
    m_host.numberAnswers.push_back(text == "cancel" ? std::nullopt : std::optional<float>(value));
  } else if (w[1] == "msgbox" && n == 3 && integer(2, &id)) {
    headless::QueueMessageBoxAnswer(static_cast<int>(id));
  } else if (w[1] == "colour" && (n == 3 || n == 5) && (n == 5 || text == "cancel")) {
    long rgb[3] = {0, 0, 0};
    for (size_t i = 0; n == 5 && i < 3; ++i)
      if (!integer(2 + i, &rgb[i]) || rgb[i] < 0 || rgb[i] > 255) return Fail(line, bad, error);
    headless::QueueColorDialogAnswer(n == 5, RGB(rgb[0], rgb[1], rgb[2]));
  } else if (w[1] == "file" && n == 3) {
    headless::FileDialogScript script;
    script.ok = text != "cancel";
    if (script.ok) script.path = text;
    headless::QueueFileDialogScript(script);
  } else {
    return Fail(line, bad, error);
  }
  return true;
}

bool ScriptCall::RunControl() {
  // click, dblclick, text, choose.
  // On a control of the shown panel or of the first visible dialog holding it.
  long id = 0, index = 0;
  // click and dblclick take a place and an id; text and choose also take a fourth word, the text
  // or the index.
  const size_t wanted = verb == "click" || verb == "dblclick" ? 3 : 4;
  if (n != wanted || (w[1] != "panel" && w[1] != "dialog") || !integer(2, &id) ||
      (verb == "choose" && (!integer(3, &index) || index < 0)))
    return Fail(line, bad, error);
  // The bool asks for the panel when true, the dialog otherwise.
  CWnd* control = m_host.FindControl(w[1] == "panel", static_cast<int>(id));
  if (!control) return Fail(line, "no control " + w[2] + " in a " + w[1], error);
  const std::string why = DriveControl(control, verb, n == 4 ? w[3] : "", index);
  if (!why.empty()) return Fail(line, why, error);
  return true;
}

bool ScriptCall::RunModal() {
  return QueueModalStep(line, error);
}

bool ScriptCall::RunAction() {
  if (n != 2) return Fail(line, bad, error);
  m_host.RunEditorAction(w[1].c_str(), nullptr, nullptr);
  return true;
}

bool ScriptCall::RunFrame() {
  if (n != 1) return Fail(line, bad, error);
  m_host.RunFrame();
  return true;
}

bool ScriptCall::RunAdvance() {
  long ms;
  // Negative times are refused.
  if (n != 2 || !integer(1, &ms) || ms < 0) return Fail(line, bad, error);
  m_host.AdvanceTime(ms);
  return true;
}

bool ScriptCall::RunPick() {
  long v, x, y;
  if (n != 4 || !view(1, &v) || !integer(2, &x) || !integer(3, &y)) return Fail(line, bad, error);
  Vector3 hit;
  char text[128];
  // Prints "-> x y z" with %g, or "-> none" when no terrain point is hit.
  if (m_host.scene().PickTerrain(static_cast<int>(v), static_cast<int>(x), static_cast<int>(y), &hit))
    std::snprintf(text, sizeof text, "-> %g %g %g", hit.x, hit.y, hit.z);
  else
    std::snprintf(text, sizeof text, "-> none");
  m_out << "pick " << v << ' ' << x << ' ' << y << ' ' << text << '\n';
  return true;
}

bool ScriptCall::RunWriteHeights() {
  Terrain* terrain = m_host.scene().terrain();
  if (n != 2 || !terrain) return Fail(line, bad, error);
  std::ofstream file(w[1]);
  // Writes nz + 1 rows, one per z, of nx + 1 space-separated %g values.
  for (unsigned iz = 0; iz <= terrain->nz; ++iz) {
    for (unsigned ix = 0; ix <= terrain->nx; ++ix) {
      char value[32];
      std::snprintf(value, sizeof value, "%g", terrain->At(ix, iz));
      file << (ix ? " " : "") << value;
    }
    file << '\n';
  }
  // A file that failed to open makes every write a no-op, so the stream's state is only checked
  // once at the end.
  if (!file) return Fail(line, "cannot write", error);
  return true;
}

bool ScriptCall::RunSaveLevel() {
  if (n != 2) return Fail(line, bad, error);
  m_host.SaveLevel(w[1].c_str());
  return true;
}

bool ScriptCall::RunLoadLevel() {
  if (n != 2) return Fail(line, bad, error);
  m_host.LoadLevel(w[1].c_str());
  return true;
}

bool ScriptRunner::Run(const ScriptLine& line, std::string* error) {
  const std::string& verb = line.words[0];
  // Reset before the verb is looked up, so any other line, even an unknown one, ends the current
  // modal step list. "modal click 5", "modal ok", "frame", "modal cancel" queue two scripts:
  // [click 5, ok] and [cancel].
  if (verb != "modal") m_modalSteps.reset();
  for (const Verb& entry : kVerbs) {
    if (verb != entry.name) continue;
    ScriptCall call(*this, line, error);
    return (call.*entry.run)();
  }
  return Fail(line, "unknown command", error);
}

SceneObject* ScriptRunner::FindObject(const std::string& name) {
  SceneObject* found = nullptr;
  for (const auto& object : m_host.scene().Objects())
    if (object->name == name) found = object.get();
  return found;
}

bool ScriptRunner::QueueModalStep(const ScriptLine& line, std::string* error) {
  const std::vector<std::string>& w = line.words;
  const size_t n = w.size();
  const std::string what = n > 1 ? w[1] : "";
  long number = 0;
  // Numbers must be non-negative; "choose" checks both its id and its index as numbers, while
  // "text" checks only the id.
  auto integer = [&](size_t at) { return at < n && ToInt(w[at], &number) && number >= 0; };
  bool good;
  if (what == "ok" || what == "cancel")
    good = n == 2;
  else if (what == "click" || what == "dblclick" || what == "post" || what == "advance")
    good = n == 3 && integer(2);
  else if (what == "text")
    good = n == 4 && integer(2);
  else if (what == "choose")
    good = n == 4 && integer(2) && integer(3);
  else
    good = false;
  if (!good) return Fail(line, "bad arguments", error);
  // The first step of a run creates the list and pushes one modal script sharing it. Steps
  // appended afterwards, before a dialog opens, are still seen when it runs. The script keeps a
  // reference to the host, which is why RunScriptMode clears the scripts before leaving early.
  if (!m_modalSteps) {
    m_modalSteps = std::make_shared<std::vector<std::vector<std::string>>>();
    EditorHost& host = m_host;
    headless::PushModalScript(
        [&host, steps = m_modalSteps](CDialog& dialog) { RunModalSteps(host, dialog, *steps); });
  }
  // The words after "modal" are stored, so step[0] is the step's verb.
  m_modalSteps->emplace_back(w.begin() + 1, w.end());
  return true;
}

bool ScriptRunner::RunVegetation(const ScriptLine& line, std::string* error) {
  const std::vector<std::string>& w = line.words;
  const std::string& verb = w[0];
  const size_t n = w.size();
  const char* bad = "bad arguments";
  Scene& scene = m_host.scene();
  Terrain* terrain = scene.terrain();
  // Cell counts must be from 1 to 4096.
  auto count = [&](size_t at, long* out) { return at < n && ToInt(w[at], out) && *out >= 1 && *out <= 4096; };
  char text[512];
  if (verb == "trees") {
    long nx, nz;
    if (n != 3 || !count(1, &nx) || !count(2, &nz)) return Fail(line, bad, error);
    scene.treeCellsX = static_cast<int>(nx);
    scene.treeCellsZ = static_cast<int>(nz);
    // The counts are stored even without a terrain; the grid is rebuilt now only when a terrain
    // exists.
    if (terrain) scene.trees().Rebuild(terrain->GetBox(), scene.treeCellsX, scene.treeCellsZ);
  } else if (verb == "grass") {
    long side;
    if (n != 2 || !count(1, &side)) return Fail(line, bad, error);
    scene.grassCellsPerSide = static_cast<int>(side);
    if (terrain) scene.grass().Rebuild(terrain->GetBox(), scene.grassCellsPerSide);
  } else if (verb == "treetype") {
    float box[6];
    // Fails unless there are 2 words, or 8 words whose last six all parse as floats: a min corner
    // then a max corner.
    if (n != 2 && (n != 8 || !ToFloat(w[2], &box[0]) || !ToFloat(w[3], &box[1]) || !ToFloat(w[4], &box[2]) ||
                   !ToFloat(w[5], &box[3]) || !ToFloat(w[6], &box[4]) || !ToFloat(w[7], &box[5])))
      return Fail(line, bad, error);
    if (n == 8) {
      // The key is the file name after the last '/' or '\', in lower case. "Models\Trees\Oak.MDL"
      // gives "oak.mdl".
      std::string key = w[1].substr(w[1].find_last_of("/\\") == std::string::npos ? 0 : w[1].find_last_of("/\\") + 1);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      MinMaxBox modelBox;
      modelBox.min = Vector3{box[0], box[1], box[2]};
      modelBox.max = Vector3{box[3], box[4], box[5]};
      // The box is stored before FindTreeType runs, so that call can find it under the same key.
      scene.trees().modelBoxes[key] = modelBox;
    }
    scene.trees().FindTreeType(w[1].c_str(), true);
  } else if (verb == "tree") {
    long type;
    float p[3];
    // The type must be from 0 to 255, followed by x, y and z; the transform holds only that
    // translation.
    if (n != 5 || !ToInt(w[1], &type) || type < 0 || type > 255 || !ToFloat(w[2], &p[0]) || !ToFloat(w[3], &p[1]) ||
        !ToFloat(w[4], &p[2]))
      return Fail(line, bad, error);
    Matrix4 transform;
    transform.SetTranslation(p[0], p[1], p[2]);
    scene.trees().AddTree(static_cast<int>(type), &transform, 1);
  } else if (verb == "dump" && n == 2 && w[1] == "trees") {
    for (const EngineTreeInstance* tree : scene.trees().Instances()) {
      // The printed position is the transform's translation row m[3].
      std::snprintf(text, sizeof text, "tree %d %.3f %.3f %.3f %d", tree->type, tree->transform.m[3][0],
                    tree->transform.m[3][1], tree->transform.m[3][2], tree->lighting);
      m_out << text << '\n';
    }
  } else if (verb == "dump" && n == 2 && w[1] == "treetypes") {
    // All 256 slots are walked and unused ones skipped; a null name prints as "".
    for (int i = 0; i < 256; ++i) {
      const EngineTreeType& type = scene.trees().types[i];
      if (!type.inUse) continue;
      std::snprintf(text, sizeof text, "treetype %d \"%s\" \"%s\" %d %d %.3f %.3f", i, type.meshName ? type.meshName : "",
                    type.typeName ? type.typeName : "", type.priority, type.randFactor, type.scaleMin, type.scaleMax);
      m_out << text << '\n';
    }
  } else if (verb == "dump" && n == 2 && w[1] == "grass") {
    GrassManager& grass = scene.grass();
    // Patch x and z scale by cellSize / 65535 from the cell's origin, so 65535 spans the whole
    // cell. cellSize 32 and x 32767 give about origin + 16.0.
    const float step = grass.cellSize / 65535.0f;
    // When no cells exist, nothing is printed.
    for (int cell = 0; grass.cells && cell < grass.side * grass.side; ++cell)
      for (int type = 0; type < grass.typeCount; ++type)
        for (const EngineGrassPatch& patch : grass.Patches(cell, type)) {
          std::snprintf(text, sizeof text, "grass %d %.3f %.3f %d %d", patch.type,
                        grass.cells[cell].originX + patch.x * step, grass.cells[cell].originZ + patch.z * step,
                        patch.scale, patch.lighting);
          m_out << text << '\n';
        }
  } else if (verb == "dump" && n == 2 && w[1] == "objects") {
    for (const auto& object : scene.Objects()) m_out << "object " << object->id << ' ' << object->className << " \"" << object->name << "\"\n";
  } else {
    return Fail(line, bad, error);
  }
  return true;
}

int RunScriptMode(EditorHost& host, std::istream& text, std::ostream& out, std::ostream& err,
                  std::ostream* progress) {
  Script script;
  std::string error;
  if (!ParseScript(text, &script, &error)) {
    err << error << '\n';
    // A bad script returns 2 before any folder is mounted or plug-in started.
    return 2;
  }
  headless::SetClockMode(headless::ClockMode::Auto);
  // The same step as "clock auto 1"; lines before "start" can change it.
  headless::SetClockStepPerRead(1000000);
  headless::SetWatchdog(0, 0);  // long jobs pump once per step
  // Echoing lasts until this function returns, on every path.
  std::unique_ptr<ProgressEcho> echo(progress ? new ProgressEcho(*progress) : nullptr);
  // Mounted once here; "program" and "editor-data" lines mount again when they change a folder.
  host.MountFolders();
  ScriptRunner runner(host, out);
  auto stop = [&] {
    // Only the plug-ins started before the failing line are running, and they are not shut down on
    // this path.
    headless::ClearModalScripts();  // they name the host
    err << error << '\n';
    return 2;
  };
  for (const ScriptLine& line : script.beforeStart)
    if (!runner.Run(line, &error)) return stop();
  // Lines before this point run with `started` false, so object lines do not announce their
  // objects.
  host.StartAll();
  host.NewLevel();
  runner.started = true;
  for (const ScriptLine& line : script.afterStart)
    if (!runner.Run(line, &error)) return stop();
  if (const size_t left = headless::PendingModalScripts()) {
    // Modal scripts that no dialog consumed are reported as a host failure, not a script error;
    // the function still returns 0.
    host.Fail("modal: the steps of " + std::to_string(left) + " dialog(s) found no modal dialog");
    headless::ClearModalScripts();
  }
  host.ShutdownAll();
  // The level closes before the plug-ins go: each drops its data of every object.
  host.scene().Clear();
  // Unloaded last, after the scene's objects are gone.
  host.UnloadAll();
  return 0;
}

}  // namespace editorhost
