// The runner's script mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/image3da.h"
#include "engine/model/testing/test3da_writer.h"
#include "editorhost/script.h"
#include "editorhost/tests/fakes.h"
#include "testkit/testkit.h"
#include "platform/win32/input.h"
#include "platform/win32/module.h"
#include "platform/win32/program_folder.h"
#include "shared/file/file.h"

using editorhost::EditorHost;
using editorhost::LoadResult;

namespace {

// Takes testkit::DataDirTest unchanged; the tests write and read their files by relative name.
class ScriptTest : public testkit::DataDirTest {};

// status is what RunScriptMode returns, out and err are the text of its two streams, calls holds
// each recorded host call as op(args) on its own line, and failures is the count of host failures.
struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::string calls;
  size_t failures;
};

// Each run builds a new host with the full test plug-in, so two runs of one text share no state
// and their outputs can be compared.
Outcome RunText(const std::string& text) {
  EditorHost host;
  EXPECT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  std::istringstream in(text);
  std::ostringstream out, err;
  Outcome outcome;
  outcome.status = editorhost::RunScriptMode(host, in, out, err);
  outcome.out = out.str();
  outcome.err = err.str();
  for (const auto& call : host.calls) outcome.calls += call.op + "(" + call.args + ")\n";
  outcome.failures = host.failures.size();
  return outcome;
}

// The terrain line makes a grid of 4 by 4 cells at height 10, and the height line raises one point
// to 30; write-heights and the pick lines read that terrain back.
const char* kEveryVerb = R"(# every command once
data "data dir"
terrain 400 100 400 4 4 10
height 1 1 30
view 1 look 200 500 -300 200 0 200 60
view 2 rect 640 480
view 3 top 2
title "a.map - Vozura"
level-file a.map
environment maps/a.hmap
srand 7
clock auto 1
start
object Model 16385 10 0 10 box 9 -1 9 11 1 11 mesh rock.msh flags 8 name rock
object LightEditorObject 0x4002 20 5 20
select rock
move rock 12 0 12
move rock 12 1 12 0 30 0
event 10
command test_plugin_full 1
shortcut test_plugin_full 0 8 1
mouse down 0 5 6
mouse move 0 8 10
mouse up 0 8 10
key ctrl down
key 65 up
answer input "some text"
answer number 2.5
answer number cancel
answer msgbox 6
action "Full test count"
frame
advance 100
pick 0 150 50
pick 1 400 300
pick 0 900 50
write-heights heights.txt
save-level a.lvl
load-level a.lvl
new
key ctrl up
)";

TEST_F(ScriptTest, EveryCommandRunsAndTheOutputRepeats) {
  // Runs the script once and checks its pick output, the height file it writes and one recorded
  // action call.
  const Outcome first = RunText(kEveryVerb);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.failures, 0u);
  EXPECT_EQ(first.out, "pick 0 150 50 -> 150 15 50\npick 1 400 300 -> 200 10 190\npick 0 900 50 -> none\n");
  std::ifstream heights("heights.txt");
  std::string row;
  std::getline(heights, row);
  // Four cells give five points in a row; the second row shows the 30 set by the height line at
  // its second point.
  EXPECT_EQ(row, "10 10 10 10 10");
  std::getline(heights, row);
  EXPECT_EQ(row, "10 30 10 10 10");
  EXPECT_NE(first.calls.find("IEditorApp::RunEditorAction(Full test count)"), std::string::npos);
  // A second run gets the same output and the same calls; the script fixes its seed with srand 7
  // and its clock with clock auto 1.
  const Outcome second = RunText(kEveryVerb);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.calls, first.calls);
}

TEST_F(ScriptTest, BadLinesStopTheRunNamingTheLine) {
  // A job file whose float does not parse (line 8 of the file).
  testkit::WriteFile("bad.job",
                     "Job()\n{\n  member()\n  {\n    member_name( \"x\" )\n    member_value()\n    {\n"
                     "      float_member_value( 1e38 )\n    }\n  }\n}\n");
  // This file holds an ActionSpecData() block but no Job() block.
  testkit::WriteFile("other.job", "ActionSpecData()\n{\n}\n");
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"new\n\n# comment\nframe\nadvance 1\nframe\nflap 3\n", "line 7: unknown command: flap 3"},
      {"terrain 1 2 3\n", "line 1: bad arguments"},
      {"view 9 top\n", "line 1: bad arguments"},
      {"select nobody\n", "line 1: no object named nobody"},
      {"data \"open\n", "line 1: unclosed quote"},
      {"height 0 0 1\n", "line 1: bad arguments"},  // no terrain yet
      {"command no_such_plugin 1\n", "line 1: bad arguments"},
      {"trees 0 4\n", "line 1: bad arguments"},
      {"tree 256 1 0 1\n", "line 1: bad arguments"},
      {"treetype a.3da 1 2\n", "line 1: bad arguments"},
      {"dump everything\n", "line 1: bad arguments"},
      {"sun 1 2\n", "line 1: bad arguments"},
      {"sun 1 two 3\n", "line 1: bad arguments"},
      {"raylet maybe\n", "line 1: bad arguments"},
      {"raylet on x\n", "line 1: bad arguments"},
      {"job \"No such action\" job.txt\n", "line 1: no such action"},
      {"new\njob \"Full test count\" bad.job\n",
       "line 2: invalid termination of float: in file 'bad.job' in line 8: job Full test count bad.job"},
      {"job \"Full test count\" missing.job\n", "line 1: cannot read missing.job"},
      {"job \"Full test count\" other.job\n", "line 1: no Job() block in the file"},
      {"modal press 1\n", "line 1: bad arguments"},
      {"modal text 311\n", "line 1: bad arguments"},
      {"modal choose 312 -1\n", "line 1: bad arguments"},
      {"mouse down 0 1 1 meta\n", "line 1: bad arguments"},
      {"object Model 0x4001 0 0 0 entity Rock_0\n", "line 1: entity without a model"},
      {"object Model 0x4001 0 0 0 dir 0 1\n", "line 1: bad arguments"},
      {"attach nobody Level\n", "line 1: no object named nobody"},
      {"attach Level\n", "line 1: bad arguments"},
      {"tabs now\n", "line 1: bad arguments"},
      {"commit all\n", "line 1: bad arguments"},
      {"answer colour 256 0 0\n", "line 1: bad arguments"},
      {"answer colour red\n", "line 1: bad arguments"},
      {"modal post\n", "line 1: bad arguments"},
      {"move nobody 1 2 3\n", "line 1: no object named nobody"},
      {"move Level 1 2\n", "line 1: bad arguments"},
      {"move Level 1 2 3 90\n", "line 1: bad arguments"},
      {"move Level 1 2 3 0 x 0\n", "line 1: bad arguments"},
  };
  // Each case runs in its own host; rfind at position 0 tests that err starts with the expected
  // text, so more may follow it.
  for (const auto& c : cases) {
    const Outcome outcome = RunText(c.text);
    EXPECT_EQ(outcome.status, 2) << c.text;
    EXPECT_EQ(outcome.err.rfind(c.expected, 0), 0u) << outcome.err;
  }
}

// One folder rule: the program folder is the current folder when the host
// starts, what GetModuleFileNameA answers the program in and where the file
// system resolves relative names; the editor data folder stands behind it.
TEST_F(ScriptTest, ProgramAndEditorDataFoldersResolveRelativeNames) {
  // Before any host exists, ProgramFolder answers empty.
  ASSERT_EQ(headless::ProgramFolder(), "");
  char real[4096];
  // The real module path is kept so the check after the host's end can compare against it.
  const DWORD length = GetModuleFileNameA(nullptr, real, sizeof real);
  ASSERT_GT(length, 0u);
  const std::string name = std::string(real).substr(std::string(real).find_last_of('/') + 1);
  std::filesystem::create_directories("prog/sub");
  std::filesystem::create_directories("ed");
  testkit::WriteFile("prog/a.txt", "program");
  testkit::WriteFile("ed/a.txt", "editor data");
  testkit::WriteFile("ed/b.txt", "editor data only");
  // read answers "(missing)" when the file system cannot find the name.
  auto read = [](const char* path) {
    std::vector<uint8_t> bytes;
    return fs::read(path, &bytes) ? std::string(bytes.begin(), bytes.end()) : std::string("(missing)");
  };
  {
    EditorHost host;
    // A new host starts with the test's folder as its program folder and the shipped editor data
    // behind it.
    EXPECT_EQ(host.ProgramFolder(), dir());
    EXPECT_EQ(host.editorDataPath, editorhost::ShippedEditorData());
    for (const char* file : {"DefaultKeysParams.fkd", "round.png", "data/brushes/round.png", "data/brushes/white.png"})
      EXPECT_TRUE(testkit::PathExists(host.editorDataPath + file)) << file;
    ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
    // prog/sub/.. settles on prog, and ../ed is taken relative to that program folder.
    std::istringstream script("program prog/sub/..\neditor-data ../ed\n");
    std::ostringstream out, err;
    ASSERT_EQ(editorhost::RunScriptMode(host, script, out, err), 0) << err.str();
    EXPECT_EQ(host.ProgramFolder(), Path("prog"));
    EXPECT_EQ(std::filesystem::current_path().string(), Path("prog"));
    char module[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, module, sizeof module), 0u);
    // The module path moves into the program folder but keeps the program's own file name.
    EXPECT_EQ(std::string(module), Path("prog/" + name));
    EXPECT_STREQ(host.GetEditorDataPath("x.fkd"), "../ed/x.fkd");  // relative: to the program folder
    EXPECT_EQ(read("a.txt"), "program");
    // b.txt exists only in ed, so it is found through the editor data folder behind the program
    // folder; a.txt exists in both and comes from prog.
    EXPECT_EQ(read("b.txt"), "editor data only");
    EXPECT_EQ(read("sub/../a.txt"), "program");
  }
  // The host's end gives the program its own folder back.
  char after[4096];
  // Both the length and the text of the module path come back once the host is gone.
  EXPECT_EQ(GetModuleFileNameA(nullptr, after, sizeof after), length);
  EXPECT_STREQ(after, real);

  // A folder that does not exist stops the run with status 2.
  const Outcome missing = RunText("program nowhere\n");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("line 1: no folder nowhere: program nowhere", 0), 0u) << missing.err;
}

// The mode texts the full test plug-in set, in order.
std::vector<std::string> ModeTexts(const Outcome& outcome) {
  // Keeps the text between the call's opening bracket and its closing one; for example
  // "IEditorApp::SetModeText(ask 2 -1 )" gives "ask 2 -1 ".
  std::vector<std::string> texts;
  const std::string op = "IEditorApp::SetModeText(";
  std::istringstream calls(outcome.calls);
  for (std::string line; std::getline(calls, line);)
    if (line.rfind(op, 0) == 0) texts.push_back(line.substr(op.size(), line.size() - op.size() - 1));
  return texts;
}

// "modal" lines in a row are the next modal dialog's steps; a dialog without
// any is cancelled. Mouse lines hold the modifier keys they name.
TEST_F(ScriptTest, ModalStepsAndMouseModifiers) {
  // The modifier keys are cleared first so that no key left down elsewhere shows in the mouse
  // texts.
  for (int key : {VK_CONTROL, VK_SHIFT, VK_MENU}) headless::SetKeyDown(key, false);
  const Outcome outcome = RunText(R"(start
command test_plugin_full 3
modal text 311 "typed words"
modal choose 312 2
modal click 1
command test_plugin_full 3
modal choose 312 1
modal cancel
command test_plugin_full 3
modal text 311 posted
modal post 1
command test_plugin_full 3
mouse down 0 5 5 ctrl alt
key shift down
mouse down 0 5 5 shift
mouse up 0 5 5
mouse down 0 5 5
key shift up
)");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.failures, 0u);
  // The first four texts come from the four runs of command 3, the last three from the mouse
  // lines; the last mouse down names no modifier, but the key line still holds shift down.
  EXPECT_EQ(ModeTexts(outcome), (std::vector<std::string>{"ask 2 -1 ", "ask 1 2 typed words", "ask 2 -1 ",
                                                          "ask 1 -1 posted", "mouse 9 1 0 1", "mouse 5 0 1 0",
                                                          "mouse 1 0 1 0"}));

  const struct {
    const char* text;
    const char* failure;
  } faults[] = {
      {"start\nmodal click 999\ncommand test_plugin_full 3\n", "modal click in dialog 310: no control 999"},
      {"start\nmodal choose 312 7\nmodal ok\ncommand test_plugin_full 3\n", "modal choose in dialog 310: no item 7"},
      {"start\nmodal ok\n", "modal: the steps of 1 dialog(s) found no modal dialog"},
      {"start\nmodal post 999\ncommand test_plugin_full 3\n", "modal post in dialog 310: no control 999"},
  };
  // Each fault runs in its own host; it runs RunScriptMode itself so it can read the failure
  // texts.
  for (const auto& fault : faults) {
    EditorHost host;
    ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
    std::istringstream in(fault.text);
    std::ostringstream out, err;
    // A modal step that fails does not stop the run: the status stays 0 and the step becomes one
    // host failure.
    EXPECT_EQ(editorhost::RunScriptMode(host, in, out, err), 0) << err.str();
    ASSERT_EQ(host.failures.size(), 1u) << fault.text;
    EXPECT_EQ(host.failures[0], fault.failure);
  }
}

TEST_F(ScriptTest, VegetationVerbsBuildAndDumpTheManagers) {
  const Outcome outcome = RunText(R"(terrain 1000 100 1000 10 10
trees 10 10
grass 4
start
treetype trees/Oak.3da -2 0 -2 2 12 2
treetype pine.3da
tree 0 100 0 200
tree 1 350.5 0 420.25
tree 0 0 0 0
object Model 16385 10 0 10 name "a rock"
dump trees
dump treetypes
dump grass
dump objects
)");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Positions are printed with three decimals, so 350.5 shows as 350.500; the dumped objects
  // include the Level with id 1 ahead of the object the script added.
  EXPECT_EQ(outcome.out,
            "tree 0 100.000 0.000 200.000 255\n"
            "tree 1 350.500 0.000 420.250 255\n"
            "treetype 0 \"trees/Oak.3da\" \"\" 0 0 1.000 1.000\n"
            "treetype 1 \"pine.3da\" \"\" 0 0 1.000 1.000\n"
            "object 1 Level \"Level\"\n"
            "object 2 Model \"a rock\"\n");
  EXPECT_EQ(outcome.failures, 0u);
}

// A box of 2 x 2 x 2 ("Box_0", triangle lists) and a flat 2 x 8 quad along
// z ("Wall_0", one strip) as a version-521 model file.
void WriteBoxModel(const std::string& path) {
  // Builds the model in memory with the version-521 writer and writes it in one go at the end.
  Test3DAWriter writer(k3DALightmapVersion);
  writer.AddMaterial("plain.mtl");
  Test3DAWriter::Node box;
  box.name = "Box_0";
  Test3DAWriter::SubMesh sides;
  // Bit axis of the corner number picks +1 or -1 on that axis; corner 5 (binary 101) becomes (1,
  // -1, 1).
  for (int corner = 0; corner < 8; ++corner)
    for (int axis = 0; axis < 3; ++axis) sides.positions.push_back((corner >> axis) & 1 ? 1.0f : -1.0f);
  sides.vertexCount = 8;
  // Twelve triangles, two for each face of the box.
  sides.list = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
  box.subMeshes.push_back(sides);
  writer.AddNode(box);
  Test3DAWriter::Node wall;
  wall.name = "Wall_0";
  Test3DAWriter::SubMesh strip;
  // Four points at y 0 span x -1..1 and z -4..4, the 2 x 8 quad named above.
  strip.positions = {-1, 0, -4, 1, 0, -4, -1, 0, 4, 1, 0, 4};
  strip.vertexCount = 4;
  strip.strip = {0, 1, 2, 3};
  wall.subMeshes.push_back(strip);
  writer.AddNode(wall);
  Test3DAWriter::WriteFile(writer.Build(), path);
}

// An object given a model shows the tracer that model's triangles, placed
// by the object's transform: a vertical segment through the box stops on
// its top, one beside it passes; turned by "dir", the wall lies along x.
// So does the level saved and loaded again.
TEST_F(ScriptTest, ObjectsWithAModelHandTheTracerItsTriangles) {
  WriteBoxModel("box.3da");
  // A file with the model extension that does not hold a model.
  testkit::WriteFile("junk.3da", "not a model");
  EditorHost host;
  host.MountFolders();
  std::ostringstream out;
  // The runner takes the script's lines one at a time, without RunScriptMode and without any
  // plug-in loaded.
  editorhost::ScriptRunner runner(host, out);
  std::istringstream text(R"(object Model 0x4001 10 20 30 name box flags 8 model box.3da entity Box_0
object Model 0x4001 50 5 50 name wall flags 8 dir 1 0 0 model box.3da entity Wall_0
object Model 0x4001 70 0 70 name ghost flags 8 model absent.3da entity Box_0
)");
  editorhost::Script script;
  std::string error;
  ASSERT_TRUE(editorhost::ParseScript(text, &script, &error));
  // Each line runs in turn, and the first one that fails stops the test with the runner's error.
  for (const editorhost::ScriptLine& line : script.afterStart) ASSERT_TRUE(runner.Run(line, &error)) << error;
  editorhost::Scene& scene = host.scene();
  const struct {
    Vector3 from, to;
    const char* hit;  // the object's name, or null for a miss
    float y;
  } cases[] = {
      {{10, 40, 30}, {10, 0, 30}, "box", 21},
      {{10.9f, 40, 29.1f}, {10.9f, 0, 29.1f}, "box", 21},
      {{10, 0, 30}, {10, 40, 30}, "box", 19},
      {{11.5f, 40, 30}, {11.5f, 0, 30}, nullptr, 0},
      {{53, 10, 50}, {53, -10, 50}, "wall", 5},    // along x after the turn
      {{50, 10, 53}, {50, -10, 53}, nullptr, 0},   // not along z
      {{70, 10, 70}, {70, -10, 70}, nullptr, 0},   // no model file: nothing to hit
  };
  auto trace = [&] {
    for (const auto& c : cases) {
      LightTraceRecord record{};
      const bool hit = scene.TraceSegmentObjects(c.from, c.to, &record);
      ASSERT_EQ(hit, c.hit != nullptr) << c.from.x << " " << c.from.z;
      if (!hit) continue;
      EXPECT_EQ(static_cast<editorhost::SceneObject*>(record.object)->name, c.hit);
      EXPECT_NEAR(record.position[1], c.y, 1e-4);
    }
  };
  trace();
  // The object keeps the model path it was given even though no such file exists.
  EXPECT_EQ(scene.Objects().back()->model.path, "absent.3da");
  // A level saved and loaded again shows the tracer the same.
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  ASSERT_TRUE(host.LoadLevel("level.bin"));
  // Only the three script objects come back; this host was never given a new level.
  ASSERT_EQ(scene.Objects().size(), 3u);
  trace();
  EXPECT_TRUE(host.failures.empty());

  // A model that does not decode, or lacks the node, stops the run.
  const struct {
    const char* text;
    const char* expected;
  } bad[] = {
      {"object Model 0x4001 0 0 0 model junk.3da entity Box_0\n",
       "line 1: model junk.3da: not a 3DA model this program reads"},
      {"object Model 0x4001 0 0 0 model box.3da entity Roof_0\n", "line 1: model box.3da: no mesh node Roof_0"},
  };
  // Each bad model line runs in its own host through RunText and ends with status 2.
  for (const auto& c : bad) {
    const Outcome outcome = RunText(c.text);
    EXPECT_EQ(outcome.status, 2) << c.text;
    EXPECT_EQ(outcome.err.rfind(c.expected, 0), 0u) << outcome.err;
  }
}

// Notes each event with the selection, the affected list and the place of
// the object "box" as the event finds them.
struct EventNotes : testfakes::Owner {
  // Added in process as a plug-in; it keeps a note only for the three event codes it checks and
  // ignores every other event.
  explicit EventNotes(EditorHost& host) : host(host) {}
  void OnEvent(int code, void*) override {
    if (code != PLUGIN_EVENT_SELECTION_CHANGED && code != PLUGIN_EVENT_OBJECTS_ADDED &&
        code != PLUGIN_EVENT_OBJECTS_MOVED)
      return;
    std::string note = std::to_string(code) + " selected";
    for (editorhost::SceneObject* object : host.scene().Selection()) note += " " + object->name;
    note += " affected";
    CPooledList* affected = host.scene().GetAffectedObjects();
    for (CPooledListCell* cell = affected ? affected->GetHead() : nullptr; cell; cell = cell->next)
      note += std::string(" ") + static_cast<IEngineObject*>(cell->value)->GetName();
    // transform[12..14] hold the object's place, and %g prints whole numbers without decimals, as
    // in "at 1 2 3".
    for (const auto& object : host.scene().Objects())
      if (object->name == "box") {
        char place[64];
        std::snprintf(place, sizeof place, " at %g %g %g", object->transform[12], object->transform[13],
                      object->transform[14]);
        note += place;
      }
    notes.push_back(note);
  }
  EditorHost& host;
  std::vector<std::string> notes;
};

// An object line after "start" announces its object as the editor does an
// object the user adds; "move" drags a named object as the user does: it
// becomes the selection, takes the place (and the angles, keeping its
// scale), its model's triangles follow, then the move's event.
TEST_F(ScriptTest, ObjectAndMoveLinesRaiseTheEditorsNotifications) {
  WriteBoxModel("box.3da");
  EditorHost host;
  host.MountFolders();
  EventNotes plugin(host);
  host.AddInProcess(&plugin, "notes", 0);
  std::ostringstream out;
  editorhost::ScriptRunner runner(host, out);
  auto run = [&](const char* text) {
    std::istringstream in(text);
    editorhost::Script script;
    std::string error;
    ASSERT_TRUE(editorhost::ParseScript(in, &script, &error));
    for (const editorhost::ScriptLine& line : script.afterStart) ASSERT_TRUE(runner.Run(line, &error)) << error;
  };
  // The runner's started flag is still false, so this object raises no event.
  run("object Model 0x4001 0 0 0 name early\n");  // before "start": the user added nothing
  EXPECT_TRUE(plugin.notes.empty());
  host.StartAll();
  host.NewLevel();
  // Events flow only after the plug-ins are started, a level exists and the runner is marked as
  // started.
  runner.started = true;
  run(R"(object Model 0x4001 1 2 3 name box flags 8 box 0 1 2 2 3 4 model box.3da entity Wall_0
object Model 0x4001 9 0 9 name rock
move box 10 20 30
move box 11 20 30 0 90 0
select box rock
move box 12 20 30
)");
  // Each object line gives one note with the new object as the affected list; a move gives a
  // selection note only when the selection must change, then its own note, and the second move,
  // with box already selected, gives one note only.
  EXPECT_EQ(plugin.notes, (std::vector<std::string>{
                              "3 selected affected box at 1 2 3",
                              "3 selected affected rock at 1 2 3",
                              "2 selected box affected rock at 1 2 3",
                              "14 selected box affected box at 10 20 30",
                              "14 selected box affected box at 11 20 30",
                              "2 selected box rock affected box at 11 20 30",
                              "2 selected box affected box at 11 20 30",
                              "14 selected box affected box at 12 20 30",
                          }));
  editorhost::SceneObject* box = host.scene().Objects()[1].get();
  ASSERT_EQ(box->name, "box");
  // Turned a quarter about y, scale kept: the wall (2 x 8 along z) lies
  // along x at its new place, where the tracer finds it; nothing is left
  // where it stood.
  Matrix4 placed = *reinterpret_cast<const Matrix4*>(box->transform);
  Vector3 position, angles, scale;
  placed.Decompose(&position, &angles, &scale);
  // The move's angles 0 90 0 turn it a quarter about y, and the scale stays 1.
  EXPECT_NEAR(angles.y, 90, 1e-3);
  EXPECT_NEAR(scale.x, 1, 1e-5);
  const struct {
    Vector3 from, to;
    bool hit;
  } cases[] = {
      {{15, 30, 30}, {15, 10, 30}, true},
      {{12, 30, 33}, {12, 10, 33}, false},
      {{1, 10, 3}, {1, -10, 3}, false},
  };
  for (const auto& c : cases) {
    LightTraceRecord record{};
    EXPECT_EQ(host.scene().TraceSegmentObjects(c.from, c.to, &record), c.hit) << c.from.x << " " << c.from.z;
    if (c.hit) {
      EXPECT_NEAR(record.position[1], 20, 1e-4);
    }
  }
  EXPECT_TRUE(host.failures.empty());
  // plugin is declared after host, so it is destroyed first; it is unloaded here while it still
  // exists.
  host.UnloadAll();
}

}  // namespace
