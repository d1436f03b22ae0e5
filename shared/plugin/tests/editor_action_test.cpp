/*
 * Tests CEditorAction through two small subclasses: SpecAction, a job-list action that keeps extra
 * members in an ActionSpecData block, and NamelessAction, whose name is null. The fixture writes
 * an action's spec to a file in the test's data directory and reads the text back, and it parses
 * spec text wrapped in a Job block into a keyword tree. With these, the tests check defaults,
 * flags, member ownership and lookup, copying, the exact written text and a write-then-read round
 * trip.
 */
#include "shared/plugin/editor_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit/testkit.h"
#include "shared/file/file.h"
#include "shared/parser/parser.h"

namespace {

// An action with data of its own in an "ActionSpecData" block.
class SpecAction : public CEditorActionJobList {
 public:
  SpecAction() = default;
  // The base copy constructor copies the flags and members; data_ is copied here, because the base
  // does not know about it.
  SpecAction(const SpecAction& other) : CEditorActionJobList(other) {
    Members_AppendCopies(other.data_, data_);
  }
  ~SpecAction() override { Members_Delete(data_); }

  IEditorAction* Clone() const override { return new SpecAction(*this); }
  const char* GetName() const override { return "Spec action"; }
  int Process(void*, void*) override { return 0; }
  // Members first, then the ActionSpecData block, which is the order the golden text expects.
  void WriteSpec(fs::file& file) const override {
    CEditorAction::WriteSpec(file);
    WriteSpecData(file, data_);
  }
  // Both calls return at once on null, so a null node leaves both lists as they were.
  void ReadSpec(const CTCPARSE_KEYWORD* node) override {
    CEditorAction::ReadSpec(node);
    ReadSpecData(node, data_);
  }

  std::list<CMember*>& data() { return data_; }

 private:
  std::list<CMember*> data_;
};

class NamelessAction : public CEditorAction {
 public:
  IEditorAction* Clone() const override { return new NamelessAction(*this); }
  // A null name, which GetDescription turns into an empty string.
  const char* GetName() const override { return nullptr; }
  int Process(void*, void*) override { return 0; }
};

// Trees from the parser are freed with delete on the root.
struct TreeDeleter {
  void operator()(CTCPARSE_KEYWORD* root) const { delete root; }
};
using Tree = std::unique_ptr<CTCPARSE_KEYWORD, TreeDeleter>;

CMember* IntMember(const char* name, int value) {
  return new CMember(name, MEMBER_INT, &value, "Properties", 0);
}

class EditorActionTest : public testkit::DataDirTest {
 protected:
  // The file object's scope ends before ReadFile reads the path.
  std::string Written(const IEditorAction& action) {
    std::string path = Path("spec.txt");
    {
      fs::file file;
      file.Open(path.c_str(), 1);
      action.WriteSpec(file);
    }
    return testkit::ReadFile(path);
  }

  // The job-list form: the action's spec inside a block of its own.
  Tree ParseJob(const std::string& spec) {
    std::string path = Path("job.txt");
    testkit::WriteFile(path, "Job()\n{\n" + spec + "}\n");
    // The keyword declarations come first, followed by a declaration line for the wrapping Job
    // block.
    std::string declarations = std::string(kJobListDeclarations) + "!Job()\n";
    return Tree(Parser_GetTreeFromTextFileDef(path.c_str(), declarations.c_str()));
  }
};

TEST_F(EditorActionTest, NewActionsAndFlags) {
  NamelessAction plain;
  EXPECT_EQ(plain.GetID(), -1);
  EXPECT_EQ(plain.TestFlags(~0), 0);
  EXPECT_TRUE(plain.GetMembers().empty());
  EXPECT_EQ(plain.GetDescription(), "");

  SpecAction job;
  EXPECT_EQ(job.TestFlags(EDITOR_ACTION_JOBLIST), 4);
  EXPECT_EQ(job.GetDescription(), "Spec action");
  EXPECT_EQ(job.SetFlags(0x20, true), 0x20);
  // 0x24 is the job-list bit 0x4 set by the constructor plus the 0x20 just set.
  EXPECT_EQ(job.TestFlags(~0), 0x24);

  EXPECT_EQ(plain.SetFlags(4, true), 4);
  EXPECT_EQ(plain.TestFlags(4), 4);
  // Clearing returns flags & 4 after the change, which is 0.
  EXPECT_EQ(plain.SetFlags(4, false), 0);
  EXPECT_EQ(plain.TestFlags(4), 0);

  plain.SetID(12);
  EXPECT_EQ(plain.GetID(), 12);
}

TEST_F(EditorActionTest, MembersAreOwnedAndFoundByExactName) {
  SpecAction action;
  action.AddMember(IntMember("Size", 1));
  // AddMember ignores null, so two members remain.
  action.AddMember(nullptr);
  action.AddMember(IntMember("Size", 2));
  ASSERT_EQ(action.GetMembers().size(), 2u);
  EXPECT_EQ(action.FindMember("Size")->GetValue().GetInt(), 1);  // the first of that name
  // Lookup is by exact name, so a different case finds nothing.
  EXPECT_EQ(action.FindMember("size"), nullptr);
  EXPECT_EQ(action.FindMember(nullptr), nullptr);
  const IPropertyObject& object = action;
  EXPECT_NE(object.FindMember("Size"), nullptr);
}

TEST_F(EditorActionTest, CopiesAreIndependentAndStartWithoutId) {
  SpecAction source;
  source.SetID(9);
  source.SetFlags(0x20, true);
  source.AddMember(IntMember("A", 1));
  source.AddMember(IntMember("B", 2));
  source.data().push_back(IntMember("D", 3));
  std::unique_ptr<IEditorAction> copy(source.Clone());
  // Clone uses the copy constructor, which leaves the id at -1 rather than 9.
  EXPECT_EQ(copy->GetID(), -1);
  EXPECT_EQ(copy->TestFlags(~0), 0x24);
  ASSERT_EQ(copy->GetMembers().size(), 2u);
  EXPECT_EQ(copy->GetMembers().front()->GetName(), "A");
  EXPECT_EQ(copy->GetMembers().back()->GetName(), "B");
  // The pointers differ because the copy owns its own members; changing one of them leaves the
  // source's value at 1.
  EXPECT_NE(copy->GetMembers().front(), source.GetMembers().front());
  copy->FindMember("A")->GetValue().SetValue(100, 0, 0);
  EXPECT_EQ(source.FindMember("A")->GetValue().GetInt(), 1);
  // The data list was copied by SpecAction's own copy constructor.
  EXPECT_EQ(static_cast<SpecAction*>(copy.get())->data().size(), 1u);
}

TEST_F(EditorActionTest, WriteSpecGoldenText) {
  SpecAction action;
  action.AddMember(IntMember("Size", 7));
  EXPECT_EQ(Written(action),
            "  member()\n  {\n    member_name( \"Size\" )\n    member_value()\n    {\n"
            "      int_member_value( 7 )\n    }\n  }\n");

  action.data().push_back(IntMember("Seed", 3));
  // Members inside ActionSpecData start at indentation 4, and their inner lines use 8 spaces.
  const std::string b4(4, ' '), b8(8, ' ');
  EXPECT_EQ(Written(action),
            "  member()\n  {\n    member_name( \"Size\" )\n    member_value()\n    {\n"
            "      int_member_value( 7 )\n    }\n  }\n"
            "  ActionSpecData()\n  {\n" +
                b4 + "member()\n" + b4 + "{\n" + b8 + "member_name( \"Seed\" )\n" + b8 + "member_value()\n" +
                b8 + "{\n" + b8 + "int_member_value( 3 )\n" + b8 + "}\n" + b4 + "}\n" + "  }\n");
}

TEST_F(EditorActionTest, WriteThenReadRestoresMembersAndSpecData) {
  SpecAction source;
  source.AddMember(IntMember("Size", 7));
  float time = 2.0f;
  source.AddMember(new CMember("Tool work time [s]", MEMBER_FLOAT, &time, "Properties", 0));
  const char* name = "Add trees";
  source.AddMember(new CMember("Tool name", MEMBER_STRING, &name, "Properties", 0));
  source.data().push_back(IntMember("Seed", 3));
  bool on = true;
  source.data().push_back(new CMember("Random", MEMBER_BOOL, &on, nullptr, 0));

  Tree tree = ParseJob(Written(source));
  ASSERT_NE(tree, nullptr);
  SpecAction loaded;
  // These old entries must be gone after ReadSpec, which replaces both lists rather than appending
  // to them.
  loaded.AddMember(IntMember("Old", 1));
  loaded.data().push_back(IntMember("Old data", 1));
  loaded.ReadSpec(tree.get());

  ASSERT_EQ(loaded.GetMembers().size(), 3u);
  EXPECT_EQ(loaded.FindMember("Size")->GetValue().GetInt(), 7);
  EXPECT_EQ(loaded.FindMember("Tool work time [s]")->GetValue().GetFloat(), 2.0f);
  EXPECT_STREQ(loaded.FindMember("Tool name")->GetValue().GetString(), "Add trees");
  EXPECT_EQ(loaded.FindMember("Old"), nullptr);
  ASSERT_EQ(loaded.data().size(), 2u);
  EXPECT_EQ(loaded.data().front()->GetName(), "Seed");
  EXPECT_EQ(loaded.data().front()->GetValue().GetInt(), 3);
  EXPECT_EQ(loaded.data().back()->GetType(), MEMBER_BOOL);
  EXPECT_TRUE(loaded.data().back()->GetValue().GetBool());

  // Writing the loaded action again gives the same text as writing the source.
  EXPECT_EQ(Written(loaded), Written(source));
}

TEST_F(EditorActionTest, ReadSpecEdgeCases) {
  SpecAction action;
  action.AddMember(IntMember("Kept", 1));
  action.ReadSpec(nullptr);  // nothing happens
  EXPECT_EQ(action.GetMembers().size(), 1u);

  Tree empty = ParseJob("");
  ASSERT_NE(empty, nullptr);
  // A Job block with no Member children still clears the list.
  action.ReadSpec(empty.get());
  EXPECT_TRUE(action.GetMembers().empty());

  // A member that fails to load is kept with what it read.
  Tree broken = ParseJob("  MEMBER()\n  {\n    member_name( \"Half\" )\n    member_value()\n  }\n");
  ASSERT_NE(broken, nullptr);
  action.ReadSpec(broken.get());
  ASSERT_EQ(action.GetMembers().size(), 1u);
  EXPECT_EQ(action.GetMembers().front()->GetName(), "Half");
}

}  // namespace
