// Lighting-model files: the written layout, reading damaged files, the
// cache, and applying a model through the "Control" stand-in.
#include "plugins/raylet/lighting_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"
#include "plugins/raylet/tests/raylet_fixture.h"

using editorhost::SceneObject;
using Raylet::CLightEdObject;
using Raylet::CLightingModel;
using Raylet::SLightingModel;
using testing_raylet::Le;

namespace {

// An id followed by a size, as Le encodes them; Chunk shows that the size counts only the payload,
// not the header.
std::string Header(uint16_t id, uint32_t size) { return Le(id) + Le(size); }
std::string Chunk(uint16_t id, const std::string& payload) {
  return Header(id, static_cast<uint32_t>(payload.size())) + payload;
}
// A name chunk holds a 16-bit length and then the bytes, with no terminator.
std::string NameChunk(const std::string& name) {
  return Chunk(1, Le(static_cast<uint16_t>(name.size())) + name);
}
// The 42-byte record: colour, range, selected byte, attenuation, enabled,
// type, fall off, hot spot, "is negative".
std::string Record(int type, float range, float fall, float hot) {
  // 16 bytes of colour + 4 of range + 1 + 3 ints of 4 bytes + 8 of fall off and hot spot + 1 = 42.
  return Le(1.0f) + Le(0.5f) + Le(0.25f) + Le(1.0f) + Le(range) + std::string(1, '\0') + Le(1) + Le(1) + Le(type) +
         Le(fall) + Le(hot) + std::string(1, '\1');
}
std::string Matrix(float x, float y, float z) {
  std::string bytes;
  // Elements 0, 5 and 10 are 1, giving the identity's upper rows; the last row is the translation
  // and a final 1, 16 floats in all.
  for (int i = 0; i < 12; ++i) bytes += Le(i % 5 == 0 ? 1.0f : 0.0f);
  return bytes + Le(x) + Le(y) + Le(z) + Le(1.0f);
}
std::string LightChunk(float x, float range = 100.0f) {
  // A light chunk: the record chunk first, then the matrix chunk. Type 2 reads back as LIGHT_SPOT
  // when applied.
  return Chunk(2, Chunk(5411, Record(2, range, 40, 20)) + Chunk(3, Matrix(x, 0, 0)));
}

class LightingModelTest : public testing_raylet::RayletTest {
 protected:
  void Write(const char* path, const std::string& bytes) { testkit::WriteFile(Path(path), bytes); }
  SceneObject* Model(const char* name, const char* modelPath = "box.3da") {
    SceneObject* object = Add(name, "Model", editorhost::KIND_MODEL);
    object->model.path = modelPath;
    return object;
  }
  // The lights attached to `object`.
  std::vector<SceneObject*> Lights(SceneObject* object) {
    std::vector<SceneObject*> lights;
    // Any child whose class name is LightEditorObject counts as a light.
    for (IEngineObject* child = object->GetFirstChild(); child; child = child->GetNextSibling())
      if (std::string(child->GetClassName()) == "LightEditorObject") lights.push_back(static_cast<SceneObject*>(child));
    return lights;
  }
};

TEST_F(LightingModelTest, GoldenFileOfOneLamp) {
  SceneObject* box = Model("box");
  CLightEdObject* light = AddLight(box, Raylet::LIGHT_SPOT);
  ASSERT_NE(light, nullptr);
  const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  light->SetColor(colour);
  light->range = 100.0f;
  light->fallOff = 40.0f;
  light->hotSpot = 20.0f;
  light->isNegative = 1;
  Matrix4 placed;
  placed.SetIdentity();
  const Vector3 at = {7, 8, 9};
  placed.SetTranslation(&at);
  light->object->SetTransform(placed);

  CLightingModel model;
  ASSERT_TRUE(model.Save("box_0.lmf", "Lamp", box));
  // Only the headers and the name chunk are literal bytes; the record and the matrix come from the
  // same helpers, so their layouts must match the writer exactly.
  const std::string expected = std::string("\0\0\x88\0\0\0", 6) + std::string("\1\0\6\0\0\0\4\0Lamp", 12) +
                               std::string("\2\0\x76\0\0\0", 6) + std::string("\x23\x15\x2a\0\0\0", 6) +
                               Record(2, 100, 40, 20) + std::string("\3\0\x40\0\0\0", 6) + Matrix(7, 8, 9);
  const std::string written = ReadAll("box_0.lmf");
  EXPECT_EQ(written.size(), 142u);
  EXPECT_EQ(written, expected);
  // The name can be read back from the file without loading its lights.
  EXPECT_EQ(CLightingModel::GetLightingModelName("box_0.lmf"), "Lamp");
}

TEST_F(LightingModelTest, DamagedFilesLoadWhatTheyCan) {
  const std::string longName(300, 'n');
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
    std::vector<float> lightXs;  // translation x of each entry; NAN: the identity matrix
    const char* log;             // a line the load must log, or null
  };
  const float kIdentity = NAN;
  // A root other than 0 yields nothing. A light without a matrix gets the identity, and so does
  // one whose matrix has only 60 bytes. A matrix without a record is logged and skipped, and the
  // next light still loads. A short record drops its light. Names stop at 255 characters, and a
  // name whose length runs past its chunk is left empty. Unknown chunks are logged and skipped. A
  // size that crosses the root's end stops the root, and a root or header past the end of the file
  // yields an empty model.
  const Case cases[] = {
      {"good", Chunk(0, NameChunk("Lamp") + LightChunk(5) + LightChunk(6)), "Lamp", {5, 6}, nullptr},
      {"root not 0", Chunk(5, NameChunk("Lamp") + LightChunk(5)), "", {}, nullptr},
      {"empty root", Header(0, 0), "", {}, nullptr},
      {"no chunk 3", Chunk(0, NameChunk("a") + Chunk(2, Chunk(5411, Record(1, 9, 0, 0)))), "a", {kIdentity}, nullptr},
      {"no 5411", Chunk(0, NameChunk("a") + Chunk(2, Chunk(3, Matrix(1, 0, 0))) + LightChunk(4)), "a", {4},
       "[CLightingModel::LoadChunk] unexpected or cannot load sub_chk = 3\r\n"},
      {"short record", Chunk(0, Chunk(2, Chunk(5411, Record(1, 9, 0, 0).substr(0, 30)) + Chunk(3, Matrix(1, 0, 0)))),
       "", {}, "[CLightingModel::LoadChunk] unexpected or cannot load sub_chk = 5411\r\n"},
      {"matrix of 60 bytes",
       Chunk(0, Chunk(2, Chunk(5411, Record(1, 9, 0, 0)) + Chunk(3, Matrix(1, 0, 0).substr(0, 60))) + LightChunk(3)),
       "", {kIdentity, 3}, nullptr},
      {"name of 300", Chunk(0, NameChunk(longName) + LightChunk(2)), longName.substr(0, 255), {2}, nullptr},
      {"name longer than its chunk", Chunk(0, Chunk(1, Le<uint16_t>(50) + "abc") + LightChunk(2)), "", {2}, nullptr},
      {"unknown chunk", Chunk(0, Chunk(9, "xyz") + LightChunk(1)), "", {1},
       "[CLightingModel::LoadModel] unknown chunk = 9\r\n"},
      // The light after the root is outside it; the crossing chunk stops the root.
      {"sub-chunk of 10000", Chunk(0, NameChunk("a") + Header(2, 10000) + LightChunk(1)) + LightChunk(8), "a", {},
       nullptr},
      {"root past the end", Header(0, 1000) + NameChunk("a") + LightChunk(1), "", {}, nullptr},
      {"truncated header", std::string("\0\0\x10", 3), "", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("m.lmf", c.bytes);
    testkit::ClearDebugOutput();
    CLightingModel model;
    SLightingModel* record = model.LoadModel("m.lmf");
    // A damaged file still gives a record, carrying the path it was loaded from.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->path, "m.lmf");
    EXPECT_EQ(record->name, c.name);
    ASSERT_EQ(record->lights.size(), c.lightXs.size());
    for (size_t i = 0; i < c.lightXs.size(); ++i) {
      ASSERT_NE(record->lights[i].light, nullptr);
      const Matrix4& m = record->lights[i].matrix;
      if (std::isnan(c.lightXs[i])) {
        Matrix4 identity;
        identity.SetIdentity();
        // An exact comparison: the default matrix must be the identity bit for bit.
        EXPECT_EQ(std::memcmp(&m, &identity, sizeof m), 0) << i;
      } else {
        // m[3][0] is the translation's x, the first float after the twelve rotation values.
        EXPECT_EQ(m.m[3][0], c.lightXs[i]) << i;
      }
    }
    if (c.log) {
      EXPECT_NE(testkit::DebugOutput().find(c.log), std::string::npos) << testkit::DebugOutput();
    }
  }
  CLightingModel model;
  EXPECT_EQ(model.LoadModel("missing.lmf"), nullptr);
  EXPECT_EQ(model.LoadModel(nullptr), nullptr);
  // Neither the missing file nor the null path leaves a cached model.
  EXPECT_EQ(model.CachedCount(), 0u);
}

TEST_F(LightingModelTest, OneInstanceReadsAPathOnce) {
  SceneObject* a = Model("a");
  SceneObject* b = Model("b");
  Write("m.lmf", Chunk(0, NameChunk("Lamp") + LightChunk(5)));
  CLightingModel model;
  model.Load("m.lmf", a);
  // New contents for the same path; the second Load reuses the cached model, so b gets the single
  // light from the first read.
  Write("m.lmf", Chunk(0, NameChunk("Lamp") + LightChunk(6) + LightChunk(7)));  // not read again
  model.Load("m.lmf", b);
  EXPECT_EQ(model.CachedCount(), 1u);
  ASSERT_EQ(Lights(b).size(), 1u);
  EXPECT_EQ(Lights(b)[0]->transform[12], 5.0f);

  // A root that is not chunk 0 is cached too, and applies nothing.
  Write("bad.lmf", Chunk(5, LightChunk(1)));
  // The bad file is cached as well, but a keeps only the one light from its first load.
  model.Load("bad.lmf", a);
  EXPECT_EQ(model.CachedCount(), 2u);
  EXPECT_EQ(Lights(a).size(), 1u);

  testkit::ClearDebugOutput();
  model.Load("none.lmf", a);
  EXPECT_NE(testkit::DebugOutput().find("[CLightingModel::Load] cannot load model none.lmf\r\n"), std::string::npos);
}

TEST_F(LightingModelTest, ApplyingCreatesAttachedCopiesThroughControl) {
  SceneObject* target = Model("target");
  SceneObject* other = Model("other");
  // Scale, rotation and translation, as a light saved under a turned object.
  Matrix4 placed;
  placed.Compose({1, 2, 3}, {10, 20, 30}, {1, 1, 1});
  std::string matrix;
  // Written row by row, as 16 floats in the order that Matrix4 stores them.
  for (const auto& row : placed.m)
    for (float v : row) matrix += Le(v);
  Write("m.lmf", Chunk(0, NameChunk("Lamp") + Chunk(2, Chunk(5411, Record(2, 250, 40, 20)) + Chunk(3, matrix)) +
                              LightChunk(9)));
  // Another object is selected first, so restoring the selection can be checked.
  host->UserSelect({other});
  // Cleared, so that the operation counts below cover only the load.
  host->ClearRecords();
  CLightingModel model;
  model.Load("m.lmf", target);

  const std::vector<SceneObject*> lights = Lights(target);
  ASSERT_EQ(lights.size(), 2u);
  // The first light's transform matches the saved matrix element for element.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(lights[0]->transform[i], (&placed.m[0][0])[i], 1e-4) << i;
  EXPECT_EQ(lights[1]->transform[12], 9.0f);
  for (SceneObject* light : lights) {
    EXPECT_EQ(light->editorFlags & Raylet::LIGHTING_MODEL_FLAG, Raylet::LIGHTING_MODEL_FLAG);
    CLightEdObject* record = plugin().EditorLights().FindByObject(light);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, Raylet::LIGHT_SPOT);
    EXPECT_EQ(record->fallOff, 40.0f);
    EXPECT_EQ(record->hotSpot, 20.0f);
    EXPECT_EQ(record->colour[1], 0.5f);
    EXPECT_EQ(record->isNegative, 1);
  }
  // Only the first light was saved with a range of 250; the helper's lights use 100.
  EXPECT_EQ(plugin().EditorLights().FindByObject(lights[0])->range, 250.0f);
  // The object alone was selected for the load, then the selection of that moment came back.
  const std::vector<std::string> ops = host->Ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::SelectObjectList"), 1);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::RestoreSelection"), 1);
  // One plugin request for each of the two lights.
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::SendPluginRequest"), 2);
}

// Many lights: the scene is collected once, however many lights are made,
// and each light gets its record.
TEST_F(LightingModelTest, ManyLightsCollectTheSceneOnce) {
  SceneObject* target = Model("target");
  const int kLights = 2000;
  std::string lights;
  // Light i is placed at x = i, so each made light can be matched to its chunk.
  for (int i = 0; i < kLights; ++i) lights += LightChunk(float(i));
  Write("m.lmf", Chunk(0, NameChunk("Many") + lights));
  host->ClearRecords();
  CLightingModel model;
  model.Load("m.lmf", target);
  const std::vector<std::string> ops = host->Ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::SendPluginRequest"), kLights);
  // However many lights are made, the scene is collected once.
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::GetAllObjects"), 1);
  const std::vector<SceneObject*> made = Lights(target);
  ASSERT_EQ(made.size(), size_t(kLights));
  EXPECT_EQ(plugin().EditorLights().GetCount(), kLights);
  // Checks every 97th light rather than all 2000.
  for (int i = 0; i < kLights; i += 97) {
    CLightEdObject* record = plugin().EditorLights().FindByObject(made[i]);
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(record->fallOff, 40.0f);
    EXPECT_EQ(made[i]->transform[12], float(i));
  }
  // Outside a model, an added object is collected at once.
  host->ClearRecords();
  // The same event, fired with no load running, collects the scene at once.
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_ADDED, nullptr);
  const std::vector<std::string> after = host->Ops();
  EXPECT_EQ(std::count(after.begin(), after.end(), "IEditorApp::GetAllObjects"), 1);
}

// A file of many unknown or misplaced chunks logs a few lines of each kind
// and then how many more there were.
TEST_F(LightingModelTest, RepeatedLinesOfOneFileAreCounted) {
  std::string unknown;
  // 1000 empty chunks with an unknown id inside the root.
  for (int i = 0; i < 1000; ++i) unknown += Chunk(9, "");
  std::string misplaced;
  for (int i = 0; i < 20; ++i) misplaced += Chunk(3, Matrix(1, 0, 0));  // each pair lacks its light
  Write("m.lmf", Chunk(0, unknown + Chunk(2, misplaced) + LightChunk(4)));
  testkit::ClearDebugOutput();
  CLightingModel model;
  SLightingModel* record = model.LoadModel("m.lmf");
  ASSERT_NE(record, nullptr);
  // Only the final light chunk yields a light.
  EXPECT_EQ(record->lights.size(), 1u);
  const std::string log = testkit::DebugOutput();
  const auto count = [&log](const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("[CLightingModel::LoadModel] unknown chunk = 9\r\n"), 4u);
  // 1000 - 4 = 996 unknown chunks are counted rather than logged.
  EXPECT_EQ(count("[CLightingModel::LoadModel] 996 more unknown chunks in m.lmf\r\n"), 1u);
  EXPECT_EQ(count("[CLightingModel::LoadChunk] unexpected or cannot load sub_chk = 3\r\n"), 4u);
  // The 20 misplaced matrices give 10 reports: 4 full lines and a count of 6.
  EXPECT_EQ(count("[CLightingModel::LoadChunk] 6 more unexpected or unreadable sub_chk in m.lmf\r\n"), 1u);
  // Counting keeps the whole log short despite the 1020 bad chunks.
  EXPECT_LT(log.size(), 1000u);
}

TEST_F(LightingModelTest, FailedCreationsAndMissingControl) {
  SceneObject* target = Model("target");
  Write("m.lmf", Chunk(0, LightChunk(1) + LightChunk(2)));
  testkit::ClearDebugOutput();
  // The first Control creation returns null.
  host->failControlCreates = 1;
  CLightingModel model;
  model.Load("m.lmf", target);
  // One failed creation does not stop the next light, so the light at x = 2 is made.
  ASSERT_EQ(Lights(target).size(), 1u);  // the first answered null; the second is made
  EXPECT_EQ(Lights(target)[0]->transform[12], 2.0f);
  EXPECT_NE(testkit::DebugOutput().find("[CLightingModel::ApplyModelToObject] CLightEdObject not created\r\n"),
            std::string::npos);

  // Without Control, loading the cached model attaches no further lights.
  host->controlLoaded = false;
  model.Load("m.lmf", target);
  EXPECT_EQ(Lights(target).size(), 1u);
}

TEST_F(LightingModelTest, SavingNeedsLightsAndAFile) {
  SceneObject* bare = Model("bare");
  // The child has the light class name but no editor light record, which makes Save fail.
  Add("fake", "LightEditorObject", editorhost::KIND_LIGHT, bare);  // never announced: no editor light
  testkit::ClearDebugOutput();
  CLightingModel model;
  EXPECT_FALSE(model.Save("bare_0.lmf", "x", bare));
  // No file is left behind after the failure.
  EXPECT_FALSE(testkit::PathExists(Path("bare_0.lmf")));
  EXPECT_NE(testkit::DebugOutput().find("[CLightingModel::Save] found light object not in container\r\n"),
            std::string::npos);

  SceneObject* lit = Model("lit");
  AddLight(lit, Raylet::LIGHT_OMNI);
  // A null path, a null name and a folder that does not exist each make Save fail.
  EXPECT_FALSE(model.Save(nullptr, "x", lit));
  EXPECT_FALSE(model.Save("lit.lmf", nullptr, lit));
  EXPECT_FALSE(model.Save("missing/folder/lit.lmf", "x", lit));
  EXPECT_NE(testkit::DebugOutput().find("[CLightingModel::Save] failed to open file missing/folder/lit.lmf : "),
            std::string::npos);
  // A failed final sync keeps the old file.
  testkit::WriteFile(Path("lit.lmf"), "old");
  // The final commit fails, so the new bytes never replace the old file.
  headless::FailCommits(true);
  EXPECT_FALSE(model.Save("lit.lmf", "x", lit));
  headless::FailCommits(false);
  EXPECT_EQ(testkit::ReadFile(Path("lit.lmf")), "old");
  EXPECT_NE(testkit::DebugOutput().find("[CLightingModel::Save] failed to write file lit.lmf : Error writing file"),
            std::string::npos);
}

TEST_F(LightingModelTest, ModelsForObjectsUseTheirOwnFirstFile) {
  ASSERT_EQ(_mkdir("models"), 0);
  SceneObject* box = Model("box", "models/box.3da");
  SceneObject* cone = Model("cone", "models/cone.3da");
  SceneObject* group = Add("group", "Group", editorhost::KIND_GROUP);
  Write("models/box_0.lmf", Chunk(0, LightChunk(1)));
  Write("models/cone_0.lmf", Chunk(0, LightChunk(2) + LightChunk(3)));
  CPooledList list;
  for (SceneObject* object : {box, cone, group}) list.AddTail(object);
  // Each model object loads the _0 file that sits beside its own model file; the path given here
  // is not used for them.
  plugin().LoadLightingModelsForObjects(&list, "ignored.lmf", true);
  EXPECT_EQ(Lights(box).size(), 1u);
  EXPECT_EQ(Lights(cone).size(), 2u);
  // A group is not a model object, so it gets no lights.
  EXPECT_EQ(Lights(group).size(), 0u);  // not a model object

  // The flag on saved lights, only when the file was written.
  plugin().SaveLightingModel(cone, "models/cone_1.lmf", "again");
  for (SceneObject* light : Lights(cone)) EXPECT_TRUE(light->editorFlags & Raylet::LIGHTING_MODEL_FLAG);
  SceneObject* fresh = Model("fresh", "models/box.3da");
  CLightEdObject* light = AddLight(fresh, Raylet::LIGHT_OMNI);
  // The folder does not exist, so nothing is written and the new light keeps no flag.
  plugin().SaveLightingModel(fresh, "missing/x.lmf", "lost");
  EXPECT_FALSE(static_cast<SceneObject*>(light->object)->editorFlags & Raylet::LIGHTING_MODEL_FLAG);
}

}  // namespace
