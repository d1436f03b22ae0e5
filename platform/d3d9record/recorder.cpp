/*
 * Keeps the single process-wide Recorder and the bookkeeping that recorded objects share. Each
 * interface method opens a CallScope. Its constructor numbers the call, counts it per method name
 * and matches the injected faults; Done or Value fills in the result; its destructor writes the
 * trace line and, when keepRecords is set, stores the call. Reference counts go to an object's
 * container when it has one, and Kill runs OnDeath at most once. The public queries read the
 * recorder's calls, draws, faults and objects, and the snapshot accessors map sampler numbers to
 * slots.
 */
#include <cstdlib>
#include <cstring>

#include "platform/d3d9record/core.h"
#include "platform/dxerr/dxerr.h"

namespace d3d9record {

ObjectCore::ObjectCore(const char* className, const char* prefix) : className_(className) {
  // Clear sets the counter back to 1, so the first texture made after Reset gets the id "tex#1".
  id_ = std::string(prefix) + "#" + std::to_string(Rec().NextId());
}

// A texture level has its container set, so counting the level counts the texture: a level and its
// texture share one reference count.
ObjectCore& Counted(ObjectCore& object) { return object.container ? *object.container : object; }

namespace {

void Kill(ObjectCore& object) {
  // The dead flag makes OnDeath run at most once, however many paths reach it.
  if (object.dead) return;
  object.dead = true;
  object.OnDeath();
}

}  // namespace

// Binding takes a reference just like AddRef does, and `bound` counts how many of those references
// the device holds; LiveReport shows that count.
void Bind(ObjectCore* object) {
  if (!object) return;
  ObjectCore& target = Counted(*object);
  ++target.refs;
  ++target.bound;
}

void Unbind(ObjectCore* object) {
  if (!object) return;
  ObjectCore& target = Counted(*object);
  --target.refs;
  --target.bound;
  // The device may have held the last reference, so unbinding can destroy the object; implicit
  // objects stay alive at zero.
  if (target.refs <= 0 && !target.implicit) Kill(target);
}

bool IsLive(const ObjectCore& object) {
  // Live means not destroyed, not a level counted through its container, and, for implicit
  // objects, still referenced by the application.
  return !object.dead && !object.container && (!object.implicit || AppRefs(object) > 0);
}

// The cross cast yields null for objects of other implementations as well as for null.
ObjectCore* CoreOf(IUnknown* object) { return object ? dynamic_cast<ObjectCore*>(object) : nullptr; }

std::string IdText(IUnknown* object) {
  if (!object) return "NULL";
  ObjectCore* core = CoreOf(object);
  return core ? core->Id() : "foreign";
}

ULONG RecordAddRef(ObjectCore* object) {
  CallScope call(object, "AddRef", "");
  ObjectCore& target = Counted(*object);
  // An AddRef on a destroyed object is recorded as a fault and answers 0 without reviving the
  // object.
  if (target.dead) {
    call.Fault("AddRef on destroyed " + target.Id());
    call.Value("0");
    return 0;
  }
  ++target.refs;
  call.Value(U(static_cast<unsigned>(target.refs)));
  return static_cast<ULONG>(target.refs);
}

ULONG RecordRelease(ObjectCore* object) {
  CallScope call(object, "Release", "");
  ObjectCore& target = Counted(*object);
  // Example: create (1), AddRef (2), Release (1), Release (0, killed); a third Release then finds
  // the object dead and only records a fault.
  if (target.dead || AppRefs(target) <= 0) {
    call.Fault("Release below 0 on " + target.Id());
    call.Value("0");
    return 0;
  }
  --target.refs;
  // Only an exact drop to zero kills, and never for implicit objects.
  if (target.refs == 0 && !target.implicit) Kill(target);
  call.Value(U(static_cast<unsigned>(target.refs)));
  return static_cast<ULONG>(target.refs);
}

// Recorder

Recorder::~Recorder() {
  if (trace) std::fclose(trace);
}

void Recorder::Clear() {
  // Resets everything to the state of a fresh process except the configuration, which Reset
  // assigns right after.
  if (trace) std::fclose(trace);
  trace = nullptr;
  tracePath.clear();
  calls.clear();
  draws.clear();
  faults.clear();
  unexpected.clear();
  objects.clear();
  methodCounts.clear();
  nextId = 1;
  lastSeq = 0;
  drawHook = nullptr;
  rasterizer = nullptr;
  presenter = nullptr;
  front = Image();
}

unsigned Recorder::CountCall(const std::string& method) {
  // Counts are 1-based: the first call of a method gets 1, matching Fault::first.
  for (auto& entry : methodCounts) {
    if (entry.first == method) return ++entry.second;
  }
  methodCounts.emplace_back(method, 1);
  return 1;
}

void Recorder::WriteTrace(const Call& call) {
  if (tracePath.empty()) return;
  // The file opens lazily at the first traced call, so a path set by Reset or ApplyEnvironment
  // takes effect without reopening.
  if (!trace) {
    // Written through, like the crash log, so that it survives a crash: the
    // C library's own fopen, not the process's replacement that commits at
    // fclose.
    trace = fopen64(tracePath.c_str(), "w");
    if (!trace) {
      std::fprintf(stderr, "d3d9 record: cannot write the trace \"%s\"\n", tracePath.c_str());
      // Clearing the path makes the warning print once and stops tracing for the run.
      tracePath.clear();
      return;
    }
  }
  std::fprintf(trace, "%s\n", call.Text().c_str());
  // Flushing each line keeps the trace complete up to the last call.
  std::fflush(trace);
}

Recorder& Rec() {
  static Recorder recorder;
  return recorder;
}

// CallScope

CallScope::CallScope(ObjectCore* object, const char* method, std::string args) {
  Recorder& rec = Rec();
  // Sequence numbers rise by one per call, over all objects and methods.
  call_.seq = ++rec.lastSeq;
  call_.object = object ? object->Id() : "";
  call_.method = method;
  call_.args = std::move(args);
  const unsigned n = rec.CountCall(call_.method);
  // The first matching fault wins. With first 10 and count 3, calls 10, 11 and 12 match (n - first
  // is 0, 1 and 2); call 13 gives 3 >= 3 and passes. count 0 drops the upper bound.
  for (const d3d9record::Fault& fault : rec.config.faults) {
    if (fault.method != call_.method || n < fault.first) continue;
    if (fault.count != 0 && n - fault.first >= fault.count) continue;
    injected_ = true;
    injectedResult_ = fault.result;
    call_.injected = true;
    break;
  }
}

CallScope::~CallScope() {
  Recorder& rec = Rec();
  // Recording in the destructor traces every return path, early Invalid returns included, with the
  // result set by then.
  rec.WriteTrace(call_);
  if (rec.config.keepRecords) rec.calls.push_back(std::move(call_));
}

HRESULT CallScope::Done(HRESULT hr) {
  call_.hr = hr;
  call_.result = DXGetErrorStringA(hr);
  // A code the error library cannot name is shown in hexadecimal through X.
  if (call_.result == "Unknown") call_.result = X(static_cast<DWORD>(hr));
  return hr;
}

HRESULT CallScope::Done(HRESULT hr, const std::string& out) {
  Done(hr);
  // The extra text follows the result name, e.g. "S_OK surf#4" for a handed-out level.
  call_.result += " " + out;
  return hr;
}

void CallScope::Value(const std::string& text) { call_.result = text; }

void CallScope::Fault(const std::string& what) {
  // Entries look like "#12 Release: Release below 0 on vb#5".
  Rec().faults.push_back("#" + std::to_string(call_.seq) + " " + call_.method + ": " + what);
}

HRESULT CallScope::NotImplemented() {
  // The call and its argument text go into Unexpected, and the method answers D3DERR_INVALIDCALL.
  Rec().unexpected.push_back("#" + std::to_string(call_.seq) + " " + call_.method + "(" + call_.args + ")");
  return Done(D3DERR_INVALIDCALL);
}

// Argument text

std::string U(unsigned value) { return std::to_string(value); }
std::string I(int value) { return std::to_string(value); }

std::string X(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string F(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Only the presence of a pointer enters the record, not its address.
std::string Ptr(const void* pointer) { return pointer ? "ptr" : "NULL"; }

std::string RectText(const RECT* rect) {
  if (!rect) return "NULL";
  return "{" + I(rect->left) + " " + I(rect->top) + " " + I(rect->right) + " " + I(rect->bottom) + "}";
}

std::string MatrixText(const D3DMATRIX* matrix) {
  if (!matrix) return "NULL";
  std::string text = "[";
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      text += F(matrix->m[row][col]);
      if (col < 3) text += " ";
    }
    if (row < 3) text += "; ";
  }
  return text + "]";
}

std::string Join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    // The separator depends on the text so far, so an empty first part adds no leading ", ".
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

// Public queries

std::string Call::Text() const {
  std::string text = "#" + std::to_string(seq) + " ";
  // Calls on the device (ids starting "dev#") and calls with no object print without the "id->"
  // prefix.
  if (!object.empty() && object.compare(0, 4, "dev#") != 0) text += object + "->";
  text += method + "(" + args + ") -> " + result;
  if (injected) text += " (injected)";
  return text;
}

Config& CurrentConfig() { return Rec().config; }

void Reset(const Config& config) {
  Recorder& rec = Rec();
  rec.Clear();
  rec.config = config;
  // Reset takes the trace path from the environment but not the fault script; ApplyEnvironment
  // reads both.
  if (const char* trace = std::getenv("PLATFORM_D3D9_TRACE")) rec.tracePath = trace;
}

bool ApplyEnvironment(std::string* error) {
  Recorder& rec = Rec();
  if (const char* trace = std::getenv("PLATFORM_D3D9_TRACE")) rec.tracePath = trace;
  if (const char* script = std::getenv("PLATFORM_D3D9_FAULTS")) {
    std::string message;
    if (!ParseFaults(script, &rec.config.faults, &message)) {
      if (error) *error = "PLATFORM_D3D9_FAULTS: " + message;
      return false;
    }
  }
  return true;
}

void SetDrawHook(DrawHook hook) { Rec().drawHook = std::move(hook); }

const std::vector<Call>& Calls() { return Rec().calls; }

std::vector<Call> CallsOf(const std::string& method) {
  // Returns copies, so the result stays valid after later calls add records.
  std::vector<Call> found;
  for (const Call& call : Rec().calls) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

const std::vector<DrawCall>& Draws() { return Rec().draws; }
const std::vector<std::string>& Faults() { return Rec().faults; }
const std::vector<std::string>& Unexpected() { return Rec().unexpected; }

size_t LiveObjects() {
  size_t count = 0;
  // Goes through IsLive, so texture levels are not counted apart from their texture.
  for (const auto& object : Rec().objects) count += IsLive(*object) ? 1 : 0;
  return count;
}

std::map<std::string, size_t> LiveObjectsByClass() {
  std::map<std::string, size_t> counts;
  for (const auto& object : Rec().objects) {
    if (IsLive(*object)) ++counts[object->ClassName()];
  }
  return counts;
}

std::string LiveReport() {
  std::string text;
  for (const auto& object : Rec().objects) {
    if (!IsLive(*object)) continue;
    text += object->Id() + " " + object->ClassName() + " refs " + std::to_string(object->refs);
    if (object->bound) text += " (" + std::to_string(object->bound) + " bound)";
    text += "\n";
  }
  return text;
}

std::string IdOf(IUnknown* object) {
  ObjectCore* core = CoreOf(object);
  return core ? core->Id() : "";
}

std::vector<BYTE> Bytes(IUnknown* object, UINT level, UINT face) {
  ObjectCore* core = CoreOf(object);
  if (!core || core->dead) return {};
  std::vector<BYTE>* storage = core->Storage(level, face);
  return storage ? *storage : std::vector<BYTE>();
}

std::vector<BYTE> Bytes(const std::string& id, UINT level, UINT face) {
  // A linear search by id. A destroyed object's id is still found, but Bytes then returns empty
  // through the dead check.
  for (const auto& object : Rec().objects) {
    if (object->Id() == id) return Bytes(object->Unknown(), level, face);
  }
  return {};
}

const Image& FrontImage() { return Rec().front; }

// State snapshot

int SamplerSlot(DWORD sampler) {
  // Samplers 0-15 map to themselves. D3DDMAPSAMPLER through D3DVERTEXTEXTURESAMPLER3 map to slots
  // 16-20; for example, D3DVERTEXTEXTURESAMPLER0 maps to 17.
  if (sampler < 16) return static_cast<int>(sampler);
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
    return static_cast<int>(16 + sampler - D3DDMAPSAMPLER);
  return -1;
}

float StateSnapshot::RenderStateFloat(D3DRENDERSTATETYPE state) const {
  float value;
  // Float render states are stored as their bit pattern (1.0f as 0x3F800000); memcpy reads that
  // pattern back as a float.
  std::memcpy(&value, &renderStates[state], sizeof value);
  return value;
}

DWORD StateSnapshot::SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const {
  const int slot = SamplerSlot(sampler);
  // An invalid sampler number reads as 0 rather than indexing outside the array.
  return slot < 0 ? 0 : samplerStates[slot][type];
}

const std::string& StateSnapshot::Texture(DWORD sampler) const {
  static const std::string none;
  const int slot = SamplerSlot(sampler);
  // An invalid sampler number gives an empty id, the same as an unbound slot.
  return slot < 0 ? none : textures[slot];
}

D3DMATRIX StateSnapshot::Transform(D3DTRANSFORMSTATETYPE state) const {
  auto found = transforms.find(state);
  // A transform never set reads as the identity matrix.
  if (found != transforms.end()) return found->second;
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.f;
  return identity;
}

}  // namespace d3d9record
