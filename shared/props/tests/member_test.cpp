/*
 * Checks CMember on its own: constructor defaults, how the category text is split, the value-state
 * bits and their display bits, enumeration names and indexes, type-name cutting, CopyFrom and
 * owned objects. Marker raises a shared counter when deleted, so a test can see exactly when a
 * member deletes what it owns. The recursion test uses RegistryScope so that a sub-object member
 * can build a "Light" definition from its text.
 */
#include "shared/props/member.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/props/tests/props_fixture.h"

namespace {

std::string Text(const CMemberValue& value) {
  std::string out;
  value.GetText(out);
  return out;
}

class Marker : public COwnedObject {
 public:
  explicit Marker(int* deleted) : deleted_(deleted) {}
  ~Marker() override { ++*deleted_; }

 private:
  int* deleted_;
};

TEST(MemberTest, ConstructorDefaults) {
  CMember plain;
  EXPECT_EQ(plain.GetName(), "<unnamed>");
  EXPECT_EQ(plain.GetCategory(), "<no category>");
  EXPECT_EQ(plain.GetType(), MEMBER_STRING);
  EXPECT_EQ(plain.GetDefault().GetType(), MEMBER_STRING);
  EXPECT_STREQ(plain.GetTypeName(), "");
  EXPECT_EQ(plain.GetStateFlags(), 0);
  EXPECT_EQ(plain.GetEnumKind(), 0);
  // A default member has the placeholder name and category, string type, an empty type name, and
  // "null" as its value text.
  EXPECT_EQ(Text(plain.GetValue()), "null");

  // The category text "Group;Tip" is split at ';' into category and description. This constructor
  // names the type "String", while the typed constructor below gives "?".
  CMember text("Title", "Group;Tip", 0x40);
  EXPECT_EQ(text.GetName(), "Title");
  EXPECT_EQ(text.GetCategory(), "Group");
  EXPECT_EQ(text.GetDescription(), "Tip");
  EXPECT_EQ(text.GetType(), MEMBER_STRING);
  EXPECT_STREQ(text.GetTypeName(), "String");
  EXPECT_EQ(text.GetStateFlags(), 0x40);

  int initial = 11;
  CMember typed("Count", MEMBER_INT, &initial, nullptr, 4);
  EXPECT_EQ(typed.GetType(), MEMBER_INT);
  EXPECT_EQ(typed.GetValue().GetInt(), 11);
  // The value is taken from `initial`, while the default stays 0.
  EXPECT_EQ(typed.GetDefault().GetInt(), 0);
  EXPECT_STREQ(typed.GetTypeName(), "?");
  EXPECT_EQ(typed.GetCategory(), "<no category>");

  CMember unnamed(nullptr, nullptr, 0);
  EXPECT_EQ(unnamed.GetName(), "<unnamed>");
  CMember unnamedTyped(nullptr, MEMBER_BOOL, nullptr, nullptr, 0);
  EXPECT_EQ(unnamedTyped.GetName(), "<unnamed>");
  EXPECT_FALSE(unnamedTyped.GetSubObjectFlag());

  CMember object("Sub", MEMBER_SUBOBJECT, nullptr, nullptr, 0);
  // The sub-object flag follows the type, whether it comes from the constructor or from a later
  // SetType.
  EXPECT_TRUE(object.GetSubObjectFlag());
  CMember later;
  later.SetType(MEMBER_SUBOBJECT);
  EXPECT_TRUE(later.GetSubObjectFlag());

  // A null name in a constructor gives the placeholder, but SetName(nullptr) leaves an empty name.
  later.SetName(nullptr);
  EXPECT_EQ(later.GetName(), "");
}

TEST(MemberTest, Categories) {
  struct Row {
    const char* text;
    std::string category, description;
    bool flag;
  };
  // Each row starts from a member already holding "\\Old;old tip", which shows every field is
  // replaced. A leading '\\' sets the category flag and is dropped. The description ends at the
  // next ';' and the rest is discarded. A null text brings back the placeholder.
  const Row rows[] = {
      {"\\Group;Tip;rest", "Group", "Tip", true},
      {"Group", "Group", "", false},
      {";Tip", "", "Tip", false},
      {"A;B;", "A", "B", false},
      {"\\", "", "", true},
      {nullptr, "<no category>", "", false},
  };
  for (const Row& row : rows) {
    CMember member;
    member.SetCategory("\\Old;old tip");
    member.SetCategory(row.text);
    EXPECT_EQ(member.GetCategory(), row.category) << (row.text ? row.text : "null");
    EXPECT_EQ(member.GetDescription(), row.description) << (row.text ? row.text : "null");
    EXPECT_EQ(member.GetCategoryFlag(), row.flag) << (row.text ? row.text : "null");
  }
  CMember member;
  // The whole text is cut to 511 characters before splitting: 600 'c's keep 511, and 500 'c's plus
  // ';' leave room for only 511 - 500 - 1 = 10 'd's.
  member.SetCategory(std::string(600, 'c').c_str());
  EXPECT_EQ(member.GetCategory(), std::string(511, 'c'));
  member.SetCategory((std::string(500, 'c') + ";" + std::string(100, 'd')).c_str());
  EXPECT_EQ(member.GetDescription(), std::string(10, 'd'));
}

TEST(MemberTest, StateBits) {
  CMember member("m", nullptr, 0x40 | 0x3);
  // 0x8 marks several values and 0x4 the default. Setting one state clears the other and leaves
  // 0x40 and the low bits alone.
  member.SetState(MEMBER_STATE_SEVERAL);
  EXPECT_EQ(member.GetStateFlags(), 0x40 | 0x8 | 0x3);
  EXPECT_EQ(member.GetValueState(), MEMBER_STATE_SEVERAL);
  member.SetState(MEMBER_STATE_DEFAULT);
  EXPECT_EQ(member.GetStateFlags(), 0x40 | 0x4 | 0x3);

  struct Row {
    int before;
    int after;
  };
  const Row rows[] = {
      {0x40 | 0x0 | 0x3, 0x40 | 0x0},        // own value clears both display bits
      {0x40 | 0x4 | 0x2, 0x40 | 0x4 | 0x1},  // default: bit 0 set, bit 1 clear
      {0x40 | 0x8 | 0x0, 0x40 | 0x8 | 0x2},  // several: bit 1 set
  };
  for (const Row& row : rows) {
    member.SetStateFlags(row.before);
    // Each row sets all bits first, so the rows show that only bits 0 and 1 are derived from the
    // state and every other bit passes through.
    member.RefreshStateFlags();
    EXPECT_EQ(member.GetStateFlags(), row.after) << row.before;
  }
}

TEST(MemberTest, RefreshStateFlagsRecursesIntoSubObjectAndList) {
  RegistryScope scope;
  CMember holder("holder", MEMBER_SUBOBJECT, nullptr, nullptr, 0);
  holder.GetValue().SetFromText("Light");
  CClassDefinition* object = holder.GetValue().GetObject();
  ASSERT_NE(object, nullptr);
  // Every member of the sub-object starts at 0, so only the two members marked next can gain
  // display bits.
  for (CMember* member : object->GetMembers()) member->SetStateFlags(0);  // own value, clean
  object->GetMembers().front()->SetStateFlags(0x4 | 0x2);
  object->GetSecondMembers().front()->SetStateFlags(0x8);
  // Refreshing the holder reaches both member lists of the sub-object: the default member gains
  // bit 0, the several member gains bit 1, and the unmarked member stays 0.
  holder.RefreshStateFlags();
  EXPECT_EQ(object->GetMembers().front()->GetStateFlags(), 0x4 | 0x1);
  EXPECT_EQ(object->GetMembers().back()->GetStateFlags(), 0);
  EXPECT_EQ(object->GetSecondMembers().front()->GetStateFlags(), 0x8 | 0x2);

  std::list<CMember*> source = {new CMember("x", nullptr, 0x4)};
  const std::list<CMember*>* pointer = &source;
  // The list member is built from a pointer to a list pointer. The source is deleted before the
  // refresh, which relies on the member holding members of its own.
  CMember list("list", MEMBER_LIST, &pointer, nullptr, 0);
  Members_Delete(source);
  list.RefreshStateFlags();
  EXPECT_EQ(list.GetValue().GetList()->front()->GetStateFlags(), 0x4 | 0x1);
}

TEST(MemberTest, EnumerationsCheckTheirIndex) {
  CMember member("Mode", MEMBER_INT, nullptr, nullptr, 0);
  std::string out = "stale";
  // With no count set, every index is out of range, and a failed GetEnumText also empties `out`.
  EXPECT_FALSE(member.SetEnumString(0, "none"));  // no names yet
  EXPECT_FALSE(member.GetEnumText(out));
  EXPECT_EQ(out, "");

  member.SetEnumCount(3);
  // SetEnumIndex needs a nonzero enum kind as well as an index inside the count.
  EXPECT_FALSE(member.SetEnumIndex(1));  // not an enumeration yet
  member.SetEnumKind(1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(member.SetEnumString(i, std::string(1, 'a' + i)));
  EXPECT_FALSE(member.SetEnumString(3, "x"));
  EXPECT_FALSE(member.SetEnumString(-1, "x"));
  // A slot can be set again, and its old name is replaced.
  EXPECT_TRUE(member.SetEnumString(2, "last"));

  EXPECT_TRUE(member.GetEnumString(2, out));
  EXPECT_EQ(out, "last");
  EXPECT_FALSE(member.GetEnumString(-1, out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(member.GetEnumString(3, out));

  EXPECT_TRUE(member.SetEnumIndex(1));
  EXPECT_EQ(member.GetValue().GetInt(), 1);
  EXPECT_TRUE(member.GetEnumText(out));
  EXPECT_EQ(out, "b");
  EXPECT_FALSE(member.SetEnumIndex(-1));
  EXPECT_FALSE(member.SetEnumIndex(3));
  // Rejected indexes leave the stored value at 1.
  EXPECT_EQ(member.GetValue().GetInt(), 1);

  // The value -1 lies outside every slot, so the text look-up fails and clears `out`.
  member.GetValue().SetValue(static_cast<uint32_t>(-1), 0, 0);
  EXPECT_FALSE(member.GetEnumText(out));
  EXPECT_EQ(out, "");

  // A negative count is stored as 0.
  member.SetEnumCount(-2);
  EXPECT_EQ(member.GetEnumCount(), 0);
}

TEST(MemberTest, TypeNameIsCutAtBracket) {
  CMember member;
  // Everything from '[' onward is cut from the type name.
  member.SetTypeName("Light[3]");
  EXPECT_STREQ(member.GetTypeName(), "Light");
  member.SetTypeName("float");
  EXPECT_STREQ(member.GetTypeName(), "float");
}

TEST(MemberTest, CopyFromCopiesAllButOwnedObjects) {
  float initial = 1.25f;
  // Flags 0x40 | 0x5, a type name, a default and an owned Marker make every copied field distinct
  // from the fresh target.
  CMember source("Speed", MEMBER_FLOAT, &initial, "\\Motion;How fast", 0x40 | 0x5);
  source.SetTypeName("float[m/s]");
  source.GetDefault().SetFromText("2.5");
  int deleted = 0;
  source.AddOwnedObject(new Marker(&deleted));

  CMember copy;
  copy.AddOwnedObject(new Marker(&deleted));
  // The target's own Marker is kept and the source's is not copied, so one entry remains and
  // nothing is deleted.
  copy.CopyFrom(source);
  EXPECT_EQ(copy.GetName(), "Speed");
  EXPECT_EQ(copy.GetCategory(), "Motion");
  EXPECT_EQ(copy.GetDescription(), "How fast");
  EXPECT_TRUE(copy.GetCategoryFlag());
  EXPECT_EQ(copy.GetType(), MEMBER_FLOAT);
  EXPECT_STREQ(copy.GetTypeName(), "float");
  EXPECT_EQ(copy.GetStateFlags(), 0x40 | 0x5);
  EXPECT_EQ(copy.GetValue().GetFloat(), 1.25f);
  EXPECT_EQ(copy.GetDefault().GetFloat(), 2.5f);
  EXPECT_EQ(copy.GetOwnedObjects().size(), 1u);  // its own, not the source's

  copy.CopyFrom(copy);
  EXPECT_EQ(copy.GetName(), "Speed");

  CMember choice("Mode", MEMBER_INT, nullptr, nullptr, 0);
  choice.SetEnumKind(1);
  choice.SetEnumCount(2);
  choice.SetEnumString(1, "on");
  choice.SetEnumIndex(1);
  CMember choiceCopy;
  // The enumeration names are copied too, so the copy resolves index 1 to "on".
  choiceCopy.CopyFrom(choice);
  EXPECT_EQ(choiceCopy.GetEnumKind(), 1);
  EXPECT_EQ(choiceCopy.GetType(), MEMBER_INT);
  std::string out;
  EXPECT_TRUE(choiceCopy.GetEnumText(out));
  EXPECT_EQ(out, "on");

  // Self-copy of a text member must not read freed memory.
  CMember text("t", nullptr, 0);
  text.GetValue().SetFromText("kept");
  text.CopyFrom(text);
  EXPECT_STREQ(text.GetValue().GetString(), "kept");

  EXPECT_EQ(deleted, 0);
}

TEST(MemberTest, OwnedObjectsDieWithTheMember) {
  int deleted = 0;
  {
    CMember member;
    member.AddOwnedObject(new Marker(&deleted));
    // A null object is not stored, so two entries remain and two deletions follow.
    member.AddOwnedObject(nullptr);
    member.AddOwnedObject(new Marker(&deleted));
    EXPECT_EQ(member.GetOwnedObjects().size(), 2u);
  }
  EXPECT_EQ(deleted, 2);
  CMember member;
  member.AddOwnedObject(new Marker(&deleted));
  // DeleteOwnedObjects deletes the objects and empties the list while the member lives on.
  member.DeleteOwnedObjects();
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(member.GetOwnedObjects().empty());
}

}  // namespace
