// One typed property value: a tagged union of three 32-bit words, an int64,
// or one owned pointer (text, sub-object definition or member list).
#pragma once

#include <cstdint>
#include <list>
#include <string>

class CClassDefinition;
class CMember;
class CTCPARSE_KEYWORD;
namespace fs {
class file;
}

// Value type numbers.
enum {
  MEMBER_CHAR = 0,
  MEMBER_BYTE = 1,
  MEMBER_INT = 2,
  MEMBER_FLOAT = 3,
  MEMBER_INT64 = 4,
  MEMBER_SHORT = 5,
  MEMBER_STRING = 6,
  MEMBER_NOVALUE7 = 7,
  MEMBER_VECTOR = 8,
  MEMBER_BOOL = 9,
  MEMBER_NOVALUE10 = 10,
  MEMBER_NOVALUE11 = 11,
  MEMBER_OBJECTREF = 12,
  MEMBER_TEXT13 = 13,
  MEMBER_TEXT14 = 14,
  MEMBER_SUBOBJECT = 15,
  MEMBER_LIST = 16,
  MEMBER_OBJECTREFLIST = 17,
  MEMBER_ENGINEENUM = 18,
  MEMBER_TEXT19 = 19,
  MEMBER_FILEPATH = 20,
  MEMBER_TEXTCHOICE = 21,
};

class CMemberValue {
 public:
  CMemberValue();  // type int, value 0
  CMemberValue(const CMemberValue&) = delete;
  CMemberValue& operator=(const CMemberValue&) = delete;
  virtual ~CMemberValue();

  // True for the types whose value is an owned heap text.
  static bool IsTextType(int type);
  // True for the types that own memory (texts, sub-object, member list).
  static bool OwnsMemory(int type);

  int GetType() const { return m_type; }
  // Changing to or from a type that owns memory frees the old data and
  // zeroes the value; between plain scalar types the bits are kept.
  void SetType(int type);

  // Stores a value given as words, by type: char, byte and bool take the low
  // byte, short the low 16 bits, int, float (bit pattern), object reference
  // and engine enumeration w0's low 32 bits, int64 w0 (low) and w1 (high),
  // vector the three words' low 32 bits. Text kinds copy the text w0 points
  // to, 15 makes a registry copy of the definition w0 points to, 16 copies the
  // member list w0 points to (null gives null). False for other types.
  bool SetValue(uintptr_t w0, uintptr_t w1, uintptr_t w2);
  // As SetValue, reading 1, 2, 4, 8 or 12 bytes by type; for text kinds, 15
  // and 16 `data` points to a pointer variable. False for null data, except
  // for type 15 (which then deletes the sub-object).
  bool SetFromData(const void* data);
  // Parses the text by type; a null text or an unparsable type changes nothing.
  void SetFromText(const char* text);
  // The display text, cut to 255 characters.
  void GetText(std::string& out) const;
  // Takes the other's type and a deep copy of its value.
  void CopyFrom(const CMemberValue& other);
  // Three-way comparison with a value of the same type: -1, 0 or 1, or -2
  // when the two cannot be compared (different types, a type above 21,
  // a text or sub-object present on one side only). Floats compare 0 when
  // either is NaN; vectors are 0 when every component lies strictly within
  // 0.00001, else -1; bools 0 or -1; texts by unsigned bytes.
  int Compare(const CMemberValue& other) const;
  // Frees the text of the text kinds and clears it.
  void FreeString();

  // Typed reads; each reads the storage as that kind whatever the type.
  char GetChar() const;
  unsigned char GetByte() const;
  int GetInt() const;
  float GetFloat() const;
  int64_t GetInt64() const;
  short GetShort() const;
  bool GetBool() const;
  void GetVector(float out[3]) const;
  // Null unless the type is a text kind, 15 or 16 respectively.
  const char* GetString() const;
  CClassDefinition* GetObject() const;
  std::list<CMember*>* GetList() const;

  // Property text: writes `indentation` blanks and the value line. False
  // (logged) for a null text and for types without a text form.
  bool SaveToIniFile(fs::file& file, int indentation) const;
  // Writes `indentation` blanks and an int value line with `value`.
  static void SaveIntLine(fs::file& file, int indentation, int value);
  // Fills the value from a "member_value" node and reports the type name.
  bool LoadIni(const CTCPARSE_KEYWORD* node, std::string& typeName);

 private:
  void Free();
  void SetScalarWords(uint32_t w0, uint32_t w1, uint32_t w2);
  void TakeText(char* text);

  union Storage {
    uint32_t words[3];
    char* text;
    CClassDefinition* object;
    std::list<CMember*>* list;
  } m_value;
  int m_type;
};
