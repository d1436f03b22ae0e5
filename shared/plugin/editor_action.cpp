/*
 * Implements the base editor action: an id, flag bits and an owned list of members, with copying,
 * lookup by name, and writing or reading the list as parse-tree keywords. Subclasses keep data of
 * their own through the protected static helpers, which reuse ReadMembers for an "ActionSpecData"
 * block.
 */
#include "shared/plugin/editor_action.h"

#include <cstring>

#include "shared/file/file.h"
#include "shared/parser/parse_tree.h"

// m_id is not copied, so it keeps its default of -1; each member is copied into the new list, so
// the two actions own separate members.
CEditorAction::CEditorAction(const CEditorAction& other) : IEditorAction(), m_flags(other.m_flags) {
  Members_AppendCopies(other.m_members, m_members);
}

CEditorAction::~CEditorAction() { Members_Delete(m_members); }

CMember* CEditorAction::FindMember(const char* name) {
  if (!name) return nullptr;
  for (CMember* member : m_members)
    if (member->GetName() == name) return member;
  return nullptr;
}

const CMember* CEditorAction::FindMember(const char* name) const {
  // Shares the search with the non-const overload; the cast only lets that overload be called, and
  // nothing is changed.
  return const_cast<CEditorAction*>(this)->FindMember(name);
}

std::string CEditorAction::GetDescription() const {
  const char* name = GetName();
  return name ? name : "";
}

int CEditorAction::SetFlags(int mask, bool on) {
  if (on)
    m_flags |= mask;
  else
    m_flags &= ~mask;
  // With flags 0x24, SetFlags(0x20, false) leaves 0x04 and returns 0.
  return m_flags & mask;
}

void CEditorAction::WriteSpec(fs::file& file) const {
  for (const CMember* member : m_members) member->SaveToIniFile(file, 2);
}

void CEditorAction::ReadSpec(const CTCPARSE_KEYWORD* node) {
  if (!node) return;
  // The old members are deleted first, so a node without any Member child leaves the action with
  // none.
  Members_Delete(m_members);
  ReadMembers(node, m_members);
}

void CEditorAction::AddMember(CMember* member) {
  if (member) m_members.push_back(member);
}

void CEditorAction::ReadMembers(const CTCPARSE_KEYWORD* node, std::list<CMember*>& members) {
  for (const CTCPARSE_KEYWORD* child = node->child; child; child = child->next) {
    if (!child->IsNamed("Member")) continue;
    // A member that fails to load is kept with what it read.
    auto* member = new CMember;
    member->LoadIniFileKey(child);
    members.push_back(member);
  }
}

void CEditorAction::WriteSpecData(fs::file& file, const std::list<CMember*>& data) {
  if (data.empty()) return;
  file.Printf("  ActionSpecData()\n  {\n");
  for (const CMember* member : data) member->SaveToIniFile(file, 4);
  file.Printf("  }\n");
}

void CEditorAction::ReadSpecData(const CTCPARSE_KEYWORD* node, std::list<CMember*>& data) {
  if (!node) return;
  Members_Delete(data);
  // Each ActionSpecData child appends its members, so two such blocks end up in one list.
  for (const CTCPARSE_KEYWORD* child = node->child; child; child = child->next)
    if (child->IsNamed("ActionSpecData")) ReadMembers(child, data);
}
