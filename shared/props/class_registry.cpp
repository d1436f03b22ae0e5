/*
 * Implements a registry that owns class definitions, finds them by case-insensitive name, creates
 * fresh definitions from them and answers derivation questions. A process-wide pointer, set and
 * read through the Props_ functions, gives library code one registry to use. CreateDefinition
 * copies a registered definition's members with their state reset to "default", and IsDerivedFrom
 * walks base names recursively with a visited set so cycles end.
 */
#include "shared/props/class_registry.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/crt/crt.h"
#include "shared/props/class_definition.h"
#include "shared/props/member.h"

namespace {

// Only stored here; nothing in this file deletes the registry it points to.
CClassRegistry* g_registry = nullptr;

// MEMBER_SHOWN_DEFAULT (1) combined with value state default (1 << 2 = 4) gives 5.
const int kCreatedState = MEMBER_SHOWN_DEFAULT | (MEMBER_STATE_DEFAULT << MEMBER_VALUE_STATE_SHIFT);

void CopyMembersAsDefault(const std::list<CMember*>& from, CClassDefinition& to, bool second) {
  for (const CMember* member : from) {
    CMember* copy = second ? to.AddSecondMember(*member) : to.AddMember(*member);
    // Clears bits 0-3, the display bits and the value state, and keeps higher bits such as
    // MEMBER_HIDDEN.
    copy->SetStateFlags((copy->GetStateFlags() & ~0xF) | kCreatedState);
  }
}

// The name test is exact, while the lookup through FindClass ignores case. A definition already
// visited answers false, which ends cycles such as A based on B and B based on A.
bool DerivesFrom(const CClassRegistry& registry, const char* className, const char* baseName,
                 std::set<const CClassDefinition*>& visited) {
  if (std::string(className) == baseName) return true;
  const CClassDefinition* definition = registry.FindClass(className);
  // An unknown class answers false unless its name matched exactly above.
  if (!definition || !visited.insert(definition).second) return false;
  for (const std::string& base : definition->GetBaseNames())
    if (DerivesFrom(registry, base.c_str(), baseName, visited)) return true;
  return false;
}

}  // namespace

void Props_SetClassRegistry(CClassRegistry* registry) { g_registry = registry; }

CClassRegistry* Props_GetClassRegistry() { return g_registry; }

CClassRegistry::~CClassRegistry() {
  for (CClassDefinition* definition : m_classes) delete definition;
}

void CClassRegistry::Register(CClassDefinition* definition) {
  // The duplicate check is a linear search by pointer.
  if (!definition || std::find(m_classes.begin(), m_classes.end(), definition) != m_classes.end()) return;
  m_classes.push_back(definition);
}

CClassDefinition* CClassRegistry::FindClass(const char* name) const {
  if (!name) return nullptr;
  for (CClassDefinition* definition : m_classes)
    if (_stricmp(definition->GetName().c_str(), name) == 0) return definition;
  return nullptr;
}

CClassDefinition* CClassRegistry::CreateDefinition(const char* name) const {
  const CClassDefinition* source = FindClass(name);
  if (!source) return nullptr;
  // Choice names and owned objects are not copied, and the flags keep the constructor's value of
  // 1.
  auto* definition = new CClassDefinition;
  definition->SetName(source->GetName().c_str());
  definition->SetSecondText(source->GetSecondText().c_str());
  for (const std::string& base : source->GetBaseNames()) definition->AddBaseClass(base.c_str());
  CopyMembersAsDefault(source->GetMembers(), *definition, false);
  CopyMembersAsDefault(source->GetSecondMembers(), *definition, true);
  return definition;
}

bool CClassRegistry::IsDerivedFrom(const char* className, const char* baseName) const {
  // Null names answer false without a lookup.
  if (!className || !baseName) return false;
  std::set<const CClassDefinition*> visited;
  return DerivesFrom(*this, className, baseName, visited);
}
