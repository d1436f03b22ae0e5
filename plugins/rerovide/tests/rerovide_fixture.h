// The test editor with the vegetation plug-in's code in this program, fresh
// for each test: a flat terrain, both managers and the three standard tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "editorhost/editor_host.h"
#include "editorhost/vegetation.h"
#include "testkit/testkit.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/log/log_testing.h"
#include "shared/plugin/plugin_module.h"
#include "shared/props/member.h"

namespace testing_rerovide {

using editorhost::EditorHost;
using Rerovide::CRerovideGrassObject;
using Rerovide::CRerovideTool;
using Rerovide::CRerovideTreeObject;
using Rerovide::IRerovideObject;
using Rerovide::IRerovideTool;

// An uncompressed top-down 8-bit TGA, which loads as L8.
inline void WriteGreyTga(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xff);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xff);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 8;
  bytes[17] = 0x20;
  bytes.append(pixels.begin(), pixels.end());
  testkit::WriteFile(path, bytes);
}

// A box over x/z at heights 0 to `top`.
inline MinMaxBox Box(float x0, float z0, float x1, float z1, float top = 100) {
  MinMaxBox box;
  box.min = Vector3{x0, 0, z0};
  box.max = Vector3{x1, top, z1};
  return box;
}

inline void SetMember(IRerovideObject* type, const char* name, float value) {
  CMember* member = type->FindMember(name);
  ASSERT_NE(member, nullptr) << name;
  if (member->GetType() == MEMBER_INT) {
    const int v = static_cast<int>(value);
    member->GetValue().SetFromData(&v);
  } else if (member->GetType() == MEMBER_BOOL) {
    const uint8_t v = value != 0;
    member->GetValue().SetFromData(&v);
  } else {
    member->GetValue().SetFromData(&value);
  }
}

inline void SetText(IRerovideObject* type, const char* name, const char* text) {
  CMember* member = type->FindMember(name);
  ASSERT_NE(member, nullptr) << name;
  member->GetValue().SetFromData(&text);
}

inline void SetFilter(IRerovideTool* tool, const char* name, float value) {
  CMember* member = tool->GetMember(name);
  ASSERT_NE(member, nullptr) << name;
  member->GetValue().SetFromData(&value);
}

class RerovideTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    static const struct Module {
      Module() : attached(Plugin_AttachModule(&Rerovide::kResources)) {}
      ~Module() { Plugin_DetachModule(); }
      bool attached;
    } module;
    ASSERT_TRUE(module.attached);
    host = std::make_unique<EditorHost>();
    ASSERT_EQ(Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene()), &plugin());
    host->AddInProcess(&plugin(), "Rerovide", 3);
    plugin().RegisterShortcuts();
    plugin().Initialize();
    plugin().OnNew();
    // Fixture F: 1000 x 1000 flat at height 0, 10 x 10 tree cells of 100.
    scene().treeCellsX = 10;
    scene().treeCellsZ = 10;
    scene().CreateTerrain(10, 10, 1000, 100, 1000, 0);
    WriteGreyTga("white.tga", 2, 2, {255, 255, 255, 255});
    srand(1);
    // The tools' lines about a missing "round.png" opened the log; a test
    // that opens it again gets the file.
    Log_ResetForTest();
  }
  void TearDown() override {
    // The session ends as the editor ends it, so what the plug-in still
    // holds of the host (an image, a registration) is a host failure.
    if (host) {
      host->ShutdownAll();
      host->UnloadAll();
    }
    // The next test starts from fresh tools and no types.
    plugin().OnNew();
    if (host) {
      for (const std::string& failure : host->failures)
        if (std::find(expectedFailures.begin(), expectedFailures.end(), failure) == expectedFailures.end())
          ADD_FAILURE() << "host failure: " << failure;
    }
    host.reset();
    testkit::DataDirTest::TearDown();
  }

  Rerovide::IPluginImpl& plugin() { return Rerovide::Plugin(); }
  editorhost::Scene& scene() { return host->scene(); }
  editorhost::TreeManager& trees() { return scene().trees(); }
  editorhost::GrassManager& grass() { return scene().grass(); }

  // The standard tools: 0 add, 1 add single, 2 remove.
  CRerovideTool* Tool(int index) {
    auto it = plugin().StandardTools().begin();
    std::advance(it, index);
    return static_cast<CRerovideTool*>(*it);
  }
  // The area tool with the fixture's brush: 2 x 2 white, hardness 0, extents 100.
  CRerovideTool* AreaTool() {
    CRerovideTool* tool = Tool(0);
    EXPECT_TRUE(tool->GetBrush()->LoadBitmap("white.tga"));
    tool->GetBrush()->SetHardness(0);
    tool->GetBrush()->SetExtents(100);
    return tool;
  }
  // A tree type in the plug-in's list, linked to the engine.
  IRerovideObject* TreeType(const char* name, const char* mesh, bool link = true) {
    auto* type = new CRerovideTreeObject;
    type->SetName(name);
    SetText(type, "mesh", mesh);
    plugin().Types().push_back(type);
    if (link) {
      EXPECT_TRUE(plugin().UpdateTreeTypeInEngine(type));
    }
    return type;
  }
  IRerovideObject* GrassType(const char* name, const char* material, bool link = true) {
    auto* type = new CRerovideGrassObject;
    type->SetName(name);
    SetText(type, "material", material);
    plugin().Types().push_back(type);
    if (link) {
      EXPECT_TRUE(plugin().UpdateGrassTypeInEngine(type));
    }
    return type;
  }
  // Makes the tool current and enters the planting mode.
  void StartPlanting(IRerovideTool* tool) {
    plugin().SetCurrentTool(tool);
    plugin().SetMode(plugin().PlantingModeId(), 0);
    ASSERT_EQ(host->modes().GetActiveModeId(), plugin().PlantingModeId());
  }
  // Positions of the tree instances in grid order.
  std::vector<EngineTreeInstance*> Trees() { return trees().Instances(); }
  int GrassCount() { return grass().PatchCount(); }

  std::unique_ptr<EditorHost> host;
  std::vector<std::string> expectedFailures;
};

}  // namespace testing_rerovide
