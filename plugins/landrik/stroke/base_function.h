// What every height function shares: typed attributes (unique names,
// category "Parameters"), their block in the brush file, the cursor, and
// the reads an operation makes of its attributes.
#pragma once

#include <list>
#include <string>

#include "plugins/landrik/stroke/landrik_function.h"

class CMember;

namespace Landrik {

// How a "Mode" attribute filters a change.
enum { MODE_DEFAULT = 0, MODE_MIN = 1, MODE_MAX = 2 };

// The texts a function logs under its own class name.
struct SFunctionTexts {
  const char* saveNoName;  // Save without a class name
  const char* noCursor;    // SetCursor without a cursor
};

class CLandrikBaseFunction : public ILandrikFunction {
 public:
  ~CLandrikBaseFunction() override;
  CLandrikBaseFunction(const CLandrikBaseFunction&) = delete;
  CLandrikBaseFunction& operator=(const CLandrikBaseFunction&) = delete;

  bool SetAttribute(const CMember* value) override;
  bool GetAttribute(CMember* inOut) override;
  void GetAttributes(std::list<CMember*>* out) override;
  bool SetCursor() override;
  ILandrikFunction* Clone() override;
  bool Save(fs::file* file, int indent) override;
  bool Load(const CTCPARSE_KEYWORD* first) override;

  CMember* FindAttribute(const char* name);
  // Takes the member; null and a name already present are refused.
  bool AddAttribute(CMember* member);
  HCURSOR GetCursorHandle() const { return m_cursor; }

  // New attribute members of the functions.
  static CMember* MakeIntAttribute(const char* name, int value);
  static CMember* MakeFloatAttribute(const char* name, float value);
  static CMember* MakeBoolAttribute(const char* name, bool value);
  // "Mode": an enumeration of "Default", "Min" and "Max" at index 0.
  static CMember* MakeModeAttribute();
  // Whether a change d passes the mode.
  static bool ModeAllows(int mode, float d) {
    return mode == MODE_MIN ? d >= 0.0f : (mode == MODE_MAX ? d <= 0.0f : true);
  }
  // The mode with Control (Min) and Alt (Max, winning) held down.
  static int ModeWithKeys(int mode);

 protected:
  CLandrikBaseFunction(const SFunctionTexts& texts, int cursorId);
  // A new function of the same class with its constructor's attributes.
  virtual CLandrikBaseFunction* CreateSame() = 0;
  // The cursor a clone of a function without one takes.
  virtual HCURSOR CloneCursor() const { return m_cursor; }
  static HCURSOR LoadOwnCursor(int id);

  // Reads of an attribute inside an operation: false when it is missing or of
  // another type.
  bool ReadInt(const char* name, int* out);
  bool ReadFloat(const char* name, float* out);
  bool ReadBool(const char* name, bool* out);
  // The "Mode" index: 1 read (-1..2, others as 0), 0 missing or not an int,
  // -1 no enumeration or -1 (the caller cancels).
  int ReadMode(int* out);
  // Adds a constructor's attribute, logging `failure` (a format of the
  // member's name) when refused.
  void AddOwn(CMember* member, const char* failure);

  std::list<CMember*> m_attributes;
  HCURSOR m_cursor = nullptr;
  SFunctionTexts m_texts;
};

}  // namespace Landrik
