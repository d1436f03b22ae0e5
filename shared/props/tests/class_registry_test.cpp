/*
 * Exercises class definitions and the registry that holds them. Define builds a definition from a
 * name and base names and registers it, so each test can set up a small hierarchy. The
 * RegistryScope test instead uses a registry the fixture fills with a "Light" class that has base
 * "Base", second text "light.tpl", two members and one second member. CreateDefinition is expected
 * to return a separate copy, and IsDerivedFrom is checked against a table covering case, depth and
 * cycles.
 */
#include "shared/props/class_registry.h"

#include <gtest/gtest.h>

#include "shared/props/class_definition.h"
#include "shared/props/member.h"
#include "shared/props/tests/props_fixture.h"

namespace {

CClassDefinition* Define(CClassRegistry& registry, const char* name,
                         std::initializer_list<const char*> bases) {
  auto* definition = new CClassDefinition;
  definition->SetName(name);
  for (const char* base : bases) definition->AddBaseClass(base);
  registry.Register(definition);
  return definition;
}

TEST(ClassDefinitionTest, NewDefinition) {
  CClassDefinition definition;
  // A new definition starts with flags 0 and 1 set to 1, an empty name, no base names and no
  // members in either list.
  EXPECT_EQ(definition.GetFlag(0), 1);
  EXPECT_EQ(definition.GetFlag(1), 1);
  EXPECT_EQ(definition.GetName(), "");
  EXPECT_TRUE(definition.GetBaseNames().empty());
  EXPECT_TRUE(definition.GetMembers().empty());
  EXPECT_TRUE(definition.GetSecondMembers().empty());
}

TEST(ClassDefinitionTest, CopyMemberValuesStopsAtTheShorterList) {
  CClassDefinition target;
  target.SetName("T");
  CMember a("a", MEMBER_INT, nullptr, nullptr, 0);
  target.AddMember(a);
  CClassDefinition source;
  source.SetName("S");
  int values[2] = {5, 6};
  CMember s0("a", MEMBER_INT, &values[0], nullptr, 0);
  CMember s1("b", MEMBER_INT, &values[1], nullptr, 0);
  source.AddMember(s0);
  source.AddMember(s1);
  // Values are copied pair by pair in list order, only as far as the shorter list reaches, so
  // target's single member takes 5 from source's first member.
  target.CopyMemberValues(source);
  ASSERT_EQ(target.GetMembers().size(), 1u);
  EXPECT_EQ(target.GetMembers().front()->GetValue().GetInt(), 5);
  source.CopyMemberValues(target);  // shorter source: only the first pair
  EXPECT_EQ(source.GetMembers().back()->GetValue().GetInt(), 6);
}

TEST(ClassRegistryTest, FindClassIgnoresCaseAndKeepsOrder) {
  CClassRegistry registry;
  CClassDefinition* light = Define(registry, "Light", {});
  CClassDefinition* tree = Define(registry, "Tree", {});
  registry.Register(light);  // twice: ignored
  // A null registration is ignored like the duplicate, so the list keeps two classes in
  // registration order.
  registry.Register(nullptr);
  // Look-up ignores case, so "light" and "LIGHT" both find "Light"; unknown and null names give
  // null.
  EXPECT_EQ(registry.FindClass("light"), light);
  EXPECT_EQ(registry.FindClass("LIGHT"), light);
  EXPECT_EQ(registry.FindClass("Tree"), tree);
  EXPECT_EQ(registry.FindClass("Nope"), nullptr);
  EXPECT_EQ(registry.FindClass(nullptr), nullptr);
  ASSERT_EQ(registry.GetClasses().size(), 2u);
  EXPECT_EQ(registry.GetClasses().front(), light);
  EXPECT_EQ(registry.GetClasses().back(), tree);
}

TEST(ClassRegistryTest, CreateDefinitionCopiesMembersAsDefault) {
  RegistryScope scope;
  CClassDefinition* registered = scope.registry().FindClass("Light");
  // Setting 0x40 | 0xA on the registered member shows which bits the copy resets: the low four
  // bits become 5 in every copied member, while 0x40 survives.
  registered->GetMembers().front()->SetStateFlags(0x40 | 0xA);
  CClassDefinition* made = scope.registry().CreateDefinition("LIGHT");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, registered);
  EXPECT_EQ(made->GetName(), "Light");
  EXPECT_EQ(made->GetSecondText(), "light.tpl");
  ASSERT_EQ(made->GetBaseNames().size(), 1u);
  EXPECT_EQ(made->GetBaseNames()[0], "Base");
  ASSERT_EQ(made->GetMembers().size(), 2u);
  ASSERT_EQ(made->GetSecondMembers().size(), 1u);
  for (const CMember* member : made->GetMembers()) EXPECT_EQ(member->GetStateFlags() & 0xF, 5);
  EXPECT_EQ(made->GetMembers().front()->GetStateFlags() & 0x40, 0x40);  // other bits kept
  EXPECT_EQ(made->GetSecondMembers().front()->GetStateFlags(), 5);
  EXPECT_EQ(made->GetMembers().front()->GetValue().GetFloat(), 2.5f);
  EXPECT_STREQ(made->GetMembers().back()->GetValue().GetString(), "lamp");
  EXPECT_EQ(made->GetSecondMembers().front()->GetValue().GetInt(), 3);
  EXPECT_EQ(scope.registry().CreateDefinition("Unknown"), nullptr);
  // The returned definition is not the registered one, and the caller deletes it.
  delete made;
}

TEST(ClassRegistryTest, IsDerivedFrom) {
  CClassRegistry registry;
  Define(registry, "Object", {});
  Define(registry, "Light", {"Object"});
  Define(registry, "SpotLight", {"Other", "Light"});
  Define(registry, "A", {"B"});
  Define(registry, "B", {"A"});
  Define(registry, "Self", {"Self"});
  struct Row {
    const char* name;
    const char* base;
    bool expected;
  };
  // Rows are name, base, expected. Equal names answer true before any look-up. The walk goes
  // through every base name, so SpotLight reaches Object via "Other" and then "Light". Class names
  // match ignoring case, base names match exactly. The A/B cycle and the self-base both end with
  // false.
  const Row rows[] = {
      {"Unknown", "Unknown", true},  // equal names, no look-up
      {"Light", "Object", true},
      {"SpotLight", "Object", true},  // two levels, second base name
      {"Object", "Light", false},
      {"Unknown", "Object", false},
      {"light", "Object", true},   // the class is found ignoring case
      {"Light", "object", false},  // names compare exactly
      {"A", "C", false},           // cycle A <-> B terminates
      {"A", "B", true},
      {"Self", "X", false},
      {nullptr, "X", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(registry.IsDerivedFrom(row.name, row.base), row.expected)
        << (row.name ? row.name : "null") << " : " << row.base;
}

}  // namespace
