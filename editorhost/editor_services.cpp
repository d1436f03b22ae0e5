// The test editor's view, selection, answer, timer and frame services.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editorhost/editor_host.h"
#include "platform/win32/clock.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace editorhost {

namespace {

// Null text is recorded as "(null)" so that a missing argument stays visible in the record.
std::string Text(const char* text) { return text ? text : "(null)"; }

std::string Ptr(const void* p) {
  char text[32];
  // The pointer is printed with %p into a 32-byte buffer, which holds any pointer width the
  // platform prints.
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

void MoveClock(int64_t nanoseconds) {
  // The headless clock is only advanced in non-real modes, where host time would otherwise not
  // move.
  if (headless::GetClockMode() != headless::ClockMode::Real) headless::AdvanceClock(nanoseconds);
}

}  // namespace

// --- Views ---------------------------------------------------------------------

int EditorHost::GetActiveView() {
  Record("IEditorApp::GetActiveView");
  return activeView;
}

void EditorHost::SetActiveView(int view) {
  Record("IEditorApp::SetActiveView", std::to_string(view));
  // A view counts as existing only when the scene has a camera for it; if not, activeView keeps
  // its old value.
  if (!m_scene.Camera(view)) return Fail("SetActiveView: no view " + std::to_string(view));
  activeView = view;
}

CWnd* EditorHost::GetViewWnd(int view) {
  Record("IEditorApp::GetViewWnd", std::to_string(view));
  ViewCamera* camera = m_scene.Camera(view);
  // The view must also index m_viewWnds, so a camera numbered past the array's size still fails
  // here.
  if (!camera || view >= static_cast<int>(std::size(m_viewWnds))) {
    Fail("GetViewWnd: no view " + std::to_string(view));
    return nullptr;
  }
  std::unique_ptr<CWnd>& wnd = m_viewWnds[view];
  // Windows are created on first request and cached, so later calls for the same view return the
  // same CWnd.
  if (!wnd) {
    wnd.reset(new CWnd);
    const std::string title = "View " + std::to_string(view);
    // The window takes the camera's size at creation time; later camera size changes do not resize
    // it.
    if (!wnd->Create(nullptr, title.c_str(), WS_VISIBLE, CRect(0, 0, camera->width, camera->height), nullptr, 0)) {
      // Emptying the slot on failure lets a later call try again, and wnd.get() then returns null.
      wnd.reset();
      Fail("GetViewWnd: the view window cannot be created");
    }
  }
  return wnd.get();
}

bool EditorHost::GetViewRect(int view, RECT* rect) {
  Record("IEditorApp::GetViewRect", std::to_string(view));
  ViewCamera* camera = m_scene.Camera(view);
  // A missing view or null rect returns false without a Fail, unlike the other view calls.
  if (!camera || !rect) return false;
  *rect = CRect(0, 0, camera->width, camera->height);
  return true;
}

void EditorHost::RefreshView(int view) {
  Record("IEditorApp::RefreshView", std::to_string(view));
  if (!m_scene.Camera(view)) return Fail("RefreshView: no view " + std::to_string(view));
  // Like the notifications below, this only counts calls so that a test can assert how many were
  // made.
  ++viewRefreshes;
}

bool EditorHost::LockView(int view, unsigned ownerId) {
  Record("IEditorApp::LockView", Args({std::to_string(view), Hex(ownerId)}));
  ViewCamera* camera = m_scene.Camera(view);
  if (!camera) {
    Fail("LockView: no view " + std::to_string(view));
    return false;
  }
  // Owner word 0 means "unlocked" in lockOwner, so it cannot be used to take a lock.
  if (ownerId == 0) {
    Fail("LockView: owner word 0");
    return false;
  }
  // A second lock by the same owner succeeds; another owner gets false without a Fail. Example:
  // 0x10 holds the lock, so LockView(v, 0x20) returns false while LockView(v, 0x10) returns true.
  if (camera->lockOwner && camera->lockOwner != ownerId) return false;
  camera->lockOwner = ownerId;
  return true;
}

void EditorHost::UnlockView(int view, unsigned ownerId) {
  Record("IEditorApp::UnlockView", Args({std::to_string(view), Hex(ownerId)}));
  ViewCamera* camera = m_scene.Camera(view);
  if (!camera) return Fail("UnlockView: no view " + std::to_string(view));
  if (camera->lockOwner != ownerId) return;  // only the owner unlocks
  // A mismatched owner returns silently and the lock stays held.
  camera->lockOwner = 0;
}

bool EditorHost::FilterViewKey(int view, unsigned ownerId) {
  Record("IEditorApp::FilterViewKey", Args({std::to_string(view), Hex(ownerId)}));
  // A test-supplied filterViewKey replaces the default, which reports true whenever any owner
  // holds the view's lock.
  if (filterViewKey) return filterViewKey(view, ownerId);
  ViewCamera* camera = m_scene.Camera(view);
  return camera && camera->lockOwner != 0;
}

void EditorHost::RedrawViews() {
  Record("IEditorApp::RedrawViews");
  ++redraws;
}

void EditorHost::UpdateAll() {
  Record("IEditorApp::UpdateAll");
  ++updates;
}

void EditorHost::RefreshObjectList() {
  Record("IEditorApp::RefreshObjectList");
  ++objectListRefreshes;
}

void EditorHost::RefreshObjectPanel() {
  Record("IEditorApp::RefreshObjectPanel");
  ++objectPanelRefreshes;
}

void EditorHost::TerrainStrokeDone() {
  Record("IEditorApp::TerrainStrokeDone");
  ++strokesDone;
}

void EditorHost::TerrainReplaced() {
  Record("IEditorApp::TerrainReplaced");
  ++terrainReplacements;
}

namespace {

// Out of line: picks run per pixel and their own code stays short.
[[gnu::noinline]] void RecordPick(EditorHost& host, int view, const CPoint* point, unsigned flags) {
  host.Record("IEditorApp::PickTerrainPoint",
              Args({std::to_string(view), point ? std::to_string(point->x) + " " + std::to_string(point->y) : "(null)",
                    Hex(flags)}));
}

[[gnu::noinline]] void BadPick(EditorHost& host) { host.Fail("PickTerrainPoint: bad view or null argument"); }

}  // namespace

bool EditorHost::PickTerrainPoint(int view, const CPoint* point, unsigned flags, Vector3* out) {
  // The record text is built only while recording, which keeps per-pixel picks cheap otherwise.
  if (recording) RecordPick(*this, view, point, flags);
  // The camera, point and out must all be valid; then PickTerrain's own result is returned, and
  // any missing one goes to BadPick and false.
  if (m_scene.Camera(view) && point && out) return m_scene.PickTerrain(view, point->x, point->y, out);
  BadPick(*this);
  return false;
}

// --- Selection -----------------------------------------------------------------

void EditorHost::ClearSelection() {
  Record("IEditorApp::ClearSelection");
  // Clearing is selecting the empty set. No selection event is raised here; only UserSelect raises
  // one.
  SelectExactly({});
}

void EditorHost::SelectObject(IEngineObject* object, int a, int b) {
  Record("IEditorApp::SelectObject", Args({Ptr(object), std::to_string(a), std::to_string(b)}));
  // Owned maps the interface pointer back to this scene's object and rejects any other pointer; a
  // and b are only recorded.
  SceneObject* owned = m_scene.Owned(object);
  if (!owned) return Fail("SelectObject: not an object of this scene");
  // SelectExactly replaces the whole selection, whereas AddToSelection and DeselectObject change
  // one object's flag.
  SelectExactly({owned});
}

void EditorHost::AddToSelection(IEngineObject* object, int a, int b) {
  Record("IEditorApp::AddToSelection", Args({Ptr(object), std::to_string(a), std::to_string(b)}));
  SceneObject* owned = m_scene.Owned(object);
  if (!owned) return Fail("AddToSelection: not an object of this scene");
  m_scene.Select(owned, true);
}

void EditorHost::DeselectObject(IEngineObject* object, int a, int b) {
  Record("IEditorApp::DeselectObject", Args({Ptr(object), std::to_string(a), std::to_string(b)}));
  SceneObject* owned = m_scene.Owned(object);
  if (!owned) return Fail("DeselectObject: not an object of this scene");
  m_scene.Select(owned, false);
}

void EditorHost::HideObjects(CPooledList* objects, bool hide) {
  Record("IEditorApp::HideObjects", Args({std::to_string(objects ? objects->GetCount() : 0), hide ? "1" : "0"}));
  // A null list is recorded as count 0; ListedObjects receives the caller's name for its failure
  // messages.
  for (SceneObject* object : ListedObjects(objects, "HideObjects")) object->hidden = hide;
}

void EditorHost::UserSelect(const std::vector<SceneObject*>& objects) {
  SelectExactly(objects);
  // The event is raised after the selection changes, so handlers see the new selection.
  RaiseEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
}

void EditorHost::UserMove(const std::vector<SceneObject*>& objects) {
  RaiseObjectEvent(PLUGIN_EVENT_OBJECTS_MOVED, objects);
}

void EditorHost::UserAdd(const std::vector<SceneObject*>& objects) {
  RaiseObjectEvent(PLUGIN_EVENT_OBJECTS_ADDED, objects);
}

void EditorHost::UserDrag(SceneObject* object, const float transform[16]) {
  // A drag moves the selection: the user picks the object first.
  if (m_scene.Selection() != std::vector<SceneObject*>{object}) UserSelect({object});
  // The object's world matrix is taken before and after the new transform, so its entities can be
  // carried along.
  float before[16], after[16];
  object->World(before);
  std::memcpy(object->transform, transform, sizeof object->transform);
  object->World(after);
  // The model's entities keep their places on the object.
  Matrix4 change = *reinterpret_cast<const Matrix4*>(before);
  // Validity is checked before SetInverse. When the old world matrix is not invertible, each
  // entity is placed at the new world matrix instead.
  const bool invertible = change.IsValid(true);
  change.SetInverse();
  for (SLoadedEntity& entity : object->model.entities) {
    if (!invertible) {
      std::memcpy(entity.world, after, sizeof after);
      continue;
    }
    float relative[16];
    // Each entity's world matrix is taken out of the old object frame and put into the new one,
    // keeping its offset. Example: object moved from x=5 to x=10 with an entity at x=7, so the
    // entity ends at x=12.
    MultiplyRows(entity.world, &change.m[0][0], relative);
    MultiplyRows(relative, after, entity.world);
  }
  std::string error;
  // A failed triangle placement is reported, but the move event is still raised.
  if (!PlaceModelTriangles(*object, &error)) Fail("move " + object->name + ": model " + object->model.path + ": " + error);
  UserMove({object});
}

void EditorHost::RaiseObjectEvent(int code, const std::vector<SceneObject*>& objects) {
  // The affected list is created on first use and cleared for each event, so handlers see only
  // this event's objects.
  if (!m_scene.affected) m_scene.affected = std::make_unique<CPooledList>();
  m_scene.affected->RemoveAll();
  for (SceneObject* object : objects) m_scene.affected->AddTail(static_cast<IEngineObject*>(object));
  RaiseEvent(code, nullptr);
}

// --- Mode text and the user's answers ------------------------------------------

void EditorHost::SetModeText(const char* text) {
  Record("IEditorApp::SetModeText", Text(text));
  // Null is stored as an empty string, while the record shows "(null)".
  modeText = text ? text : "";
}

bool EditorHost::InputNumber(float* value, const char* title, const char* label) {
  Record("IEditorApp::InputNumber", Args({Text(title), Text(label)}));
  if (!value) {
    Fail("InputNumber: null value");
    return false;
  }
  // Answers are scripted in order. An empty queue cancels, and a nullopt entry also cancels but is
  // used up. Example: queue {2.5, nullopt} gives true with 2.5, then false with *value unchanged,
  // then false.
  if (numberAnswers.empty()) return false;  // unanswered: cancelled
  const std::optional<float> answer = numberAnswers.front();
  numberAnswers.pop_front();
  if (answer) *value = *answer;
  return answer.has_value();
}

namespace {

// The answer is copied into *kept so the returned pointer stays valid until the next choice
// overwrites it.
const char* NextChoice(std::deque<std::optional<std::string>>& answers, std::string* kept) {
  if (answers.empty()) return nullptr;
  const std::optional<std::string> answer = answers.front();
  answers.pop_front();
  if (!answer) return nullptr;
  *kept = *answer;
  return kept->c_str();
}

}  // namespace

const char* EditorHost::ChooseMeshElement(IEngineObject* object, const char* current) {
  Record("IEditorApp::ChooseMeshElement", Args({Ptr(object), Text(current)}));
  if (!m_scene.Owned(object)) {
    Fail("ChooseMeshElement: not an object of this scene");
    return nullptr;
  }
  // All three Choose calls share chooseAnswers and m_chosen, so the order of calls decides which
  // answer each one gets.
  return NextChoice(chooseAnswers, &m_chosen);
}

const char* EditorHost::ChooseAnimation(IEngineObject* object, const char* current) {
  Record("IEditorApp::ChooseAnimation", Args({Ptr(object), Text(current)}));
  if (!m_scene.Owned(object)) {
    Fail("ChooseAnimation: not an object of this scene");
    return nullptr;
  }
  return NextChoice(chooseAnswers, &m_chosen);
}

const char* EditorHost::ChooseFxName(int fxType, const char* current) {
  Record("IEditorApp::ChooseFxName", Args({std::to_string(fxType), Text(current)}));
  return NextChoice(chooseAnswers, &m_chosen);
}

bool EditorHost::CheckFile(const char* name) {
  Record("IEditorApp::CheckFile", Text(name));
  // Only names listed in filesNeedingConsent return true; a null name returns false.
  return name && filesNeedingConsent.count(name) != 0;
}

const char* EditorHost::GetCheckFileMessage() {
  Record("IEditorApp::GetCheckFileMessage");
  // The pointer stays valid only while checkFileMessage is unchanged.
  return checkFileMessage.c_str();
}

// --- Timers --------------------------------------------------------------------

int EditorHost::StartTimer(unsigned milliseconds, EditorTimerCallback callback, void* user) {
  Record("IEditorApp::StartTimer", std::to_string(milliseconds));
  if (!callback) {
    Fail("StartTimer: null callback");
    return -1;
  }
  // Each forced failure uses up one count, so N queued failures fail exactly the next N starts.
  if (failTimerStarts > 0) {
    --failTimerStarts;
    return -1;
  }
  // The first firing is one period after the current host time. Example: 0 ms becomes 1,000,000
  // ns.
  const int64_t period = std::max<int64_t>(1, milliseconds) * 1000000;  // 0 would never let time move
  // Ids only increase and are not reused; m_caller records the plugin that will be called for this
  // timer.
  const int id = m_nextTimerId++;
  m_timers.push_back({id, period, m_timeNs + period, callback, user, m_caller});
  return id;
}

void EditorHost::StopTimer(int id) {
  Record("IEditorApp::StopTimer", std::to_string(id));
  auto found = std::find_if(m_timers.begin(), m_timers.end(), [id](const HostTimer& t) { return t.id == id; });
  if (found == m_timers.end()) return Fail("StopTimer: no timer " + std::to_string(id));
  m_timers.erase(found);
}

void EditorHost::AdvanceTime(int64_t ms) {
  // A negative ms is treated as 0, so time never runs backwards.
  const int64_t end = m_timeNs + std::max<int64_t>(0, ms) * 1000000;
  for (;;) {
    // The earliest due timer fires first; equal due times fire in id order, that is, in start
    // order.
    auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const HostTimer& a, const HostTimer& b) {
      return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    // A timer due exactly at end still fires within this call.
    if (next == m_timers.end() || next->due > end) break;
    // The clock is moved to the due time before the callback, so the callback sees its own firing
    // time.
    MoveClock(next->due - m_timeNs);
    m_timeNs = next->due;
    // The timer is copied because the callback may erase entries and invalidate next.
    const HostTimer timer = *next;
    Call(const_cast<LoadedPlugin*>(timer.owner), "timer", [&] { timer.callback(timer.user); });
    // The callback may have stopped the timer (or others).
    for (HostTimer& t : m_timers)
      if (t.id == timer.id) t.due += t.period;
  }
  // The clock ends exactly at end, even when no timer fired.
  MoveClock(end - m_timeNs);
  m_timeNs = end;
}

// --- Frames --------------------------------------------------------------------

FrameRecord EditorHost::RunFrame() {
  // Each frame starts from a fresh record, so counts from earlier frames do not carry over.
  m_scene.frame = FrameRecord();
  for (LoadedPlugin* p : Plugins()) {
    Call(p, "Render", [p] { p->plugin->Render(); });
    ++m_scene.frame.renders;
  }
  // The active mode draws after every plugin has rendered.
  if (IEditorMode* mode = m_modes.ActiveMode()) {
    Call(nullptr, "IEditorMode::Draw", [mode] { mode->Draw(); });
    ++m_scene.frame.modeDraws;
  }
  // The brush fields are copied only when terrain exists; otherwise they keep FrameRecord's
  // defaults.
  if (Terrain* terrain = m_scene.terrain()) {
    m_scene.frame.brushMaterial = terrain->brushMaterial;
    m_scene.frame.brushMaskTexture = terrain->brushMaskTexture;
  }
  return m_scene.frame;
}

}  // namespace editorhost
