/*
 * Exercises CMemberValue, a typed value that holds a scalar in up to three machine words, or owns
 * a text, a sub-object class definition or a list of members. Values come in raw through SetValue,
 * as bytes through SetFromData or parsed through SetFromText. They go out as display text through
 * GetText or through typed getters. Type changes and CopyFrom must release owned data, and copies
 * must be deep. Sub-object look-ups go through the class registry, so those tests install one with
 * RegistryScope for their whole body.
 */
#include "shared/props/member_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "shared/props/tests/props_fixture.h"

namespace {

// Gives the float's bit pattern as a word, the form in which SetValue takes floats; 0.5f becomes
// 0x3F000000.
uintptr_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Collects GetText's out-parameter into a string so checks can compare it directly.
std::string Text(const CMemberValue& value) {
  std::string out;
  value.GetText(out);
  return out;
}

TEST(MemberValueTest, NewValueIsIntZero) {
  CMemberValue value;
  EXPECT_EQ(value.GetType(), MEMBER_INT);
  EXPECT_EQ(value.GetInt(), 0);
  EXPECT_EQ(Text(value), "0");
}

TEST(MemberValueTest, DisplayTextPerType) {
  RegistryScope scope;
  struct Row {
    int type;
    uintptr_t w0, w1, w2;
    const char* expected;
  };
  // Each row sets three raw words and expects one text. Bytes show unsigned (200), and shorts read
  // their low 16 bits as signed (65533 shows -3). Two all-ones words make the 64-bit -1. Floats
  // show five decimals and vectors four, joined by " , ".
  const Row rows[] = {
      {MEMBER_CHAR, 'A', 0, 0, "A"},
      {MEMBER_BYTE, 200, 0, 0, "200"},
      {MEMBER_INT, static_cast<uint32_t>(-5), 0, 0, "-5"},
      {MEMBER_FLOAT, Bits(0.5f), 0, 0, "0.50000"},
      {MEMBER_INT64, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, "-1"},
      {MEMBER_SHORT, static_cast<uint16_t>(-3), 0, 0, "-3"},
      {MEMBER_VECTOR, Bits(1.5f), Bits(2.0f), Bits(3.0f), "1.5000 , 2.0000 , 3.0000"},
      {MEMBER_BOOL, 1, 0, 0, "true"},
      {MEMBER_BOOL, 0, 0, 0, "false"},
      {MEMBER_OBJECTREF, 7, 0, 0, "7"},
      {MEMBER_ENGINEENUM, 4, 0, 0, "4"},
      {MEMBER_NOVALUE7, 1, 0, 0, ""},
      {MEMBER_NOVALUE10, 1, 0, 0, ""},
      {MEMBER_NOVALUE11, 1, 0, 0, ""},
  };
  for (const Row& row : rows) {
    CMemberValue value;
    value.SetType(row.type);
    // SetValue reports false for the three no-value types, which also show empty text; every other
    // listed type returns true.
    bool handled = value.SetValue(row.w0, row.w1, row.w2);
    EXPECT_EQ(handled,
              row.type != MEMBER_NOVALUE7 && row.type != MEMBER_NOVALUE10 && row.type != MEMBER_NOVALUE11)
        << row.type;
    EXPECT_EQ(Text(value), row.expected) << "type " << row.type;
  }

  // Every text kind shows the text, or "null".
  for (int type : {6, 13, 14, 17, 19, 20, 21}) {
    CMemberValue value;
    value.SetType(type);
    EXPECT_EQ(Text(value), "null") << type;
    value.SetValue(reinterpret_cast<uintptr_t>("abc"), 0, 0);
    EXPECT_EQ(Text(value), "abc") << type;
  }

  // A sub-object shows its class name, which needs the registry installed at the top of the test.
  CMemberValue object;
  object.SetType(MEMBER_SUBOBJECT);
  EXPECT_EQ(Text(object), "null");
  object.SetFromText("Light");
  EXPECT_EQ(Text(object), "Light");

  CMemberValue list;
  list.SetType(MEMBER_LIST);
  EXPECT_EQ(Text(list), "null");
  // SetFromData takes the address of a list pointer; the display is the member count, "2 items"
  // here.
  std::list<CMember*> two = {new CMember, new CMember};
  const std::list<CMember*>* pointer = &two;
  list.SetFromData(&pointer);
  EXPECT_EQ(Text(list), "2 items");
  Members_Delete(two);
}

// Only the display is cut, to 255 characters of the 300-character text.
TEST(MemberValueTest, DisplayTextIsCutAt255) {
  CMemberValue value;
  value.SetType(MEMBER_STRING);
  value.SetFromText(std::string(300, 'x').c_str());
  EXPECT_EQ(Text(value), std::string(255, 'x'));
  EXPECT_EQ(std::strlen(value.GetString()), 300u);  // the value itself is whole
}

TEST(MemberValueTest, SetFromTextParsesByType) {
  struct Row {
    int type;
    const char* text;
    const char* shown;
  };
  // Bool is true only for the exact word in any case, so "true " and "yes" give false. Whole
  // numbers skip leading spaces, stop at the first other character and clamp to the type's range:
  // byte 300 gives 255, -1 gives 0, short 40000 gives 32767. Unreadable numbers give zero, and a
  // char keeps the first character. A vector with fewer than three parts repeats the last, so "1 ,
  // 2" gives 1, 2, 2.
  const Row rows[] = {
      {MEMBER_BOOL, "TRUE", "true"},
      {MEMBER_BOOL, "yes", "false"},
      {MEMBER_BOOL, "true ", "false"},
      {MEMBER_INT, "12abc", "12"},
      {MEMBER_INT, "abc", "0"},
      {MEMBER_INT, "99999999999", "2147483647"},
      {MEMBER_INT, "-99999999999", "-2147483648"},
      {MEMBER_BYTE, "300", "255"},
      {MEMBER_BYTE, "-1", "0"},
      {MEMBER_SHORT, "40000", "32767"},
      {MEMBER_OBJECTREF, " 42", "42"},
      {MEMBER_INT64, "-1", "-1"},
      {MEMBER_INT64, "99999999999999999999", "9223372036854775807"},
      {MEMBER_FLOAT, "0.25", "0.25000"},
      {MEMBER_FLOAT, "1e3", "1000.00000"},
      {MEMBER_FLOAT, "x", "0.00000"},
      {MEMBER_CHAR, "Qx", "Q"},
      {MEMBER_CHAR, "", ""},
      {MEMBER_VECTOR, "1.5 , 2 , 3", "1.5000 , 2.0000 , 3.0000"},
      {MEMBER_VECTOR, "1.5", "1.5000 , 1.5000 , 1.5000"},
      {MEMBER_VECTOR, "1 , 2", "1.0000 , 2.0000 , 2.0000"},
      {MEMBER_STRING, "some text", "some text"},
      {MEMBER_FILEPATH, "data\\a.tga", "data\\a.tga"},
  };
  for (const Row& row : rows) {
    CMemberValue value;
    value.SetType(row.type);
    value.SetFromText(row.text);
    EXPECT_EQ(Text(value), row.shown) << "type " << row.type << " text '" << row.text << "'";
  }
}

TEST(MemberValueTest, SetFromTextNullTextAndNoValueTypesChangeNothing) {
  CMemberValue value;
  // SetValue works on the default int type; a null text must leave the 9 in place, as it later
  // must a stored string.
  value.SetValue(9, 0, 0);
  value.SetFromText(nullptr);
  EXPECT_EQ(value.GetInt(), 9);
  value.SetType(MEMBER_STRING);
  value.SetFromText("keep");
  value.SetFromText(nullptr);
  EXPECT_STREQ(value.GetString(), "keep");
}

TEST(MemberValueTest, SubObjectFromText) {
  RegistryScope scope;
  CMemberValue value;
  value.SetType(MEMBER_SUBOBJECT);
  value.SetFromText("Light");
  // Naming a registered class builds a definition of it, with both member lists flagged
  // MEMBER_SHOWN_DEFAULT; the fixture gives "Light" two first members.
  CClassDefinition* first = value.GetObject();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "Light");
  ASSERT_EQ(first->GetMembers().size(), 2u);
  for (const CMember* member : first->GetMembers())
    EXPECT_TRUE(member->GetStateFlags() & MEMBER_SHOWN_DEFAULT);
  for (const CMember* member : first->GetSecondMembers())
    EXPECT_TRUE(member->GetStateFlags() & MEMBER_SHOWN_DEFAULT);

  value.SetFromText("Nope");  // unknown class: unchanged
  EXPECT_EQ(value.GetObject(), first);
  value.SetFromText("light");  // case-insensitive look-up gives a fresh definition
  EXPECT_NE(value.GetObject(), nullptr);
  EXPECT_EQ(value.GetObject()->GetName(), "Light");
  value.SetFromText("null");
  EXPECT_EQ(value.GetObject(), nullptr);
}

TEST(MemberValueTest, SubObjectWithoutRegistryStaysUnchanged) {
  // Without a registry installed the name cannot be looked up, so the value stays null.
  CMemberValue value;
  value.SetType(MEMBER_SUBOBJECT);
  value.SetFromText("Light");
  EXPECT_EQ(value.GetObject(), nullptr);
}

TEST(MemberValueTest, MemberListFromTextOnlyNullDeletes) {
  CMemberValue value;
  value.SetType(MEMBER_LIST);
  std::list<CMember*> source = {new CMember("a", nullptr, 0)};
  const std::list<CMember*>* pointer = &source;
  value.SetFromData(&pointer);
  // For a list, any text but "null" is ignored and the members stay; "null" deletes the list.
  value.SetFromText("x");
  ASSERT_NE(value.GetList(), nullptr);
  EXPECT_EQ(value.GetList()->size(), 1u);
  value.SetFromText("null");
  EXPECT_EQ(value.GetList(), nullptr);
  Members_Delete(source);
}

TEST(MemberValueTest, SetFromDataReadsBySize) {
  // The integer types read as many bytes as their size, lowest byte first: 0x81 for a byte, 0x8281
  // for a short, up to all eight bytes for int64.
  const unsigned char bytes[12] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 1, 2, 3, 4};
  CMemberValue value;
  value.SetType(MEMBER_BYTE);
  EXPECT_TRUE(value.SetFromData(bytes));
  EXPECT_EQ(value.GetInt(), 0x81);
  value.SetType(MEMBER_SHORT);
  EXPECT_TRUE(value.SetFromData(bytes));
  EXPECT_EQ(value.GetInt(), 0x8281);
  value.SetType(MEMBER_INT);
  EXPECT_TRUE(value.SetFromData(bytes));
  EXPECT_EQ(static_cast<uint32_t>(value.GetInt()), 0x84838281u);
  value.SetType(MEMBER_INT64);
  EXPECT_TRUE(value.SetFromData(bytes));
  EXPECT_EQ(static_cast<uint64_t>(value.GetInt64()), 0x8887868584838281ull);

  const float v[3] = {1.0f, -2.0f, 0.25f};
  value.SetType(MEMBER_VECTOR);
  EXPECT_TRUE(value.SetFromData(v));
  float out[3];
  value.GetVector(out);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], -2.0f);
  EXPECT_EQ(out[2], 0.25f);

  // Null data and a no-value type are both refused with false.
  EXPECT_FALSE(value.SetFromData(nullptr));
  value.SetType(MEMBER_NOVALUE7);
  EXPECT_FALSE(value.SetFromData(bytes));

  // Text kinds take the address of a char pointer and copy the text, so the stored pointer differs
  // from the source. A null pointer stores null and still succeeds.
  const char* text = "copied";
  value.SetType(MEMBER_TEXT19);
  EXPECT_TRUE(value.SetFromData(&text));
  EXPECT_STREQ(value.GetString(), "copied");
  EXPECT_NE(value.GetString(), text);
  const char* none = nullptr;
  EXPECT_TRUE(value.SetFromData(&none));
  EXPECT_EQ(value.GetString(), nullptr);
}

TEST(MemberValueTest, FloatTravelsAsBitPattern) {
  CMemberValue value;
  value.SetType(MEMBER_FLOAT);
  // A float goes in as its bit pattern and comes back as the same float.
  value.SetValue(Bits(-3.75f), 0, 0);
  EXPECT_EQ(value.GetFloat(), -3.75f);
}

// Type changes between owning and plain types free and zero the value;
// under the sanitizers any leak, double free or misread shows.
TEST(MemberValueTest, TypeChangesFreeOwnedData) {
  RegistryScope scope;
  // Each switch between an owning type and a plain one frees the old content and zeroes the word.
  // So 7 is never taken as a text pointer, and each owning getter starts at null.
  CMemberValue value;
  value.SetType(MEMBER_STRING);
  value.SetFromText("text");
  value.SetType(MEMBER_INT);
  EXPECT_EQ(value.GetInt(), 0);
  value.SetValue(7, 0, 0);
  value.SetType(MEMBER_STRING);
  EXPECT_EQ(value.GetString(), nullptr);
  value.SetFromText("again");
  value.SetType(MEMBER_SUBOBJECT);
  EXPECT_EQ(value.GetObject(), nullptr);
  value.SetFromText("Light");
  value.SetType(MEMBER_LIST);
  EXPECT_EQ(value.GetList(), nullptr);
  std::list<CMember*> source = {new CMember("m", nullptr, 0)};
  const std::list<CMember*>* pointer = &source;
  value.SetFromData(&pointer);
  value.SetType(MEMBER_INT);
  EXPECT_EQ(value.GetInt(), 0);
  Members_Delete(source);

  // Between scalar types the bits stay.
  value.SetValue(65, 0, 0);
  value.SetType(MEMBER_CHAR);
  EXPECT_EQ(value.GetChar(), 'A');
}

TEST(MemberValueTest, FreeStringCoversEveryTextKind) {
  // FreeString must free and null the text for every text kind, not only MEMBER_STRING.
  for (int type : {6, 13, 14, 17, 19, 20, 21}) {
    CMemberValue value;
    value.SetType(type);
    value.SetFromText("t");
    value.FreeString();
    EXPECT_EQ(value.GetString(), nullptr) << type;
  }
}

TEST(MemberValueTest, CopyIsDeepAndSelfCopyIsHarmless) {
  RegistryScope scope;
  CMemberValue text;
  text.SetType(MEMBER_STRING);
  text.SetFromText("source");
  CMemberValue copy;
  // CopyFrom takes the type and a separate copy of the text; copying a value onto itself keeps the
  // text intact.
  copy.CopyFrom(text);
  EXPECT_EQ(copy.GetType(), MEMBER_STRING);
  EXPECT_NE(copy.GetString(), text.GetString());
  copy.SetFromText("changed");
  EXPECT_STREQ(text.GetString(), "source");
  text.CopyFrom(text);
  EXPECT_STREQ(text.GetString(), "source");

  CMemberValue object;
  object.SetType(MEMBER_SUBOBJECT);
  object.SetFromText("Light");
  // The first member of the fixture's Light is Radius, a float, so "9.5" parses to 9.5.
  object.GetObject()->GetMembers().front()->GetValue().SetFromText("9.5");
  CMemberValue objectCopy;
  // A sub-object copy builds a new definition carrying the member values, independent of the
  // source's.
  objectCopy.CopyFrom(object);
  ASSERT_NE(objectCopy.GetObject(), nullptr);
  EXPECT_NE(objectCopy.GetObject(), object.GetObject());
  EXPECT_EQ(objectCopy.GetObject()->GetMembers().front()->GetValue().GetFloat(), 9.5f);
  objectCopy.GetObject()->GetMembers().front()->GetValue().SetFromText("1");
  EXPECT_EQ(object.GetObject()->GetMembers().front()->GetValue().GetFloat(), 9.5f);
  // A copy onto a sub-object of the same class keeps the definition and takes the values.
  CClassDefinition* kept = objectCopy.GetObject();
  objectCopy.CopyFrom(object);
  EXPECT_EQ(objectCopy.GetObject(), kept);
  EXPECT_EQ(kept->GetMembers().front()->GetValue().GetFloat(), 9.5f);
  object.CopyFrom(object);
  EXPECT_EQ(object.GetObject()->GetMembers().front()->GetValue().GetFloat(), 9.5f);

  // A member list holding a member with a sub-object.
  std::list<CMember*> source;
  auto* inner = new CMember("inner", MEMBER_SUBOBJECT, nullptr, nullptr, 0);
  inner->GetValue().SetFromText("Light");
  source.push_back(inner);
  CMemberValue list;
  list.SetType(MEMBER_LIST);
  const std::list<CMember*>* pointer = &source;
  list.SetFromData(&pointer);
  // Deleting the source right after SetFromData leaves the list intact, since the value holds its
  // own members.
  Members_Delete(source);
  CMemberValue listCopy;
  // The list copy clones each member down to nested sub-objects, so the copied member is another
  // object with its own Light definition.
  listCopy.CopyFrom(list);
  ASSERT_NE(listCopy.GetList(), nullptr);
  ASSERT_EQ(listCopy.GetList()->size(), 1u);
  const CMember* copied = listCopy.GetList()->front();
  EXPECT_NE(copied, list.GetList()->front());
  ASSERT_NE(copied->GetValue().GetObject(), nullptr);
  EXPECT_EQ(copied->GetValue().GetObject()->GetName(), "Light");
  list.CopyFrom(list);
  EXPECT_EQ(list.GetList()->size(), 1u);

  // Copying a scalar over an owning value frees it.
  CMemberValue scalar;
  scalar.SetValue(3, 0, 0);
  // Copying an int over a list frees the list and takes both type and value.
  listCopy.CopyFrom(scalar);
  EXPECT_EQ(listCopy.GetType(), MEMBER_INT);
  EXPECT_EQ(listCopy.GetInt(), 3);
}

TEST(MemberValueTest, SetValueFromOwnTextIsSafe) {
  CMemberValue value;
  value.SetType(MEMBER_STRING);
  value.SetFromText("self");
  // The text passed in is the value's own buffer, so SetValue must read it before freeing the old
  // one.
  value.SetValue(reinterpret_cast<uintptr_t>(value.GetString()), 0, 0);
  EXPECT_STREQ(value.GetString(), "self");
}

// The source may live inside the value that the copy replaces.
TEST(MemberValueTest, CopyFromAValueInsideTheOldOne) {
  RegistryScope scope;
  int five = 5;
  const char* text = "inner";
  for (int type : {MEMBER_INT, MEMBER_STRING}) {
    // The member's initial data takes the forms SetFromData reads: the int's address, or the
    // address of the char pointer.
    std::list<CMember*> source = {new CMember(
        "m", type, type == MEMBER_INT ? static_cast<const void*>(&five) : static_cast<const void*>(&text),
        nullptr, 0)};
    const std::list<CMember*>* pointer = &source;
    CMemberValue value;
    value.SetType(MEMBER_LIST);
    value.SetFromData(&pointer);
    Members_Delete(source);
    // The source member lives inside the list that the copy frees, so CopyFrom must take its
    // contents before releasing the list.
    value.CopyFrom(value.GetList()->front()->GetValue());
    EXPECT_EQ(value.GetType(), type);
    EXPECT_EQ(Text(value), type == MEMBER_INT ? "5" : "inner");
  }
}

}  // namespace
