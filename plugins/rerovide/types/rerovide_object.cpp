/*
 * Implements vegetation types as lists of named, typed property members. The base constructor adds
 * the shared generation and misc members, and the tree and grass constructors append their own
 * after them. The remaining methods find members by name, copy values between types, write a type
 * as a script block and read one back from a parsed block. Member order carries meaning: the first
 * nine members are treated as the generation members. Free functions give typed reads with a
 * fallback when a type or member is missing.
 */
#include "plugins/rerovide/types/rerovide_object.h"

#include <algorithm>
#include <cstring>

#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"
#include "shared/props/member.h"
#include "shared/props/number_text.h"

namespace Rerovide {

namespace {

const char* const kGeneration = "generation";
const char* const kMisc = "misc";
const char* const kMoving = "moving grass data";
// "priority" to "altitude max": the first nine members of every type.
const int kGenerationMemberCount = 9;

// Builds a member from a pointer to its raw starting value and records that value as the member's
// default. The caller stores the member in m_members, which owns it until the destructor.
CMember* Make(const char* name, int type, const char* typeName, const void* value, const char* category) {
  CMember* member = new CMember(name, type, value, category, 0);
  member->GetDefault().CopyFrom(member->GetValue());
  member->SetTypeName(typeName);
  return member;
}

void AddName(std::vector<std::string>& names, const std::string& name) {
  // A linear search keeps names unique in first-seen order.
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

}  // namespace

// Call order fixes the generation members: the first nine calls, priority to altitude max, are the
// ones AppendGenerationMembers takes. Inserting a member above altitude max would change that set.
CRerovideObject::CRerovideObject() {
  AddInt("priority", kGeneration, 1000);
  AddInt("rand factor", kGeneration, 1);
  AddFloat("size base", kGeneration, 0);
  AddFloat("distance", kGeneration, 0);
  AddFloat("scale min", kGeneration, 1.0f);
  AddFloat("scale max", kGeneration, 1.0f);
  AddFloat("max slope [deg]", kGeneration, 90.0f);
  AddFloat("altitude min", kGeneration, -1.0f);
  AddFloat("altitude max", kGeneration, -1.0f);
  AddFloat("visibility range", kMisc, 22000.0f);
}

// Every member was allocated by Make and is freed here with the list.
CRerovideObject::~CRerovideObject() { Members_Delete(m_members); }

void CRerovideObject::AddFloat(const char* name, const char* category, float value) {
  m_members.push_back(Make(name, MEMBER_FLOAT, "float", &value, category));
}
void CRerovideObject::AddInt(const char* name, const char* category, int value) {
  m_members.push_back(Make(name, MEMBER_INT, "int", &value, category));
}
void CRerovideObject::AddBool(const char* name, const char* category, bool value) {
  // Bool members hold one byte, 0 or 1.
  const uint8_t byte = value ? 1 : 0;
  m_members.push_back(Make(name, MEMBER_BOOL, "bool", &byte, category));
}
void CRerovideObject::AddString(const char* name, const char* category) {
  // As with the other kinds, the value passed is the address of the value, here a char pointer to
  // empty text.
  const char* empty = "";
  m_members.push_back(Make(name, MEMBER_STRING, "string", &empty, category));
}

// Matching is by name, so members the other type lacks keep their own values. The member list
// itself is never replaced.
void CRerovideObject::CopyFrom(const CRerovideObject& other) {
  m_name = other.m_name;
  m_engineIndex = other.m_engineIndex;
  for (CMember* member : m_members)
    if (const CMember* source = other.FindMember(member->GetName().c_str())) member->CopyFrom(*source);
}

void CRerovideObject::AppendGenerationMembers(std::list<CMember*>& out) {
  int count = 0;
  // Stops after nine members or at the end of the list, whichever comes first.
  for (auto it = m_members.begin(); it != m_members.end() && count < kGenerationMemberCount; ++it, ++count)
    out.push_back(*it);
}

void CRerovideObject::AppendGenerationNames(std::vector<std::string>& names) const {
  int count = 0;
  for (auto it = m_members.begin(); it != m_members.end() && count < kGenerationMemberCount; ++it, ++count)
    AddName(names, (*it)->GetName());
}

// A linear search by exact name that returns the first match.
CMember* CRerovideObject::FindMember(const char* name) const {
  if (!name) return nullptr;
  for (CMember* member : m_members)
    if (member->GetName() == name) return member;
  return nullptr;
}

bool CRerovideObject::SaveScript(fs::file& file, int indent) {
  // The indent is clamped to 0 to 255, so 300 gives 255 spaces and a negative indent gives none.
  indent = std::max(0, std::min(indent, 255));
  const std::string pad(static_cast<size_t>(indent), ' ');
  const std::string inner(static_cast<size_t>(indent) + 2, ' ');
  const std::string head = pad + (IsTree() ? "rerovide_object_tree()\n" : "rerovide_object_grass()\n") + pad + "{\n" +
                           inner + "rerovide_object_name( " + Props_QuoteText(m_name.c_str()) + " )\n";
  file.Write(head.data(), static_cast<int>(head.size()));
  bool written = true;
  // The save comes before && written, so every member is still attempted after one fails.
  for (const CMember* member : m_members) written = member->SaveToIniFile(file, indent + 2) && written;
  const std::string tail = pad + "}\n";
  file.Write(tail.data(), static_cast<int>(tail.size()));
  return written;
}

void CRerovideObject::LoadScript(const CTCPARSE_KEYWORD* keyword) {
  if (!keyword) return;
  for (const CTCPARSE_KEYWORD* child = keyword->child; child; child = child->next) {
    if (child->IsNamed("rerovide_object_name")) {
      const CTCPARSE_PARAM* name = child->params;
      // A missing or non-string parameter passes null, which SetName turns into <noname>.
      SetName(name && name->type == CTCPARSE_TYPE_STRING ? static_cast<const CTCPARSE_STRING*>(name)->value
                                                          : nullptr);
    } else if (child->IsNamed("member")) {
      CMember loaded;
      if (!loaded.LoadIniFileKey(child)) continue;
      CMember* own = FindMember(loaded.GetName().c_str());
      // Members this type lacks are dropped, so a tree block loaded into a grass type keeps only
      // the shared members.
      if (!own) continue;
      // A script may not turn a number into a text.
      if (own->GetType() != loaded.GetType()) {
        Console_Printf("[CRerovideObject::LoadScript] member %s keeps its type\n", own->GetName().c_str());
        continue;
      }
      own->CopyFrom(loaded);
    }
  }
}

// Added after the base members, so size top falls outside the first nine and is not a generation
// member by position.
CRerovideTreeObject::CRerovideTreeObject() {
  AddFloat("size top", kGeneration, 0);
  AddFloat("blend range", kMisc, 15000.0f);
  AddBool("collision", kMisc, true);
  AddString("mesh", kMisc);
}

IRerovideObject* CRerovideTreeObject::Clone() const {
  auto* copy = new CRerovideTreeObject;
  copy->CopyFrom(*this);
  return copy;
}

// size top counts as a generation attribute for trees only, so it is added by name after the
// positional nine.
void CRerovideTreeObject::AppendGenerationNames(std::vector<std::string>& names) const {
  CRerovideObject::AppendGenerationNames(names);
  AddName(names, "size top");
}

CRerovideGrassObject::CRerovideGrassObject() {
  AddString("material", kMisc);
  AddFloat("width", kMisc, 0);
  AddFloat("height", kMisc, 0);
  AddFloat("tex coord left", kMisc, 0);
  AddFloat("tex coord right", kMisc, 1.0f);
  AddFloat("tex coord top", kMisc, 0);
  AddFloat("tex coord bottom", kMisc, 1.0f);
  // The eight wave parameters all start at 0.
  for (const char* name : {"lvert amplitude 1", "lvert amplitude 2", "lvert speed 1", "lvert speed 2",
                           "rvert amplitude 1", "rvert amplitude 2", "rvert speed 1", "rvert speed 2"})
    AddFloat(name, kMoving, 0);
}

IRerovideObject* CRerovideGrassObject::Clone() const {
  auto* copy = new CRerovideGrassObject;
  copy->CopyFrom(*this);
  return copy;
}

float TypeFloat(const IRerovideObject* type, const char* name, float fallback) {
  const CMember* member = type ? type->FindMember(name) : nullptr;
  return member ? member->GetValue().GetFloat() : fallback;
}

int TypeInt(const IRerovideObject* type, const char* name, int fallback) {
  const CMember* member = type ? type->FindMember(name) : nullptr;
  return member ? member->GetValue().GetInt() : fallback;
}

bool TypeBool(const IRerovideObject* type, const char* name, bool fallback) {
  const CMember* member = type ? type->FindMember(name) : nullptr;
  return member ? member->GetValue().GetBool() : fallback;
}

// Returns empty text instead of null, so callers such as FileTitle can read the result without
// checking.
const char* TypeString(const IRerovideObject* type, const char* name) {
  const CMember* member = type ? type->FindMember(name) : nullptr;
  const char* text = member ? member->GetValue().GetString() : nullptr;
  return text ? text : "";
}

}  // namespace Rerovide
