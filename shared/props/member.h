// A named, typed, categorised property with a default value and, for
// enumerations, a list of value names.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "shared/props/member_value.h"
#include "shared/props/owned_object.h"

class CCondition;

// The keyword declarations with which a file of member blocks begins.
#define MEMBER_INI_FILE_HEADER                   \
  "!member()\n"                                  \
  "!member_name( s )\n"                          \
  "!member_enum( i )\n"                          \
  "!member_enum_string( i, s )\n"                \
  "!member_value()\n"                            \
  "//only first char of string is taken\n"       \
  "!char_member_value( s )\n"                    \
  "//valid values: [0, 255]\n"                   \
  "!byte_member_value( n )\n"                    \
  "!int_member_value( n )\n"                     \
  "//values have context meaning - be careful\n" \
  "!objectref_member_value( n )\n"               \
  "!float_member_value( f )\n"                   \
  "!string_member_value( s )\n"                  \
  "!bool_member_value( n )\n"                    \
  "!objectreflist_member_value( s )\n"           \
  "\n"

// State word bits.
enum {
  MEMBER_SHOWN_DEFAULT = 0x1,    // display: shown as default
  MEMBER_SHOWN_SEVERAL = 0x2,    // display: shown as several values
  MEMBER_VALUE_STATE_SHIFT = 2,  // bits 2-3: 0 own value, 1 default, 2 several disagree
  MEMBER_HIDDEN = 0x40,          // hidden by the member's conditions
};
enum { MEMBER_STATE_OWN = 0, MEMBER_STATE_DEFAULT = 1, MEMBER_STATE_SEVERAL = 2 };

class CMember {
 public:
  // "<unnamed>", category "<no category>", type string, empty type name.
  CMember();
  // A string member with type name "String".
  CMember(const char* name, const char* category, int state);
  // A member of `type` with type name "?"; `initial` (when not null) is read
  // with CMemberValue::SetFromData into the value.
  CMember(const char* name, int type, const void* initial, const char* category, int state);
  CMember(const CMember&) = delete;
  CMember& operator=(const CMember&) = delete;
  virtual ~CMember();

  CMemberValue& GetValue() { return m_value; }
  const CMemberValue& GetValue() const { return m_value; }
  CMemberValue& GetDefault() { return m_default; }
  const CMemberValue& GetDefault() const { return m_default; }
  int GetType() const { return m_value.GetType(); }
  // Type of value and default; 15 sets the sub-object flag.
  void SetType(int type);

  const std::string& GetName() const { return m_name; }
  void SetName(const char* name);  // null gives ""
  const std::string& GetCategory() const { return m_category; }
  const std::string& GetDescription() const { return m_description; }
  bool GetCategoryFlag() const { return m_categoryFlag; }
  bool GetSubObjectFlag() const { return m_subObjectFlag; }
  void SetSubObjectFlag(bool collapsed) { m_subObjectFlag = collapsed; }
  // "[\]category[;description[;ignored]]", at most 511 characters; null gives
  // "<no category>".
  void SetCategory(const char* text);

  // The type name cut at the first '[' (static buffer, valid until the next call).
  const char* GetTypeName() const;
  void SetTypeName(const char* name) { m_typeName = name ? name : ""; }

  int GetStateFlags() const { return m_state; }
  void SetStateFlags(int state) { m_state = state; }
  int GetValueState() const { return (m_state >> MEMBER_VALUE_STATE_SHIFT) & 3; }
  // Sets bits 2-3 only.
  void SetState(int valueState);
  // Derives display bits 0-1 from the value state, here and recursively in
  // the members of a sub-object or member list value.
  void RefreshStateFlags();

  int GetEnumKind() const { return m_enumKind; }
  void SetEnumKind(int kind) { m_enumKind = kind; }
  int GetEnumCount() const { return static_cast<int>(m_enumNames.size()); }
  void SetEnumCount(int count);  // count empty names, none for count <= 0
  // Each accepts an index only when 0 <= index < count.
  bool GetEnumString(int index, std::string& out) const;
  bool SetEnumString(int index, const std::string& text);
  bool SetEnumIndex(int index);  // enumerations only: the value becomes the int index
  bool GetEnumText(std::string& out) const;

  // Copies everything but the owned objects; copying onto itself does nothing.
  void CopyFrom(const CMember& other);

  std::list<COwnedObject*>& GetOwnedObjects() { return m_ownedObjects; }
  const std::list<COwnedObject*>& GetOwnedObjects() const { return m_ownedObjects; }
  void AddOwnedObject(COwnedObject* object);  // takes ownership; null ignored
  void DeleteOwnedObjects();

  // Conditions on other members' values, kept among the owned objects (one
  // per controlling member; a new one replaces the old). Null for a null
  // member or value, or operator 6 without a second value.
  CCondition* AddCondition(CMember* controlling, int op, const void* value, const void* second);
  void RemoveConditionOn(const CMember* controlling);
  // MEMBER_HIDDEN set when any condition does not hold, cleared otherwise.
  void UpdateHidden();

  // Property text. Write errors pass through as fs::file_exception.
  static bool SaveIniFileHeader(fs::file& file);
  // The member block at indentation `indent` (clamped to 0-255).
  bool SaveToIniFile(fs::file& file, int indent) const;
  // Fills the member from a "member" node.
  bool LoadIniFileKey(const CTCPARSE_KEYWORD* node);

 private:
  bool IsSavedAsEnum() const { return m_enumKind == 1 && !m_enumNames.empty(); }

  CMemberValue m_value;
  CMemberValue m_default;
  std::string m_name;
  std::string m_category;
  std::string m_typeName;
  int m_state = 0;
  std::vector<std::string> m_enumNames;
  bool m_categoryFlag = false;
  bool m_subObjectFlag = false;
  std::string m_description;
  int m_enumKind = 0;
  std::list<COwnedObject*> m_ownedObjects;
};

// Appends a CMember::CopyFrom copy of each member of `from` to `to`.
void Members_AppendCopies(const std::list<CMember*>& from, std::list<CMember*>& to);
// Deletes the members and empties the list.
void Members_Delete(std::list<CMember*>& members);
