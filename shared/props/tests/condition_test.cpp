// Value comparison and the member conditions built on it.
#include "shared/props/condition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "shared/props/member.h"

namespace {

// A value of `type` read from memory.
void Set(CMemberValue& value, int type, const void* data) {
  // The type is set before the data so that the data is read as that type.
  value.SetType(type);
  value.SetFromData(data);
}

TEST(MemberCompareTest, CompareTable) {
  const float one = 1, two = 2, nan = std::numeric_limits<float>::quiet_NaN();
  const uint8_t yes = 1, no = 0, b200 = 200, b100 = 100;
  const char minus = -1, plus = 1;
  // vClose differs from v0 by 0.000005 in its last component and vFar by 0.00002; the table
  // expects the first pair to compare equal and the second not.
  const float v0[3] = {1, 2, 3}, vClose[3] = {1, 2, 3.000005f}, vFar[3] = {1, 2, 3.00002f};
  // accent is the single byte 0xE9, which sorts above 'z' only when bytes compare as unsigned.
  const char *a = "a", *bigB = "B", *accent = "\xE9", *z = "z", *x = "x", *none = nullptr;
  const int i1 = 1;
  const struct {
    const char* name;
    int typeA;
    const void* a;
    int typeB;
    const void* b;
    // expected is Compare's result: 1 or -1 for an ordered difference, 0 for equal, -2 when the
    // values cannot be compared (different types, type 22, or a null text against a text). Bools
    // and vectors give -1 for a difference in either order, NaN against 1 gives 0, and texts
    // compare by byte, so 'a' is above 'B'.
    int expected;
  } cases[] = {
      {"float 1/2", MEMBER_FLOAT, &one, MEMBER_FLOAT, &two, -1},
      {"float NaN/1", MEMBER_FLOAT, &nan, MEMBER_FLOAT, &one, 0},
      {"bool t/f", MEMBER_BOOL, &yes, MEMBER_BOOL, &no, -1},
      {"bool f/t", MEMBER_BOOL, &no, MEMBER_BOOL, &yes, -1},
      {"vector +0.000005", MEMBER_VECTOR, v0, MEMBER_VECTOR, vClose, 0},
      {"vector +0.00002", MEMBER_VECTOR, v0, MEMBER_VECTOR, vFar, -1},
      {"vector -0.00002", MEMBER_VECTOR, vFar, MEMBER_VECTOR, v0, -1},
      {"text a/B", MEMBER_STRING, &a, MEMBER_STRING, &bigB, 1},
      {"text unsigned bytes", MEMBER_FILEPATH, &accent, MEMBER_FILEPATH, &z, 1},
      {"text null/null", MEMBER_TEXT13, &none, MEMBER_TEXT13, &none, 0},
      {"text null/x", MEMBER_TEXT13, &none, MEMBER_TEXT13, &x, -2},
      {"byte 200/100", MEMBER_BYTE, &b200, MEMBER_BYTE, &b100, 1},
      {"char -1/1", MEMBER_CHAR, &minus, MEMBER_CHAR, &plus, -1},
      {"int/float", MEMBER_INT, &i1, MEMBER_FLOAT, &one, -2},
      {"type 22", 22, &i1, 22, &i1, -2},
  };
  for (const auto& c : cases) {
    CMemberValue left, right;
    Set(left, c.typeA, c.a);
    Set(right, c.typeB, c.b);
    EXPECT_EQ(left.Compare(right), c.expected) << c.name;
  }
  // Member lists: both present 1, both absent 0.
  CMemberValue lists, absent;
  lists.SetType(MEMBER_LIST);
  absent.SetType(MEMBER_LIST);
  EXPECT_EQ(lists.Compare(absent), 0);
}

// The fixture pairs a controlling int member "Mode", starting at -1, with a float member "Speed"
// whose visibility depends on conditions on Mode.
class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int value = -1;
    controlling = std::make_unique<CMember>("Mode", MEMBER_INT, &value, "c", 0);
    member = std::make_unique<CMember>("Speed", MEMBER_FLOAT, nullptr, "c", 0);
  }
  void SetMode(int value) { controlling->GetValue().SetFromData(&value); }
  // UpdateHidden recomputes the member's MEMBER_HIDDEN bit from its conditions, and Hidden reads
  // the bit back.
  bool Hidden() {
    member->UpdateHidden();
    return (member->GetStateFlags() & MEMBER_HIDDEN) != 0;
  }
  std::unique_ptr<CMember> controlling;
  std::unique_ptr<CMember> member;
};

TEST_F(ConditionTest, OperatorsAndHiding) {
  const int four = 4, one = 1, ten = 10;
  // Operator 0 against 4 while the value is -1: false, hidden.
  CCondition* equal = member->AddCondition(controlling.get(), CONDITION_EQUAL, &four, nullptr);
  ASSERT_NE(equal, nullptr);
  // Evaluate returns 1 when the condition holds, 0 when it fails and -1 when it cannot be
  // evaluated; the member is hidden for anything but 1.
  EXPECT_EQ(equal->Evaluate(), 0);
  EXPECT_TRUE(Hidden());
  SetMode(4);
  EXPECT_FALSE(Hidden());
  // A second condition on the same member replaces the first.
  CCondition* between = member->AddCondition(controlling.get(), CONDITION_BETWEEN, &one, &ten);
  ASSERT_NE(between, nullptr);
  // Only one condition per controlling member is kept, so the owned-object list still holds a
  // single entry.
  EXPECT_EQ(member->GetOwnedObjects().size(), 1u);
  const struct {
    int value;
    int expected;
  } cases[] = {{5, 1}, {10, 0}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    SetMode(c.value);
    EXPECT_EQ(between->Evaluate(), c.expected) << c.value;
    EXPECT_EQ(Hidden(), c.expected != 1) << c.value;
  }
  // The controlling member changes its type: not evaluable, hidden.
  SetMode(5);
  // Once the controlling member is no longer an int, Evaluate gives -1 even though 5 lies between
  // the bounds.
  controlling->SetType(MEMBER_FLOAT);
  EXPECT_EQ(between->Evaluate(), -1);
  EXPECT_TRUE(Hidden());
  // An operator outside the table is not evaluable.
  CMember other("Other", MEMBER_INT, &one, "c", 0);
  CCondition* odd = member->AddCondition(&other, 7, &one, nullptr);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->Evaluate(), -1);
  // No conditions: visible.
  member->RemoveConditionOn(controlling.get());
  member->RemoveConditionOn(&other);
  // Removing by a null member is accepted and changes nothing.
  member->RemoveConditionOn(nullptr);
  EXPECT_TRUE(member->GetOwnedObjects().empty());
  EXPECT_FALSE(Hidden());
}

TEST_F(ConditionTest, RefusedConditionsAndTheEmptyOne) {
  const int one = 1;
  // AddCondition rejects a null controlling member, a null first value, or a BETWEEN without a
  // second value. Each rejection returns null and adds nothing.
  EXPECT_EQ(member->AddCondition(nullptr, CONDITION_EQUAL, &one, nullptr), nullptr);
  EXPECT_EQ(member->AddCondition(controlling.get(), CONDITION_EQUAL, nullptr, nullptr), nullptr);
  EXPECT_EQ(member->AddCondition(controlling.get(), CONDITION_BETWEEN, &one, nullptr), nullptr);
  EXPECT_TRUE(member->GetOwnedObjects().empty());
  // When built directly with a null controlling member, the condition reports operator 0 instead
  // of GREATER and an int first value, and it never evaluates.
  const CCondition empty(nullptr, CONDITION_GREATER, &one, nullptr);
  EXPECT_EQ(empty.GetControlling(), nullptr);
  EXPECT_EQ(empty.GetOperator(), 0);
  EXPECT_EQ(empty.GetFirst().GetType(), MEMBER_INT);
  EXPECT_EQ(empty.Evaluate(), -1);
  // Operators 1 to 5 against 3 at the values 2, 3 and 4.
  const int three = 3;
  const struct {
    int op;
    int at2, at3, at4;
  } table[] = {{1, 1, 0, 1}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 0, 1}, {5, 0, 1, 1}};
  for (const auto& row : table) {
    CCondition condition(controlling.get(), row.op, &three, nullptr);
    const int expected[3] = {row.at2, row.at3, row.at4};
    for (int i = 0; i < 3; ++i) {
      SetMode(2 + i);
      EXPECT_EQ(condition.Evaluate(), expected[i]) << "operator " << row.op << " at " << 2 + i;
    }
  }
}

}  // namespace
