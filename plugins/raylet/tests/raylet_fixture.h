// The test editor with the lightmap plug-in's code in this program, fresh
// for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editorhost/editor_host.h"
#include "testkit/testkit.h"
#include "shared/file/file.h"
#include "plugins/raylet/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace testing_raylet {

using editorhost::EditorHost;
using editorhost::SceneObject;
using Raylet::CLightEdObject;

// A fresh host and plug-in state for each test.
class RayletTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    // The module entry of the plug-in's code in this program, once.
    static const struct Module {
      Module() : attached(Plugin_AttachModule(&Raylet::kResources)) {}
      ~Module() { Plugin_DetachModule(); }
      bool attached;
    } module;
    ASSERT_TRUE(module.attached);
    plugin().OnNew();
    // What a new level keeps, back to the values of a fresh process.
    plugin().useSun = 1;
    plugin().preview = 0;
    plugin().extents[1] = plugin().extents[4] = 0;
    host = std::make_unique<EditorHost>();
    ASSERT_EQ(Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene()), &plugin());
    host->AddInProcess(&plugin(), "Raylet", 3);
    plugin().Initialize();
  }
  void TearDown() override {
    plugin().OnNew();
    plugin().Shutdown();
    plugin().DropHostPointers();
    host.reset();
    testkit::DataDirTest::TearDown();
  }

  Raylet::IPluginImpl& plugin() { return Raylet::Plugin(); }
  editorhost::Scene& scene() { return host->scene(); }
  SceneObject* Add(const char* name, const char* className, unsigned kind, SceneObject* parent = nullptr) {
    return scene().AddSceneObject(name, className, kind, parent);
  }
  // A light object announced by event 3.
  CLightEdObject* AddLight(SceneObject* parent, int type) {
    SceneObject* object = Add("light", "LightEditorObject", editorhost::KIND_LIGHT, parent);
    plugin().OnEvent(PLUGIN_EVENT_OBJECTS_ADDED, nullptr);
    CLightEdObject* light = plugin().EditorLights().FindByObject(object);
    if (light) light->SetLightType(type);
    return light;
  }
  std::string ReadAll(const char* path) {
    fs::file file;
    file.Open(path, 0);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    if (!bytes.empty()) file.Read(&bytes[0], static_cast<int>(bytes.size()));
    return bytes;
  }
  // Writes `payload` to a file and hands it to LoadChunk; the file position after.
  int LoadPayload(IEngineObject* object, uint16_t id, const std::string& payload, bool* result = nullptr) {
    {
      fs::file out;
      out.Open("chunk.bin", 1);
      if (!payload.empty()) out.Write(payload.data(), static_cast<int>(payload.size()));
      out.Write("tail", 4);
    }
    fs::file in;
    in.Open("chunk.bin", 0);
    const bool ok = plugin().LoadChunk(object, &in, id, static_cast<int>(payload.size()));
    if (result) *result = ok;
    return in.Tell();
  }

  std::unique_ptr<EditorHost> host;
};

inline std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }
template <typename T>
std::string Le(T value) {
  return Bytes(&value, sizeof value);
}
}  // namespace testing_raylet
