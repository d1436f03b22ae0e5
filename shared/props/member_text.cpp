// Property text: member blocks written with fs::file and read back from
// parsed definition-script trees.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"
#include "shared/props/member.h"
#include "shared/props/number_text.h"

namespace {

// 3 x 255 blanks is the deepest line a member block writes.
const int kMaxIndent = 765;
const int kMaxMemberIndent = 255;
// A file may declare any enum count; more names than this are refused.
const int kMaxEnumCount = 65536;

void WriteLine(fs::file& file, int indent, const std::string& text) {
  if (indent < 0) indent = 0;
  if (indent > kMaxIndent) indent = kMaxIndent;
  std::string line;
  line.reserve(indent + text.size());
  for (int i = 0; i < indent; ++i) line += ' ';
  line += text;
  // A plain write: a formatted one drops lines past its largest buffer.
  file.Write(line.data(), static_cast<int>(line.size()));
}

std::string Quoted(const char* text) { return Props_QuoteText(text); }

std::string Decimal(long long value) { return std::to_string(value); }

// Arguments of the wrong type count as 0 or a null text.
const CTCPARSE_PARAM* Argument(const CTCPARSE_KEYWORD* node, int index) {
  const CTCPARSE_PARAM* param = node->params;
  for (; param && index > 0; --index) param = param->next;
  return param;
}

int IntArgument(const CTCPARSE_KEYWORD* node, int index) {
  const CTCPARSE_PARAM* param = Argument(node, index);
  return param && param->type == CTCPARSE_TYPE_INT ? static_cast<const CTCPARSE_INT*>(param)->value : 0;
}

float FloatArgument(const CTCPARSE_KEYWORD* node, int index) {
  const CTCPARSE_PARAM* param = Argument(node, index);
  return param && param->type == CTCPARSE_TYPE_FLOAT ? static_cast<const CTCPARSE_FLOAT*>(param)->value
                                                     : 0.0f;
}

const char* StringArgument(const CTCPARSE_KEYWORD* node, int index) {
  const CTCPARSE_PARAM* param = Argument(node, index);
  return param && param->type == CTCPARSE_TYPE_STRING ? static_cast<const CTCPARSE_STRING*>(param)->value
                                                      : nullptr;
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value, "float is 32 bits");
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

bool CMemberValue::SaveToIniFile(fs::file& file, int indentation) const {
  std::string line;
  switch (m_type) {
    case MEMBER_CHAR: {
      char c[2] = {GetChar(), 0};
      line = "char_member_value( " + Quoted(c) + " )\n";
      break;
    }
    case MEMBER_BYTE:
      line = "byte_member_value( " + Decimal(GetByte()) + " )\n";
      break;
    case MEMBER_INT:
      line = "int_member_value( " + Decimal(GetInt()) + " )\n";
      break;
    case MEMBER_FLOAT: {
      float value = GetFloat();
      if (!std::isfinite(value)) {
        Log_Printf("[CMemberValue::SaveToIniFile] non-finite float\n");
        value = 0.0f;
      }
      line = "float_member_value( " + Props_FormatFixed(value, 5, 6) + " )\n";
      break;
    }
    case MEMBER_STRING:
    case MEMBER_OBJECTREFLIST: {
      const bool string = m_type == MEMBER_STRING;
      if (!m_value.text) {
        WriteLine(file, indentation, "");
        Log_Printf("[CMemberValue::SaveToIniFile] save %s which is NULL\n",
                   string ? "string" : "object ref list");
        return false;
      }
      line = std::string(string ? "string" : "objectreflist") + "_member_value( " + Quoted(m_value.text) +
             " )\n";
      break;
    }
    case MEMBER_BOOL:
      line = std::string("bool_member_value( ") + (GetBool() ? "1" : "0") + " )\n";
      break;
    case MEMBER_OBJECTREF:
      line = "objectref_member_value( " + Decimal(GetInt()) + " )\n";
      break;
    default:
      WriteLine(file, indentation, "");
      Log_Printf("[CMemberValue::SaveToIniFile] unsupported type\n");
      return false;
  }
  WriteLine(file, indentation, line);
  return true;
}

void CMemberValue::SaveIntLine(fs::file& file, int indentation, int value) {
  WriteLine(file, indentation, "int_member_value( " + Decimal(value) + " )\n");
}

bool CMemberValue::LoadIni(const CTCPARSE_KEYWORD* node, std::string& typeName) {
  if (!node) {
    Log_Printf("[CMemberValue::LoadIni] no key\n");
    return false;
  }
  if (!node->IsNamed("member_value")) {
    Log_Printf("[CMemberValue::LoadIni] no member_value key\n");
    return false;
  }
  const CTCPARSE_KEYWORD* value = node->child;
  if (!value) {
    Log_Printf("[CMemberValue::LoadIni] no value\n");
    return false;
  }
  if (value->IsNamed("char_member_value")) {
    const char* text = StringArgument(value, 0);
    SetType(MEMBER_CHAR);
    SetScalarWords(text ? static_cast<unsigned char>(text[0]) : 0, 0, 0);
    typeName = "char";
  } else if (value->IsNamed("byte_member_value")) {
    SetType(MEMBER_BYTE);
    SetScalarWords(static_cast<uint32_t>(IntArgument(value, 0)) & 0xFF, 0, 0);
    typeName = "byte";
  } else if (value->IsNamed("int_member_value")) {
    SetType(MEMBER_INT);
    SetScalarWords(static_cast<uint32_t>(IntArgument(value, 0)), 0, 0);
    typeName = "int";
  } else if (value->IsNamed("objectref_member_value")) {
    SetType(MEMBER_OBJECTREF);
    SetScalarWords(static_cast<uint32_t>(IntArgument(value, 0)), 0, 0);
    typeName = "Game Object";
  } else if (value->IsNamed("float_member_value")) {
    SetType(MEMBER_FLOAT);
    SetScalarWords(FloatBits(FloatArgument(value, 0)), 0, 0);
    typeName = "float";
  } else if (value->IsNamed("string_member_value")) {
    SetType(MEMBER_STRING);
    SetValue(reinterpret_cast<uintptr_t>(StringArgument(value, 0)), 0, 0);
    typeName = "string";
  } else if (value->IsNamed("bool_member_value")) {
    SetType(MEMBER_BOOL);
    SetScalarWords(IntArgument(value, 0) != 0 ? 1 : 0, 0, 0);
    typeName = "bool";
  } else if (value->IsNamed("objectreflist_member_value")) {
    SetType(MEMBER_OBJECTREFLIST);
    SetValue(reinterpret_cast<uintptr_t>(StringArgument(value, 0)), 0, 0);
    typeName = "string";
  } else {
    Log_Printf("[CMemberValue::LoadIni] unrecognized type\n");
    return false;
  }
  return true;
}

bool CMember::SaveIniFileHeader(fs::file& file) {
  if (file.Printf("%s", MEMBER_INI_FILE_HEADER) <= 0) {
    Log_Printf("[CMember::SaveIniFileHeader] failed to save header\n");
    return false;
  }
  return true;
}

bool CMember::SaveToIniFile(fs::file& file, int indent) const {
  if (indent < 0) indent = 0;
  if (indent > kMaxMemberIndent) indent = kMaxMemberIndent;
  const int inner = 2 * indent;
  WriteLine(file, indent, "member()\n");
  WriteLine(file, indent, "{\n");
  WriteLine(file, inner, "member_name( " + Quoted(m_name.c_str()) + " )\n");
  if (IsSavedAsEnum()) {
    WriteLine(file, inner, "member_enum( " + Decimal(GetEnumCount()) + " )\n");
    WriteLine(file, inner, "{\n");
    for (int i = 0; i < GetEnumCount(); ++i)
      WriteLine(file, 3 * indent,
                "member_enum_string( " + Decimal(i) + ", " + Quoted(m_enumNames[i].c_str()) + " )\n");
    WriteLine(file, inner, "}\n");
  }
  WriteLine(file, inner, "member_value()\n");
  WriteLine(file, inner, "{\n");
  if (IsSavedAsEnum()) {
    CMemberValue::SaveIntLine(file, indent + 4, m_value.GetType() == MEMBER_INT ? m_value.GetInt() : 0);
  } else if (!m_value.SaveToIniFile(file, indent + 4)) {
    Log_Printf("[CMember::SaveToIniFile] member %s failed to save value\n", m_name.c_str());
  }
  WriteLine(file, inner, "}\n");
  WriteLine(file, indent, "}\n");
  return true;
}

// A load that runs out of memory fails like any other.
bool CMember::LoadIniFileKey(const CTCPARSE_KEYWORD* node) try {
  if (!node) {
    Log_Printf("[CMember::LoadIniFileKey] no key\n");
    return false;
  }
  if (!node->IsNamed("member")) return true;
  for (const CTCPARSE_KEYWORD* child = node->child; child; child = child->next) {
    if (child->IsNamed("member_name")) {
      SetName(StringArgument(child, 0));
    } else if (child->IsNamed("member_enum")) {
      int count = IntArgument(child, 0);
      if (count > kMaxEnumCount) {
        Log_Printf("[CMember::LoadIniFileKey] enum count out of range\n");
        return false;
      }
      m_enumKind = 1;
      // Names are made for the entries present, not for the declared count,
      // so that memory follows the text.
      int entries = 0;
      for (const CTCPARSE_KEYWORD* entry = child->child; entry && entries < count; entry = entry->next)
        if (entry->IsNamed("member_enum_string")) ++entries;
      SetEnumCount(entries);
      for (const CTCPARSE_KEYWORD* entry = child->child; entry; entry = entry->next) {
        if (!entry->IsNamed("member_enum_string")) continue;
        const char* text = StringArgument(entry, 1);
        SetEnumString(IntArgument(entry, 0), text ? text : "");
      }
    } else if (child->IsNamed("member_value")) {
      std::string typeName;
      if (!m_value.LoadIni(child, typeName)) {
        Log_Printf("[CMember::LoadIniFileKey] failed to load value\n");
        return false;
      }
      m_typeName = m_enumKind == 1 ? "String" : typeName;
    }
  }
  return true;
} catch (const std::bad_alloc&) {
  Log_Printf("[CMember::LoadIniFileKey] out of memory\n");
  return false;
}
