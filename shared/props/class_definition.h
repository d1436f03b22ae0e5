// Description of a class of editor objects: name, base classes, choice names
// and two lists of owned members.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "shared/props/owned_object.h"

class CMember;

class CClassDefinition {
 public:
  CClassDefinition();  // both flags 1, everything else empty
  CClassDefinition(const CClassDefinition&) = delete;
  CClassDefinition& operator=(const CClassDefinition&) = delete;
  virtual ~CClassDefinition();

  const std::string& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name ? name : ""; }
  const std::string& GetSecondText() const { return m_secondText; }
  void SetSecondText(const char* text) { m_secondText = text ? text : ""; }
  unsigned char GetFlag(int index) const { return m_flags[index & 1]; }
  void SetFlag(int index, unsigned char value) { m_flags[index & 1] = value; }

  const std::vector<std::string>& GetBaseNames() const { return m_baseNames; }
  void AddBaseClass(const char* name);
  const std::vector<std::string>& GetChoiceNames() const { return m_choiceNames; }
  void AddChoiceName(const char* name);

  const std::list<CMember*>& GetMembers() const { return m_members; }
  const std::list<CMember*>& GetSecondMembers() const { return m_secondMembers; }
  std::list<COwnedObject*>& GetOwnedObjects() { return m_ownedObjects; }

  // Append a copy (CMember::CopyFrom) of `member` to the first or the second
  // list and return it.
  CMember* AddMember(const CMember& member);
  CMember* AddSecondMember(const CMember& member);

  // Copies the members of `other`, a definition of the same class, pair by
  // pair. Lists of different lengths are copied up to the shorter and logged.
  void CopyMemberValues(const CClassDefinition& other);

 private:
  unsigned char m_flags[2];
  std::string m_name;
  std::vector<std::string> m_baseNames;
  std::vector<std::string> m_choiceNames;
  std::list<CMember*> m_members;
  std::list<CMember*> m_secondMembers;
  std::list<COwnedObject*> m_ownedObjects;
  std::string m_secondText;
};
