// The model manager on the recording device: sharing by name and id, the
// default model standing in for failures, release and shutdown sequences,
// and the partial model of a failed build given back.
#include <gtest/gtest.h>

#include "engine/model/testing/hostile_models.h"
#include "engine/model/tests/file3da_fixture.h"
#include "shared/log/engine_exception.h"

namespace model_test {
namespace {

using Mgr = ModelLoadTest;

TEST_F(Mgr, NormalizedNamesShareAndIdsCountOnlyInMode2) {
  Begin();
  Test3DAWriter box = Box();
  WriteModel("models/box.3da", box);
  std::string n;
  // Leading "./" is dropped, letters are lowered and "/" becomes "\"; the result "models\box.3da"
  // is 14 characters long, which is the value returned.
  EXPECT_EQ(NormalizeModelPath(&n, "./Models/Box.3DA"), 14u);
  EXPECT_EQ(n, "models\\box.3da");
  // A path of nothing but dots and separators normalizes to an empty name.
  NormalizeModelPath(&n, "./\\./");
  EXPECT_EQ(n, "");

  // Both spellings with id 10 find one model, with a reference count of 2. In mode 0 the stored
  // object id is -1.
  CFile3DA* a = g_File3DAMgr.LoadFile("./Models/Box.3DA", 0, 10, 0, 0);
  CFile3DA* b = g_File3DAMgr.LoadFile("models\\box.3da", 0, 10, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->m_iRefCount, 2);
  EXPECT_EQ(a->m_Name, "models\\box.3da");
  EXPECT_EQ(a->m_iObjectId, -1);
  EXPECT_GT(a->m_iVertexBytes, 0);
  EXPECT_GT(a->m_iIndexBytes, 0);
  // Mode 0: ids 3 and 4 still share; mode 2 keys by id.
  EXPECT_EQ(g_File3DAMgr.LoadFile("models/box.3da", 0, 3, 0, 0), a);
  EXPECT_EQ(g_File3DAMgr.LoadFile("models/box.3da", 0, 4, 0, 0), a);
  EXPECT_EQ(g_File3DAMgr.Models().size(), 1u);
  // Mode 2 gives one model per id, listed after the mode-0 entry.
  CFile3DA* m3 = g_File3DAMgr.LoadFile("models/box.3da", 2, 3, 0, 0);
  CFile3DA* m4 = g_File3DAMgr.LoadFile("models/box.3da", 2, 4, 0, 0);
  EXPECT_NE(m3, m4);
  EXPECT_NE(m3, a);
  ASSERT_EQ(g_File3DAMgr.Models().size(), 3u);
  EXPECT_EQ(g_File3DAMgr.Models()[0], a);  // id -1 first
  EXPECT_EQ(g_File3DAMgr.Models()[1], m3);
  EXPECT_EQ(g_File3DAMgr.Models()[2], m4);
  // a holds four references: the two loads above plus the two mode-0 loads.
  for (int i = 0; i < 4; ++i) g_File3DAMgr.ReleaseFile(a);
  g_File3DAMgr.ReleaseFile(m3);
  g_File3DAMgr.ReleaseFile(m4);
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
  // No error line means every release matched a model it owned.
  EXPECT_EQ(NewLog().find("Mega Error"), std::string::npos);
}

TEST_F(Mgr, FailuresGiveTheDefaultModel) {
  Begin();
  // Without a default: null.
  EXPECT_EQ(g_File3DAMgr.LoadFile("missing.3da", 0, -1, 0, 0), nullptr);
  EXPECT_NE(NewLog().find("ERROR [CFile3DA::Initialize] Cannot open missing.3da"), std::string::npos);

  Test3DAWriter box = Box();
  WriteModel("box.3da", box);
  // The default's name is normalized too, so "Box.3DA" is stored as "box.3da".
  ASSERT_TRUE(g_File3DAMgr.SetDefaultModel("Box.3DA"));
  CFile3DA* def = g_File3DAMgr.DefaultModel();
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->m_Name, "box.3da");
  EXPECT_TRUE(def->m_bDefault);

  // A lightmap-version file with a material and no nodes. Its empty expected line matches any log,
  // so that case checks only that the default comes back.
  Test3DAWriter v521(k3DALightmapVersion);
  v521.AddMaterial("plain.mat");
  WriteModel("v521.3da", v521);
  std::vector<uint8_t> shortFile = Box().Build();
  // Cut to 40 bytes, which leaves only the start of a valid file.
  shortFile.resize(40);
  Test3DAWriter::WriteFile(shortFile, Path("short.3da"));
  // The name is over 300 characters long. The logged name shows the separator already turned into
  // "\".
  const std::string longName = "d/" + std::string(300, 'x') + ".3da";
  NewLog();
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {
      {"missing.3da", "ERROR [CFile3DA::Initialize] Cannot open missing.3da\n"},
      {"short.3da", "ERROR [CFile3DA::Initialize] Cannot open short.3da\n"},
      {"v521.3da", ""},
      {"", "ERROR [CFile3DAMgr::LoadFile] no mesh name, objectid: 7\n"},
      {nullptr, "ERROR [CFile3DAMgr::LoadFile] no mesh name, objectid: 7\n"},
      {longName.c_str(), "Cannot open d\\xxx"},
  };
  // Starts at 1 for the reference that SetDefaultModel holds. Each failed load below adds one
  // more.
  int expected = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    // Both null and empty names log "no mesh name" together with the object id, 7.
    EXPECT_EQ(g_File3DAMgr.LoadFile(c.name, 0, 7, 0, 0), def);
    EXPECT_EQ(def->m_iRefCount, ++expected);
    EXPECT_NE(NewLog().find(c.line), std::string::npos);
  }
  // None of the failures adds a listed model.
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
  // Gives back every reference the cases took, leaving only the default's own.
  for (int i = 1; i < expected; ++i) g_File3DAMgr.ReleaseFile(def);
  EXPECT_EQ(def->m_iRefCount, 1);
}

TEST_F(Mgr, ParentNotBelowItsNodeThrowsAndLeavesNothing) {
  Begin();
  Test3DAWriter w = Box();
  // The third argument is the parent, so node 1 names node 2, which comes after it.
  w.AddNode(MeshNode("Second", 1, 2));  // node 1 names node 2
  w.AddNode(MeshNode("Third"));
  WriteModel("bad.3da", w);
  // LoadFile throws instead of returning the default. The exception carries its text and its
  // source file and line.
  try {
    g_File3DAMgr.LoadFile("bad.3da", 0, -1, 0, 0);
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CFile3DA::Initialize(..): 3da file format internal error!");
    EXPECT_STREQ(e.file, ".\\File3DA.cpp");
    EXPECT_EQ(e.line, 573);
  }
  // Neither list keeps the half-built model.
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
  EXPECT_TRUE(g_File3DAMgr.Unlisted().empty());
  // The surfaces of node 0 are gone again (TearDown checks the pools).
}

TEST_F(Mgr, UnreadableVertexArrayThrowsAndLeavesNothing) {
  Begin();
  Test3DAWriter w = Box();
  std::vector<uint8_t> bytes = w.Build();
  // The positions field, 20 bytes into sub-mesh 0's record, is patched to point far past the end
  // of the file.
  Test3DAWriter::PatchU32(bytes, w.layout().subMeshes[0][0] + 20, 0x7FFFFFF0);  // positions
  Test3DAWriter::WriteFile(bytes, Path("far.3da"));
  try {
    g_File3DAMgr.LoadFile("far.3da", 0, -1, 0, 0);
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_NE(std::string(e.text).find("CFile3DA::CreateSurfaces(..): vertex array out of range"), std::string::npos)
        << e.text;
  }
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
}

// Vertex counts from the file: the decoder refuses a sub-mesh past 16-bit
// indices (the default model stands in); at the limit, arrays the file
// cannot hold are refused before anything is allocated for them.
TEST_F(Mgr, HostileVertexCountsAreRefusedBeforeAnythingIsSized) {
  Begin();
  Test3DAWriter box = Box();
  WriteModel("box.3da", box);
  ASSERT_TRUE(g_File3DAMgr.SetDefaultModel("box.3da"));
  CFile3DA* def = g_File3DAMgr.DefaultModel();
  for (const HostileModel& m : HostileModels()) {
    SCOPED_TRACE(m.what);
    Write(m.materialName, m.materialText);
    if (!m.shaderName.empty()) Write(m.shaderName, m.shaderText);
    Test3DAWriter::WriteFile(m.file, Path("hostile.3da"));
    NewLog();
    // Past the 16-bit limit, the default comes back and is logged. The release undoes the
    // reference this load added.
    if (m.vertexCount > k3DAMaxSubMeshVertices) {
      EXPECT_EQ(g_File3DAMgr.LoadFile("hostile.3da", 0, -1, 0, 0), def);
      EXPECT_NE(NewLog().find("more than 16-bit indices address"), std::string::npos);
      g_File3DAMgr.ReleaseFile(def);
    } else {
      // At or under the limit, the positions array lies outside the file, and the load throws
      // before anything is sized.
      try {
        g_File3DAMgr.LoadFile("hostile.3da", 0, -1, 0, 0);
        ADD_FAILURE() << "no exception";
      } catch (const CEngineException& e) {
        EXPECT_STREQ(e.text, "CFile3DA::CreateSurfaces(..): vertex array out of range: positions");
      }
    }
    EXPECT_TRUE(g_File3DAMgr.Models().empty());
    EXPECT_TRUE(g_File3DAMgr.Unlisted().empty());
  }
  // Back to 1 after every case, so each default reference was returned.
  EXPECT_EQ(def->m_iRefCount, 1);
}

TEST_F(Mgr, ReleaseSequencesFreeEachModelOnce) {
  Begin();
  Test3DAWriter box = Box();
  WriteModel("box.3da", box);
  WriteModel("other.3da", box);

  // The default released to 0 is freed and leaves the list alone.
  ASSERT_TRUE(g_File3DAMgr.SetDefaultModel("box.3da"));
  // A listed load of the default's file is a separate model, because the default stays out of
  // Models.
  CFile3DA* listed = g_File3DAMgr.LoadFile("box.3da", 0, -1, 0, 0);
  ASSERT_NE(listed, g_File3DAMgr.DefaultModel());
  // Releasing the default's only reference frees it and clears DefaultModel. The listed copy is
  // untouched.
  g_File3DAMgr.ReleaseFile(g_File3DAMgr.DefaultModel());
  EXPECT_EQ(g_File3DAMgr.DefaultModel(), nullptr);
  ASSERT_EQ(g_File3DAMgr.Models().size(), 1u);

  // A default that others hold survives its replacement until they let go.
  ASSERT_TRUE(g_File3DAMgr.SetDefaultModel("other.3da"));
  // A missing file returns the current default and adds a reference to it.
  CFile3DA* oldDefault = g_File3DAMgr.LoadFile("missing.3da", 0, -1, 0, 0);
  ASSERT_EQ(oldDefault, g_File3DAMgr.DefaultModel());
  // Replacing a default that is still held moves the old one to Unlisted, where it keeps the
  // load's single reference.
  ASSERT_TRUE(g_File3DAMgr.SetDefaultModel("box.3da"));
  EXPECT_EQ(oldDefault->m_iRefCount, 1);
  EXPECT_EQ(g_File3DAMgr.Unlisted().size(), 1u);
  g_File3DAMgr.ReleaseFile(oldDefault);
  EXPECT_TRUE(g_File3DAMgr.Unlisted().empty());

  // Shutdown names what is left.
  NewLog();
  // Shutdown logs one line for each model still held. Here only the listed box.3da remains, at rc
  // 1. Shutdown then clears the default and the list.
  g_File3DAMgr.Shutdown();
  const std::string log = NewLog();
  EXPECT_EQ(renderer_test::Count(log, "CFile3DAMgr::Shutdown(): File "), 1) << log;
  EXPECT_NE(log.find("CFile3DAMgr::Shutdown(): File box.3da referenced (rc: 1)\n"), std::string::npos) << log;
  EXPECT_EQ(g_File3DAMgr.DefaultModel(), nullptr);
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
  (void)listed;
}

}  // namespace
}  // namespace model_test
