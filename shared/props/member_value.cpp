#include "shared/props/member_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"
#include "shared/props/number_text.h"

namespace {

const size_t kMaxDisplayText = 255;

// printf's "%d" / "%lld" of `value`, appended.
void AppendNumber(std::string& out, long long value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

uint32_t Low32(uintptr_t word) { return static_cast<uint32_t>(word & 0xFFFFFFFFu); }

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

char* CopyText(const char* text) { return text ? _strdup(text) : nullptr; }

std::list<CMember*>* CopyList(const std::list<CMember*>* source) {
  if (!source) return nullptr;
  auto* list = new std::list<CMember*>;
  Members_AppendCopies(*source, *list);
  return list;
}

// A registry-made definition of the source's class holding its member values.
CClassDefinition* CopyDefinition(const CClassDefinition* source) {
  if (!source) return nullptr;
  CClassRegistry* registry = Props_GetClassRegistry();
  CClassDefinition* copy = registry ? registry->CreateDefinition(source->GetName().c_str()) : nullptr;
  if (copy) copy->CopyMemberValues(*source);
  return copy;
}

void MarkShownAsDefault(const std::list<CMember*>& members) {
  for (CMember* member : members) member->SetStateFlags(member->GetStateFlags() | MEMBER_SHOWN_DEFAULT);
}

// Splits "a , b , c"; a missing separator repeats the last piece.
void ParseVector(const char* text, float out[3]) {
  static const char kSeparator[] = " , ";
  std::string pieces[3];
  std::string rest = text;
  for (int i = 0; i < 3; ++i) {
    size_t at = i < 2 ? rest.find(kSeparator) : std::string::npos;
    if (at == std::string::npos) {
      for (int j = i; j < 3; ++j) pieces[j] = rest;
      break;
    }
    pieces[i] = rest.substr(0, at);
    rest = rest.substr(at + sizeof kSeparator - 1);
  }
  for (int i = 0; i < 3; ++i) out[i] = Props_ParseFloat(pieces[i].c_str());
}

}  // namespace

CMemberValue::CMemberValue() : m_type(MEMBER_INT) { std::memset(&m_value, 0, sizeof m_value); }

CMemberValue::~CMemberValue() { Free(); }

bool CMemberValue::IsTextType(int type) {
  switch (type) {
    case MEMBER_STRING:
    case MEMBER_TEXT13:
    case MEMBER_TEXT14:
    case MEMBER_OBJECTREFLIST:
    case MEMBER_TEXT19:
    case MEMBER_FILEPATH:
    case MEMBER_TEXTCHOICE:
      return true;
    default:
      return false;
  }
}

bool CMemberValue::OwnsMemory(int type) {
  return IsTextType(type) || type == MEMBER_SUBOBJECT || type == MEMBER_LIST;
}

void CMemberValue::Free() {
  if (IsTextType(m_type)) {
    std::free(m_value.text);
  } else if (m_type == MEMBER_SUBOBJECT) {
    delete m_value.object;
  } else if (m_type == MEMBER_LIST && m_value.list) {
    Members_Delete(*m_value.list);
    delete m_value.list;
  }
  std::memset(&m_value, 0, sizeof m_value);
}

void CMemberValue::SetType(int type) {
  if (type == m_type) return;
  if (OwnsMemory(m_type) || OwnsMemory(type)) Free();
  m_type = type;
}

void CMemberValue::FreeString() {
  if (!IsTextType(m_type)) return;
  std::free(m_value.text);
  m_value.text = nullptr;
}

void CMemberValue::SetScalarWords(uint32_t w0, uint32_t w1, uint32_t w2) {
  std::memset(&m_value, 0, sizeof m_value);
  m_value.words[0] = w0;
  m_value.words[1] = w1;
  m_value.words[2] = w2;
}

void CMemberValue::TakeText(char* text) {
  std::free(m_value.text);
  m_value.text = text;
}

bool CMemberValue::SetValue(uintptr_t w0, uintptr_t w1, uintptr_t w2) {
  switch (m_type) {
    case MEMBER_CHAR:
    case MEMBER_BYTE:
    case MEMBER_BOOL:
      SetScalarWords(Low32(w0) & 0xFF, 0, 0);
      return true;
    case MEMBER_SHORT:
      SetScalarWords(Low32(w0) & 0xFFFF, 0, 0);
      return true;
    case MEMBER_INT:
    case MEMBER_FLOAT:
    case MEMBER_OBJECTREF:
    case MEMBER_ENGINEENUM:
      SetScalarWords(Low32(w0), 0, 0);
      return true;
    case MEMBER_INT64:
      SetScalarWords(Low32(w0), Low32(w1), 0);
      return true;
    case MEMBER_VECTOR:
      SetScalarWords(Low32(w0), Low32(w1), Low32(w2));
      return true;
    case MEMBER_SUBOBJECT: {
      // Copy before freeing: the source may live inside the old value.
      CClassDefinition* copy = CopyDefinition(reinterpret_cast<const CClassDefinition*>(w0));
      delete m_value.object;
      m_value.object = copy;
      return true;
    }
    case MEMBER_LIST: {
      std::list<CMember*>* copy = CopyList(reinterpret_cast<const std::list<CMember*>*>(w0));
      Free();
      m_value.list = copy;
      return true;
    }
    default:
      if (IsTextType(m_type)) {
        TakeText(CopyText(reinterpret_cast<const char*>(w0)));
        return true;
      }
      return false;
  }
}

bool CMemberValue::SetFromData(const void* data) {
  if (!data) return m_type == MEMBER_SUBOBJECT && SetValue(0, 0, 0);
  uint32_t words[3] = {0, 0, 0};
  size_t size = 0;
  switch (m_type) {
    case MEMBER_CHAR:
    case MEMBER_BYTE:
    case MEMBER_BOOL:
      size = 1;
      break;
    case MEMBER_SHORT:
      size = 2;
      break;
    case MEMBER_INT:
    case MEMBER_FLOAT:
    case MEMBER_OBJECTREF:
    case MEMBER_ENGINEENUM:
      size = 4;
      break;
    case MEMBER_INT64:
      size = 8;
      break;
    case MEMBER_VECTOR:
      size = 12;
      break;
    default:
      if (IsTextType(m_type) || m_type == MEMBER_SUBOBJECT || m_type == MEMBER_LIST) {
        const void* pointer;
        std::memcpy(&pointer, data, sizeof pointer);
        return SetValue(reinterpret_cast<uintptr_t>(pointer), 0, 0);
      }
      return false;
  }
  std::memcpy(words, data, size);
  return SetValue(words[0], words[1], words[2]);
}

void CMemberValue::SetFromText(const char* text) {
  if (!text) return;
  switch (m_type) {
    case MEMBER_CHAR:
      SetScalarWords(static_cast<unsigned char>(text[0]), 0, 0);
      break;
    case MEMBER_BYTE:
      SetScalarWords(static_cast<uint32_t>(Props_ParseInteger(text, 0, 255)), 0, 0);
      break;
    case MEMBER_SHORT:
      SetScalarWords(static_cast<uint16_t>(Props_ParseInteger(text, INT16_MIN, INT16_MAX)), 0, 0);
      break;
    case MEMBER_INT:
    case MEMBER_OBJECTREF:
    case MEMBER_ENGINEENUM:
      SetScalarWords(static_cast<uint32_t>(Props_ParseInteger(text, INT32_MIN, INT32_MAX)), 0, 0);
      break;
    case MEMBER_FLOAT:
      SetScalarWords(FloatBits(Props_ParseFloat(text)), 0, 0);
      break;
    case MEMBER_INT64: {
      uint64_t bits = static_cast<uint64_t>(Props_ParseInteger(text, INT64_MIN, INT64_MAX));
      SetScalarWords(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), 0);
      break;
    }
    case MEMBER_VECTOR: {
      float v[3];
      ParseVector(text, v);
      SetScalarWords(FloatBits(v[0]), FloatBits(v[1]), FloatBits(v[2]));
      break;
    }
    case MEMBER_BOOL:
      SetScalarWords(_stricmp(text, "true") == 0 ? 1 : 0, 0, 0);
      break;
    case MEMBER_SUBOBJECT: {
      if (std::strcmp(text, "null") == 0) {
        delete m_value.object;
        m_value.object = nullptr;
        break;
      }
      CClassRegistry* registry = Props_GetClassRegistry();
      CClassDefinition* definition = registry ? registry->CreateDefinition(text) : nullptr;
      if (!definition) break;
      MarkShownAsDefault(definition->GetMembers());
      MarkShownAsDefault(definition->GetSecondMembers());
      delete m_value.object;
      m_value.object = definition;
      break;
    }
    case MEMBER_LIST:
      if (std::strcmp(text, "null") == 0) Free();
      break;
    default:
      if (IsTextType(m_type)) TakeText(_strdup(text));
      break;
  }
}

void CMemberValue::GetText(std::string& out) const {
  char buffer[64];
  out.clear();
  switch (m_type) {
    case MEMBER_CHAR:
      if (GetChar() != 0) out.assign(1, GetChar());
      break;
    case MEMBER_BYTE:
      AppendNumber(out, GetByte());
      break;
    case MEMBER_INT:
    case MEMBER_OBJECTREF:
    case MEMBER_ENGINEENUM:
      AppendNumber(out, GetInt());
      break;
    case MEMBER_SHORT:
      AppendNumber(out, GetShort());
      break;
    case MEMBER_FLOAT:
      out = Props_FormatFixed(GetFloat(), 5, 5);
      break;
    case MEMBER_INT64:
      AppendNumber(out, static_cast<long long>(GetInt64()));
      break;
    case MEMBER_VECTOR: {
      float v[3];
      GetVector(v);
      out = Props_FormatFixed(v[0], 4, 5) + " , " + Props_FormatFixed(v[1], 4, 5) + " , " +
            Props_FormatFixed(v[2], 4, 5);
      break;
    }
    case MEMBER_BOOL:
      out = GetBool() ? "true" : "false";
      break;
    case MEMBER_SUBOBJECT:
      out = m_value.object ? m_value.object->GetName() : "null";
      break;
    case MEMBER_LIST:
      if (m_value.list) {
        std::snprintf(buffer, sizeof buffer, "%d items", static_cast<int>(m_value.list->size()));
        out = buffer;
      } else {
        out = "null";
      }
      break;
    default:
      if (IsTextType(m_type)) out = m_value.text ? m_value.text : "null";
      break;
  }
  if (out.size() > kMaxDisplayText) out.resize(kMaxDisplayText);
}

void CMemberValue::CopyFrom(const CMemberValue& other) {
  if (&other == this) return;
  if (IsTextType(other.m_type)) {
    char* copy = CopyText(other.m_value.text);
    SetType(other.m_type);
    TakeText(copy);
  } else if (other.m_type == MEMBER_SUBOBJECT) {
    const CClassDefinition* source = other.m_value.object;
    if (m_type == MEMBER_SUBOBJECT && source && m_value.object &&
        _stricmp(m_value.object->GetName().c_str(), source->GetName().c_str()) == 0) {
      m_value.object->CopyMemberValues(*source);
      return;
    }
    CClassDefinition* copy = CopyDefinition(source);
    Free();
    m_type = MEMBER_SUBOBJECT;
    m_value.object = copy;
  } else if (other.m_type == MEMBER_LIST) {
    std::list<CMember*>* copy = CopyList(other.m_value.list);
    Free();
    m_type = MEMBER_LIST;
    m_value.list = copy;
  } else {
    const int type = other.m_type;
    uint32_t words[3];
    std::memcpy(words, other.m_value.words, sizeof words);
    Free();
    m_type = type;
    std::memcpy(m_value.words, words, sizeof words);
  }
}

char CMemberValue::GetChar() const { return static_cast<char>(m_value.words[0] & 0xFF); }
unsigned char CMemberValue::GetByte() const { return static_cast<unsigned char>(m_value.words[0] & 0xFF); }
int CMemberValue::GetInt() const { return static_cast<int>(m_value.words[0]); }
float CMemberValue::GetFloat() const { return BitsFloat(m_value.words[0]); }
short CMemberValue::GetShort() const { return static_cast<short>(m_value.words[0] & 0xFFFF); }
bool CMemberValue::GetBool() const { return (m_value.words[0] & 0xFF) != 0; }

int64_t CMemberValue::GetInt64() const {
  return static_cast<int64_t>(static_cast<uint64_t>(m_value.words[0]) |
                              (static_cast<uint64_t>(m_value.words[1]) << 32));
}

void CMemberValue::GetVector(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = BitsFloat(m_value.words[i]);
}

const char* CMemberValue::GetString() const { return IsTextType(m_type) ? m_value.text : nullptr; }
CClassDefinition* CMemberValue::GetObject() const {
  return m_type == MEMBER_SUBOBJECT ? m_value.object : nullptr;
}
std::list<CMember*>* CMemberValue::GetList() const { return m_type == MEMBER_LIST ? m_value.list : nullptr; }

namespace {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Present texts by unsigned bytes; both absent 0, one absent -2.
int CompareTexts(const char* a, const char* b) {
  if (!a && !b) return 0;
  if (!a || !b) return -2;
  const int c = std::strcmp(a, b);  // strcmp compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CMemberValue::Compare(const CMemberValue& other) const {
  if (m_type != other.m_type || m_type < 0 || m_type > MEMBER_TEXTCHOICE) return -2;
  switch (m_type) {
    case MEMBER_CHAR:
      return Order<signed char>(static_cast<signed char>(GetChar()), static_cast<signed char>(other.GetChar()));
    case MEMBER_BYTE:
      return Order(GetByte(), other.GetByte());
    case MEMBER_INT:
    case MEMBER_OBJECTREF:
    case MEMBER_ENGINEENUM:
      return Order(GetInt(), other.GetInt());
    case MEMBER_INT64:
      return Order(GetInt64(), other.GetInt64());
    case MEMBER_SHORT:
      return Order(GetShort(), other.GetShort());
    case MEMBER_FLOAT:
      return Order(GetFloat(), other.GetFloat());  // NaN on either side: 0
    case MEMBER_BOOL:
      return GetBool() == other.GetBool() ? 0 : -1;
    case MEMBER_VECTOR: {
      float a[3], b[3];
      GetVector(a);
      other.GetVector(b);
      for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) < 0.00001f)) return -1;
      return 0;
    }
    case MEMBER_SUBOBJECT: {
      const CClassDefinition* a = GetObject();
      const CClassDefinition* b = other.GetObject();
      return CompareTexts(a ? a->GetName().c_str() : nullptr, b ? b->GetName().c_str() : nullptr);
    }
    case MEMBER_LIST: {
      const bool a = GetList() != nullptr, b = other.GetList() != nullptr;
      return a && b ? 1 : (!a && !b ? 0 : -2);
    }
    default:
      return IsTextType(m_type) ? CompareTexts(GetString(), other.GetString()) : -2;
  }
}
