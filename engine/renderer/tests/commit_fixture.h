// Fixture of the material commit tests: a started renderer on the recording
// device with the commit's pending work done once, hand-built materials and
// passes, and the device calls made since a mark as "Method(args)" texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/material_mgr.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"

namespace renderer_test {

class CommitTest : public RendererTest {
 protected:
  // Starts the device with `config`, a material with one pass current, and
  // one commit made so that nothing is pending.
  void Start(const d3d9record::Config& config = d3d9record::DefaultConfig()) {
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, r_MODE_STENCIL, config));
    r = g_pD3DRenderer;
    material.passes[0] = &pass;
    r->SetCurrentMaterial(&material);
    r->SetCurrentPass(&pass);
    r->CommitMaterialPass();
    Mark();
  }

  void TearDown() override {
    for (SMaterial* m : loaded_) g_MaterialMgr.ReleaseMaterial(m);
    if (g_pD3DRenderer) {
      g_pD3DRenderer->SetCurrentMaterial(nullptr);
      g_pD3DRenderer->SetCurrentPass(nullptr);
      g_pD3DRenderer->SetCurrentLight(nullptr);
    }
    RendererTest::TearDown();
    EXPECT_TRUE(testkit::D3D9Clean());
  }

  void Mark() { mark_ = d3d9record::Calls().size(); }

  // A material file with `body` inside its Shader block, loaded, with its
  // first pass made current; released at the end of the test.
  SMaterial* Use(const std::string& name, const std::string& body) {
    Write(name, "Shader() { " + body + " }\r\n");
    SMaterial* m = g_MaterialMgr.LoadMaterial(name.c_str(), -1, false);
    EXPECT_NE(m, nullptr) << name << "\n" << Log();
    if (!m) return nullptr;
    loaded_.push_back(m);
    EXPECT_NE(m->passes[0], nullptr) << name;
    r->SetCurrentMaterial(m);
    r->SetCurrentPass(m->passes[0]);
    return m;
  }

  // Use, then commit; the calls it made.
  std::vector<std::string> CommitText(const std::string& name, const std::string& body) {
    Use(name, body);
    return Commit();
  }

  // The device calls since the mark, "Method(args)", optionally only those
  // of one method.
  std::vector<std::string> Since(const std::string& method = "") const {
    std::vector<std::string> out;
    const std::vector<d3d9record::Call>& calls = d3d9record::Calls();
    for (size_t i = mark_; i < calls.size(); ++i)
      if (method.empty() || calls[i].method == method) out.push_back(calls[i].method + "(" + calls[i].args + ")");
    return out;
  }

  // Whether a call with exactly this text was made since the mark.
  bool Sent(const std::string& text) const {
    for (const std::string& call : Since())
      if (call == text) return true;
    return false;
  }

  // Commits from unknown device states (every state the commit sets is
  // sent) and returns the calls it made.
  std::vector<std::string> Commit() {
    r->ForgetDeviceStates();
    Mark();
    r->CommitMaterialPass();
    return Since();
  }

  CD3DRenderer* r = nullptr;
  SMaterial material;
  SMaterialPass pass;
  size_t mark_ = 0;
  std::vector<SMaterial*> loaded_;
};

// How many of `calls` begin with `prefix`.
inline int CountPrefix(const std::vector<std::string>& calls, const std::string& prefix) {
  int n = 0;
  for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
  return n;
}

}  // namespace renderer_test
