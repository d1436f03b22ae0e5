// The COM lifetime shared by the layer's D3DX objects: no other interfaces,
// a reference count that starts at 1, and deletion at the last Release.
#pragma once

#include "platform/d3dx9/d3dx9shader.h"

namespace d3dx9 {

template <class Interface>
class RefCounted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  ULONG references_ = 1;
};

}  // namespace d3dx9
