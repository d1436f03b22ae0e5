/*
 * Implements CMember: construction, category parsing, state bits, enumeration names and deep
 * copying. The value and the default always get their type together through SetType. The state
 * word keeps a two-bit value state in bits 2-3, from which RefreshStateFlags derives the display
 * bits, recursing into sub-object and list values. CopyFrom rebuilds a member from another one but
 * does not copy its owned objects, which each member deletes itself.
 */
#include "shared/props/member.h"

#include <cstring>

#include "shared/props/class_definition.h"

namespace {

const char kUnnamed[] = "<unnamed>";
const char kNoCategory[] = "<no category>";
const size_t kMaxCategoryText = 511;

void RefreshMembers(const std::list<CMember*>& members) {
  for (CMember* member : members) member->RefreshStateFlags();
}

}  // namespace

// The type name is left empty here.
CMember::CMember() : m_name(kUnnamed), m_category(kNoCategory) { SetType(MEMBER_STRING); }

CMember::CMember(const char* name, const char* category, int state)
    : m_name(name ? name : kUnnamed), m_typeName("String"), m_state(state) {
  SetType(MEMBER_STRING);
  SetCategory(category);
}

CMember::CMember(const char* name, int type, const void* initial, const char* category, int state)
    : m_name(name ? name : kUnnamed), m_typeName("?"), m_state(state) {
  SetType(type);
  if (initial) m_value.SetFromData(initial);
  SetCategory(category);
}

CMember::~CMember() { DeleteOwnedObjects(); }

void CMember::SetType(int type) {
  m_value.SetType(type);
  m_default.SetType(type);
  // The sub-object flag is set for this type but never cleared by a later change of type.
  if (type == MEMBER_SUBOBJECT) m_subObjectFlag = true;
}

void CMember::SetName(const char* name) { m_name = name ? name : ""; }

void CMember::SetCategory(const char* text) {
  m_description.clear();
  m_categoryFlag = false;
  if (!text) {
    m_category = kNoCategory;
    return;
  }
  // Only the first 511 characters are read. For example, "\\Look;Colour;x" sets the flag, gives
  // category "Look" and description "Colour", and drops "x".
  std::string rest(text, strnlen(text, kMaxCategoryText));
  if (!rest.empty() && rest[0] == '\\') {
    m_categoryFlag = true;
    rest.erase(0, 1);
  }
  size_t first = rest.find(';');
  m_category = rest.substr(0, first);
  // Without a ';' the description stays empty.
  if (first == std::string::npos) return;
  size_t second = rest.find(';', first + 1);
  m_description =
      rest.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

const char* CMember::GetTypeName() const {
  // The static buffer is shared by all members, so a second call overwrites the text from the
  // first; "Array[4]" gives "Array".
  static std::string shown;
  shown = m_typeName.substr(0, m_typeName.find('['));
  return shown.c_str();
}

void CMember::SetState(int valueState) {
  // Only the low two bits of valueState are used: state 0x45 with value state 2 becomes 0x41 | 8 =
  // 0x49.
  m_state = (m_state & ~(3 << MEMBER_VALUE_STATE_SHIFT)) | ((valueState & 3) << MEMBER_VALUE_STATE_SHIFT);
}

void CMember::RefreshStateFlags() {
  switch (GetValueState()) {
    case MEMBER_STATE_OWN:
      m_state &= ~(MEMBER_SHOWN_DEFAULT | MEMBER_SHOWN_SEVERAL);
      break;
    case MEMBER_STATE_DEFAULT:
      m_state = (m_state | MEMBER_SHOWN_DEFAULT) & ~MEMBER_SHOWN_SEVERAL;
      break;
    // The shown-as-default bit is left as it was here, and value state 3 changes no display bit.
    case MEMBER_STATE_SEVERAL:
      m_state |= MEMBER_SHOWN_SEVERAL;
      break;
    default:
      break;
  }
  // The display bits of nested members are refreshed as well, whatever their own value states.
  if (const CClassDefinition* object = m_value.GetObject()) {
    RefreshMembers(object->GetMembers());
    RefreshMembers(object->GetSecondMembers());
  }
  if (const std::list<CMember*>* list = m_value.GetList()) RefreshMembers(*list);
}

void CMember::SetEnumCount(int count) {
  // A negative count gives no names.
  m_enumNames.assign(count > 0 ? static_cast<size_t>(count) : 0, std::string());
}

bool CMember::GetEnumString(int index, std::string& out) const {
  if (index < 0 || index >= GetEnumCount()) {
    out.clear();
    return false;
  }
  out = m_enumNames[index];
  return true;
}

bool CMember::SetEnumString(int index, const std::string& text) {
  if (index < 0 || index >= GetEnumCount()) return false;
  m_enumNames[index] = text;
  return true;
}

bool CMember::SetEnumIndex(int index) {
  // Only enum kind 1 accepts an index.
  if (m_enumKind != 1 || index < 0 || index >= GetEnumCount()) return false;
  m_value.SetType(MEMBER_INT);
  m_value.SetValue(static_cast<uint32_t>(index), 0, 0);
  return true;
}

bool CMember::GetEnumText(std::string& out) const {
  if (m_enumKind != 1 || m_value.GetType() != MEMBER_INT) {
    out.clear();
    return false;
  }
  return GetEnumString(m_value.GetInt(), out);
}

void CMember::CopyFrom(const CMember& other) {
  if (&other == this) return;
  m_name = other.m_name;
  m_category = other.m_category;
  SetType(other.GetType());
  // Copied after SetType, so the other member's flag wins over the one SetType may have set.
  m_subObjectFlag = other.m_subObjectFlag;
  m_typeName = other.m_typeName;
  m_categoryFlag = other.m_categoryFlag;
  m_description = other.m_description;
  m_enumKind = other.m_enumKind;
  m_enumNames = other.m_enumNames;
  // For kind 1 the value becomes an int index, 0 when the source value is not an int. In that case
  // the types differ and the later CopyFrom of the value is skipped.
  if (m_enumKind == 1) {
    int index = other.m_value.GetType() == MEMBER_INT ? other.m_value.GetInt() : 0;
    m_value.SetType(MEMBER_INT);
    m_value.SetValue(static_cast<uint32_t>(index), 0, 0);
  }
  m_state = other.m_state;
  // SetType made the types equal unless the enum branch changed the value to int.
  if (m_value.GetType() == other.m_value.GetType()) m_value.CopyFrom(other.m_value);
  // A loaded member's default may still have its old type: then it is cleared.
  if (m_default.GetType() == other.m_default.GetType())
    m_default.CopyFrom(other.m_default);
  else
    m_default.SetValue(0, 0, 0);
}

void CMember::AddOwnedObject(COwnedObject* object) {
  if (object) m_ownedObjects.push_back(object);
}

void CMember::DeleteOwnedObjects() {
  for (COwnedObject* object : m_ownedObjects) delete object;
  // The list is emptied so it holds no deleted pointers afterwards.
  m_ownedObjects.clear();
}

// Each copy is a new heap member that belongs to `to`.
void Members_AppendCopies(const std::list<CMember*>& from, std::list<CMember*>& to) {
  for (const CMember* member : from) {
    auto* copy = new CMember;
    copy->CopyFrom(*member);
    to.push_back(copy);
  }
}

void Members_Delete(std::list<CMember*>& members) {
  for (CMember* member : members) delete member;
  // Emptied so the list holds no deleted pointers.
  members.clear();
}
