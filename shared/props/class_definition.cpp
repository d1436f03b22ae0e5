/*
 * Implements the owning side of a class definition. Members are stored as heap copies made through
 * CMember::CopyFrom, and the destructor deletes both member lists and every owned object.
 * CopyMemberValues copies member data between two definitions by position in each list and logs
 * when the lengths differ.
 */
#include "shared/props/class_definition.h"

#include "shared/log/log.h"
#include "shared/props/member.h"

namespace {

// The copy belongs to the list and is freed by Members_Delete in the destructor.
CMember* AppendCopy(std::list<CMember*>& members, const CMember& member) {
  auto* copy = new CMember;
  copy->CopyFrom(member);
  members.push_back(copy);
  return copy;
}

// Copies pair by pair; answers false when the lists differ in length.
bool CopyPairs(std::list<CMember*>& to, const std::list<CMember*>& from) {
  auto target = to.begin();
  auto source = from.begin();
  // Stops at the shorter list: copying from three members onto two copies two and answers false.
  for (; target != to.end() && source != from.end(); ++target, ++source) (*target)->CopyFrom(**source);
  return to.size() == from.size();
}

}  // namespace

// Both flags start at 1.
CClassDefinition::CClassDefinition() : m_flags{1, 1} {}

CClassDefinition::~CClassDefinition() {
  Members_Delete(m_members);
  Members_Delete(m_secondMembers);
  for (COwnedObject* object : m_ownedObjects) delete object;
}

void CClassDefinition::AddBaseClass(const char* name) { m_baseNames.emplace_back(name ? name : ""); }

void CClassDefinition::AddChoiceName(const char* name) { m_choiceNames.emplace_back(name ? name : ""); }

CMember* CClassDefinition::AddMember(const CMember& member) { return AppendCopy(m_members, member); }

CMember* CClassDefinition::AddSecondMember(const CMember& member) {
  return AppendCopy(m_secondMembers, member);
}

void CClassDefinition::CopyMemberValues(const CClassDefinition& other) {
  // Copying onto itself is skipped.
  if (&other == this) return;
  // Both lists are copied before the check, so a mismatch in the first list does not stop the
  // second from being copied.
  bool first = CopyPairs(m_members, other.m_members);
  bool second = CopyPairs(m_secondMembers, other.m_secondMembers);
  if (!first || !second)
    Log_Printf("[CClassDefinition::CopyMemberValues] member lists of %s and %s differ\n", m_name.c_str(),
               other.m_name.c_str());
}
