/*
 * Keeps the attributes every height function shares: an owned list of uniquely named `CMember`s in
 * category "Parameters", searched by name in a straight pass. Constructors of derived functions
 * add their attributes through `AddOwn`. Callers then copy values in and out with `SetAttribute`
 * and `GetAttribute`, and operations read them through `ReadInt`, `ReadFloat`, `ReadBool` and
 * `ReadMode`. `Save` and `Load` turn the list into a `function( "name" ) { member ... }` block and
 * back. `Clone` makes the same class through `CreateSame` and then replaces its attributes with
 * copies of this function's.
 */
#include "plugins/landrik/stroke/base_function.h"

#include <cmath>

#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"
#include "shared/plugin/plugin_module.h"
#include "shared/props/member.h"

namespace Landrik {
namespace {

const char kCategory[] = "Parameters";

// A float attribute must hold a finite number.
bool FiniteValue(const CMember& member) {
  // Non-float members always pass. A float passes only when finite, so NaN and infinity cannot
  // enter through `SetAttribute` or `Load`.
  return member.GetType() != MEMBER_FLOAT || std::isfinite(member.GetValue().GetFloat());
}

void WriteIndent(fs::file* file, int indent) {
  // One space per level. For example, a block at indent 4 writes its members at 6.
  for (int i = 0; i < indent; ++i) file->Write(" ", 1);
}

}  // namespace

// `cursorId` 0 leaves no cursor, and `SetCursor` then logs `noCursor` and returns false.
CLandrikBaseFunction::CLandrikBaseFunction(const SFunctionTexts& texts, int cursorId)
    : m_cursor(cursorId ? LoadOwnCursor(cursorId) : nullptr), m_texts(texts) {}

CLandrikBaseFunction::~CLandrikBaseFunction() { Members_Delete(m_attributes); }

HCURSOR CLandrikBaseFunction::LoadOwnCursor(int id) {
  // Loads from the plug-in module's own resources, such as the `IDC_CURSOR_*` ids in `kResources`,
  // not from system cursors.
  return LoadCursorA(Plugin_GetModuleHandle(), MAKEINTRESOURCEA(id));
}

CMember* CLandrikBaseFunction::MakeIntAttribute(const char* name, int value) {
  CMember* member = new CMember(name, MEMBER_INT, &value, kCategory, 0);
  member->SetTypeName("int");
  return member;
}

CMember* CLandrikBaseFunction::MakeFloatAttribute(const char* name, float value) {
  CMember* member = new CMember(name, MEMBER_FLOAT, &value, kCategory, 0);
  member->SetTypeName("float");
  return member;
}

CMember* CLandrikBaseFunction::MakeBoolAttribute(const char* name, bool value) {
  CMember* member = new CMember(name, MEMBER_BOOL, &value, kCategory, 0);
  member->SetTypeName("bool");
  return member;
}

CMember* CLandrikBaseFunction::MakeModeAttribute() {
  CMember* member = MakeIntAttribute("Mode", 0);
  // Enumeration kind 1 is what `ReadMode` requires. Strings 0..2 match `MODE_DEFAULT`..`MODE_MAX`,
  // and index 0 selects "Default".
  member->SetEnumKind(1);
  member->SetEnumCount(3);
  member->SetEnumString(MODE_DEFAULT, "Default");
  member->SetEnumString(MODE_MIN, "Min");
  member->SetEnumString(MODE_MAX, "Max");
  member->SetEnumIndex(0);
  return member;
}

int CLandrikBaseFunction::ModeWithKeys(int mode) {
  // Bit 0x8000 means the key is down now. Alt is tested last, so with Control and Alt both held
  // the result is `MODE_MAX`.
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) mode = MODE_MIN;
  if (GetAsyncKeyState(VK_MENU) & 0x8000) mode = MODE_MAX;
  return mode;
}

void CLandrikBaseFunction::AddOwn(CMember* member, const char* failure) {
  // When refused, the member is logged and freed, so the caller never owns it after this call.
  if (!AddAttribute(member)) {
    Log_Printf(failure, member->GetName().c_str());
    delete member;
  }
}

CMember* CLandrikBaseFunction::FindAttribute(const char* name) {
  if (!name) {
    Log_Printf("[CLandrikBaseFunction::FindAttribute] pszName == NULL\n");
    return nullptr;
  }
  // Names are unique, so the first exact match is the only one.
  for (CMember* member : m_attributes)
    if (member->GetName() == name) return member;
  return nullptr;
}

bool CLandrikBaseFunction::AddAttribute(CMember* member) {
  if (!member) {
    Log_Printf("[CLandrikBaseFunction::AddAttribute] pMember == NULL\n");
    return false;
  }
  // A duplicate is refused. On false the caller still owns the member, and both `AddOwn` and
  // `Load` delete it.
  if (FindAttribute(member->GetName().c_str())) {
    Log_Printf("[CLandrikBaseFunction::AddAttribute] there is attribute with name: %s\n", member->GetName().c_str());
    return false;
  }
  m_attributes.push_back(member);
  return true;
}

bool CLandrikBaseFunction::SetAttribute(const CMember* value) {
  if (!value) {
    Log_Printf("[CLandrikBaseFunction::SetAttribute] pAttribute == NULL\n");
    return false;
  }
  CMember* attribute = FindAttribute(value->GetName().c_str());
  if (!attribute) {
    Log_Printf("[CLandrikBaseFunction::SetAttribute] no attribute with name: %s\n", value->GetName().c_str());
    return false;
  }
  // A non-finite float leaves the stored attribute unchanged but returns false without a log.
  if (!FiniteValue(*value)) return false;
  attribute->CopyFrom(*value);
  return true;
}

bool CLandrikBaseFunction::GetAttribute(CMember* inOut) {
  if (!inOut) {
    Log_Printf("[CLandrikBaseFunction::GetAttribute] pAttribute == NULL\n");
    return false;
  }
  CMember* attribute = FindAttribute(inOut->GetName().c_str());
  if (!attribute) {
    Log_Printf("[CLandrikBaseFunction::GetAttribute] no attribute %s", inOut->GetName().c_str());
    return false;
  }
  // `inOut` is overwritten from the stored attribute, so afterwards its type is the stored one.
  // The `Read*` methods check that type.
  inOut->CopyFrom(*attribute);
  return true;
}

void CLandrikBaseFunction::GetAttributes(std::list<CMember*>* out) {
  if (!out) {
    Log_Printf("[CLandrikBaseFunction::GetAttributes] plstAttributes == NULL\n");
    return;
  }
  // Appends new copies to whatever `out` already holds; the caller frees them.
  Members_AppendCopies(m_attributes, *out);
}

bool CLandrikBaseFunction::ReadInt(const char* name, int* out) {
  CMember member(name, MEMBER_INT, nullptr, nullptr, 0);
  // Because `GetAttribute` overwrites the temporary member's type, an attribute stored as float
  // makes this return false and leaves `*out` untouched.
  if (!GetAttribute(&member) || member.GetType() != MEMBER_INT) return false;
  *out = member.GetValue().GetInt();
  return true;
}

bool CLandrikBaseFunction::ReadFloat(const char* name, float* out) {
  CMember member(name, MEMBER_FLOAT, nullptr, nullptr, 0);
  if (!GetAttribute(&member) || member.GetType() != MEMBER_FLOAT) return false;
  *out = member.GetValue().GetFloat();
  // `*out` is already written when a non-finite value makes this return false.
  return std::isfinite(*out);
}

bool CLandrikBaseFunction::ReadBool(const char* name, bool* out) {
  CMember member(name, MEMBER_BOOL, nullptr, nullptr, 0);
  if (!GetAttribute(&member) || member.GetType() != MEMBER_BOOL) return false;
  *out = member.GetValue().GetBool();
  return true;
}

int CLandrikBaseFunction::ReadMode(int* out) {
  CMember member("Mode", MEMBER_INT, nullptr, nullptr, 0);
  if (!GetAttribute(&member) || member.GetType() != MEMBER_INT) return 0;
  const int value = member.GetValue().GetInt();
  // For example, a stored 5 with kind 1 returns 1 with `MODE_DEFAULT`, while a stored -1 returns
  // -1 and `*out` is not written.
  if (member.GetEnumKind() != 1 || value == -1) return -1;
  *out = value >= MODE_DEFAULT && value <= MODE_MAX ? value : MODE_DEFAULT;
  return 1;
}

bool CLandrikBaseFunction::SetCursor() {
  if (!m_cursor) {
    Log_Printf("%s", m_texts.noCursor);
    return false;
  }
  ::SetCursor(m_cursor);
  return true;
}

ILandrikFunction* CLandrikBaseFunction::Clone() {
  CLandrikBaseFunction* clone = CreateSame();
  // `CreateSame` gives the constructor's attributes. Those are freed and replaced so that edited
  // values carry over into the clone.
  Members_Delete(clone->m_attributes);
  Members_AppendCopies(m_attributes, clone->m_attributes);
  clone->m_cursor = CloneCursor();
  return clone;
}

bool CLandrikBaseFunction::Save(fs::file* file, int indent) {
  const char* name = GetClassName();
  if (!name) {
    Log_Printf("%s", m_texts.saveNoName);
    return false;
  }
  // The name is checked first, so a function without a class name logs even when `file` is null.
  if (!file) return false;
  if (indent < 0) indent = 0;
  WriteIndent(file, indent);
  file->Printf("function( \"%s\" )\n", name);
  WriteIndent(file, indent);
  file->Printf("{\n");
  for (const CMember* member : m_attributes)
    if (!member->SaveToIniFile(*file, indent + 2)) {
      Log_Printf("[CLandrikBaseFunction::Save] failed to save member %s\n", member->GetName().c_str());
      return false;
    }
  WriteIndent(file, indent);
  file->Printf("}\n");
  return true;
}

// Members that fail to read, hold a non-finite number or repeat a name are
// dropped.
bool CLandrikBaseFunction::Load(const CTCPARSE_KEYWORD* first) {
  if (!first) {
    Log_Printf("[CLandrikBaseFunction::Load] no key\n");
    return false;
  }
  // Existing attributes are freed before reading. A block with no "member" keys therefore leaves
  // none, and the method still returns true.
  Members_Delete(m_attributes);
  for (const CTCPARSE_KEYWORD* key = first; key; key = key->next) {
    if (!key->IsNamed("member")) continue;
    CMember* member = new CMember();
    if (!member->LoadIniFileKey(key) || !FiniteValue(*member) || !AddAttribute(member)) delete member;
  }
  return true;
}

}  // namespace Landrik
