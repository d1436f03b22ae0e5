// The recorder behind the recording device: objects and their reference
// counts, the call record, faults and failure injection.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9record/record.h"

namespace d3d9record {

class Device;

// What every object of the device has besides its interface.
class ObjectCore {
 public:
  ObjectCore(const char* className, const char* prefix);
  virtual ~ObjectCore() = default;
  ObjectCore(const ObjectCore&) = delete;
  ObjectCore& operator=(const ObjectCore&) = delete;

  virtual IUnknown* Unknown() = 0;
  // The storage of a level (and face); null when the object has none.
  virtual std::vector<BYTE>* Storage(UINT level, UINT face) {
    (void)level;
    (void)face;
    return nullptr;
  }
  // Frees storage and drops what the object holds, once, at its death.
  virtual void OnDeath() {}

  const std::string& Id() const { return id_; }
  const char* ClassName() const { return className_; }

  LONG refs = 1;   // all references, the device's bindings included
  LONG bound = 0;  // references held by device bindings
  bool dead = false;
  // Level surfaces and volumes count their references on the container.
  ObjectCore* container = nullptr;
  // Swap-chain surfaces: owned by the device, alive while it lives.
  bool implicit = false;
  // Default-pool objects must be gone before Reset.
  bool defaultPool = false;

 private:
  std::string id_;
  const char* className_;
};

// The object whose count an AddRef or Release changes.
ObjectCore& Counted(ObjectCore& object);
// The device's own references for a binding.
void Bind(ObjectCore* object);
void Unbind(ObjectCore* object);
// Application references: all less the device's bindings.
inline LONG AppRefs(const ObjectCore& object) { return object.refs - object.bound; }
bool IsLive(const ObjectCore& object);

// Finds our object behind an interface pointer; null for others.
ObjectCore* CoreOf(IUnknown* object);
std::string IdText(IUnknown* object);
template <class Interface>
Interface* InterfaceOf(ObjectCore* object) {
  return object ? dynamic_cast<Interface*>(object->Unknown()) : nullptr;
}

struct RasterInput;
// A device that draws for real (platform/d3d9soft) hooks in here: the
// rasteriser runs at every draw the checks let through, the presenter at
// every successful Present with the frame and the device window.
using Rasterizer = std::function<void(const RasterInput& input)>;
using Presenter = std::function<void(const Image& frame, HWND window)>;

struct Recorder {
  Config config = DefaultConfig();
  std::vector<Call> calls;
  std::vector<DrawCall> draws;
  std::vector<std::string> faults;
  std::vector<std::string> unexpected;
  std::vector<std::unique_ptr<ObjectCore>> objects;
  std::vector<std::pair<std::string, unsigned>> methodCounts;
  unsigned nextId = 1;
  unsigned lastSeq = 0;
  DrawHook drawHook;
  Rasterizer rasterizer;
  Presenter presenter;
  Image front;
  std::string tracePath;
  std::FILE* trace = nullptr;

  ~Recorder();
  void Clear();
  unsigned CountCall(const std::string& method);
  template <class T, class... Args>
  T* Make(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    objects.push_back(std::move(object));
    return raw;
  }
  unsigned NextId() { return nextId++; }
  void WriteTrace(const Call& call);
};

Recorder& Rec();

// One call in the record: numbered at entry, its result set on the way out
// and written to the trace when the scope ends.
class CallScope {
 public:
  CallScope(ObjectCore* object, const char* method, std::string args);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  bool Injected() const { return injected_; }
  HRESULT InjectedResult() const { return injectedResult_; }
  HRESULT Done(HRESULT hr);
  // A result with the id of the object handed out: "S_OK tex#12".
  HRESULT Done(HRESULT hr, const std::string& out);
  // For methods without a result code.
  void Value(const std::string& text);
  void Fault(const std::string& what);
  HRESULT Invalid(const std::string& what) {
    Fault(what);
    return Done(D3DERR_INVALIDCALL);
  }
  HRESULT NotImplemented();
  unsigned Seq() const { return call_.seq; }

 private:
  Call call_;
  bool injected_ = false;
  HRESULT injectedResult_ = S_OK;
};

// Argument text.
std::string U(unsigned value);
std::string I(int value);
std::string X(DWORD value);
std::string F(float value);
std::string Ptr(const void* pointer);
std::string RectText(const RECT* rect);
std::string MatrixText(const D3DMATRIX* matrix);
std::string Join(std::initializer_list<std::string> parts);

// The common IUnknown part of every object of the device.
template <class Interface>
class Object : public Interface, public ObjectCore {
 public:
  Object(const char* className, const char* prefix) : ObjectCore(className, prefix) {}
  IUnknown* Unknown() override { return this; }

  HRESULT QueryInterface(REFIID, void** ppv) override {
    CallScope call(this, "QueryInterface", Ptr(ppv));
    if (ppv) *ppv = nullptr;
    return call.Done(E_NOINTERFACE);
  }
  ULONG AddRef() override;
  ULONG Release() override;
};

ULONG RecordAddRef(ObjectCore* object);
ULONG RecordRelease(ObjectCore* object);

template <class Interface>
ULONG Object<Interface>::AddRef() {
  return RecordAddRef(this);
}

template <class Interface>
ULONG Object<Interface>::Release() {
  return RecordRelease(this);
}

}  // namespace d3d9record
