// Editor actions: named, parameterised operations that a plug-in registers
// with the editor and that the editor runs at once or from its job list.
#pragma once

#include <list>
#include <string>

#include "shared/props/member.h"
#include "shared/props/property_object.h"

// Declarations prefixed to a job-list text: the member keywords and the
// "ActionSpecData" block.
inline constexpr char kJobListDeclarations[] = MEMBER_INI_FILE_HEADER "!ActionSpecData()\n";

// Action flag bits.
enum { EDITOR_ACTION_JOBLIST = 0x4 };

class IEditorAction : public IPropertyObject {
 public:
  // A new action of the same class, made with the copy constructor.
  virtual IEditorAction* Clone() const = 0;
  virtual int GetID() const = 0;
  // The key under which the action is run.
  virtual const char* GetName() const = 0;
  virtual std::string GetDescription() const = 0;
  // Runs the action on the caller's object list (or its own choice when
  // null) with the caller's parameters (or its current member values when
  // null).
  virtual int Process(void* objects, void* parameters) = 0;
  virtual int SetFlags(int mask, bool on) = 0;
  virtual int TestFlags(int mask) const = 0;
  virtual void WriteSpec(fs::file& file) const = 0;
  virtual void ReadSpec(const CTCPARSE_KEYWORD* node) = 0;
  virtual void SetID(int id) = 0;
};

class CEditorAction : public IEditorAction {
 public:
  CEditorAction() = default;  // id -1, flags 0, no members
  // Copies the flags and every member (in order); the copy's id is -1.
  CEditorAction(const CEditorAction& other);
  CEditorAction& operator=(const CEditorAction&) = delete;
  ~CEditorAction() override;  // deletes the members

  std::list<CMember*>& GetMembers() override { return m_members; }
  const std::list<CMember*>& GetMembers() const override { return m_members; }
  CMember* FindMember(const char* name) override;
  const CMember* FindMember(const char* name) const override;

  int GetID() const override { return m_id; }
  void SetID(int id) override { m_id = id; }
  // The name; a null name gives "".
  std::string GetDescription() const override;
  // Sets or clears the mask bits; returns flags & mask after the change.
  int SetFlags(int mask, bool on) override;
  int TestFlags(int mask) const override { return m_flags & mask; }
  // Each member as a member block at indentation 2.
  void WriteSpec(fs::file& file) const override;
  // Null does nothing; otherwise the members are replaced by one member per
  // "Member" child of the node.
  void ReadSpec(const CTCPARSE_KEYWORD* node) override;

  // Appends and takes ownership; null is ignored.
  void AddMember(CMember* member);

 protected:
  // Appends one member per "Member" child of `node` to `members`.
  static void ReadMembers(const CTCPARSE_KEYWORD* node, std::list<CMember*>& members);
  // The "ActionSpecData" block of an action with data of its own: written
  // only when `data` is not empty, members at indentation 4.
  static void WriteSpecData(fs::file& file, const std::list<CMember*>& data);
  // Null does nothing; otherwise empties `data`, then reads the "Member"
  // children of every "ActionSpecData" child of `node` into it.
  static void ReadSpecData(const CTCPARSE_KEYWORD* node, std::list<CMember*>& data);

 private:
  int m_id = -1;
  int m_flags = 0;
  std::list<CMember*> m_members;
};

// An action meant for the editor's job list (flag bit value 4).
class CEditorActionJobList : public CEditorAction {
 public:
  CEditorActionJobList() { SetFlags(EDITOR_ACTION_JOBLIST, true); }
  CEditorActionJobList(const CEditorActionJobList& other) = default;
};
