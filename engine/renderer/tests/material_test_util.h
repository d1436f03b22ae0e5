// Fixture of the material tests: a data folder mounted in the file system, a
// variable manager, and a material manager of the test's own without a
// renderer (device facts scripted where a test needs them).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "engine/base/var_mgr.h"
#include "engine/renderer/material_device.h"
#include "engine/renderer/material_mgr.h"
#include "platform/filesystem/filesystem.h"
#include "testkit/testkit.h"
#include "shared/log/engine_exception.h"
#include "shared/parser/parser.h"

namespace material_test {

using Tree = std::unique_ptr<CTCPARSE_KEYWORD>;

class MaterialTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    FS_init();
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
    CVarMgr::Create();
    mgr.Init();
    material.name = "test.mat";
  }
  void TearDown() override {
    mgr.ClearMaterial(&material);
    mgr.Shutdown();
    Material_SetDeviceFactsForTest(nullptr);
    CVarMgr::Destroy();
    Parser_IncludeByName = false;
    testkit::DataDirTest::TearDown();
  }

  // Writes a file below the data folder, making its folders.
  void Write(const std::string& relative, const std::string& text) {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
      mkdir(Path(relative.substr(0, slash)).c_str(), 0755);
    testkit::WriteFile(Path(relative), text);
  }

  void SetDevice(const SMaterialDeviceFacts& facts) { Material_SetDeviceFactsForTest(&facts); }

  // The material text parsed with the declarations in front.
  static Tree Parse(const std::string& body) {
    const std::string text = std::string(CMaterialMgr::kDeclarations) + body;
    return Tree(Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "test.mat", ParserVarInt,
                                         ParserVarFloat, ParserVarString));
  }

  // Walks the first top-level entry of `body` into `material` as the file
  // loop does; the exception text, or "" when the entry walks.
  std::string Walk(const std::string& body, int variant = -1) {
    Tree tree = Parse(body);
    if (!tree) return "<no tree>";
    mgr.BeginMaterial(&material);
    try {
      mgr.ParseEntry(tree.get(), &material, variant);
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.file, "material");
      return e.text;
    }
    return "";
  }

  // Walks `shaderBody` as the body of one Shader block.
  std::string WalkShader(const std::string& shaderBody) { return Walk("Shader() { " + shaderBody + " }"); }

  static std::string Log() { return testkit::DebugOutput(); }

  CMaterialMgr mgr;
  SMaterial material;
};

}  // namespace material_test
