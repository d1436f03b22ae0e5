// Vegetation types: a tree or grass kind with its generation parameters and
// its look, linked to a type record of the engine by its engine index.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CMember;
class CTCPARSE_KEYWORD;
namespace fs {
class file;
}

namespace Rerovide {

// Engine index of a type not linked to an engine record.
inline constexpr uint8_t kNoEngineIndex = 255;

class IRerovideObject {
 public:
  virtual ~IRerovideObject() = default;                                        // 0
  virtual IRerovideObject* Clone() const = 0;                                  // 1
  virtual const char* GetName() const = 0;                                     // 2
  virtual void SetName(const char* name) = 0;                                  // 3, null gives "<noname>"
  virtual uint8_t GetEngineIndex() const = 0;                                  // 4
  virtual void SetEngineIndex(uint8_t index) = 0;                              // 5
  virtual bool IsTree() const = 0;                                             // 6
  virtual std::list<CMember*>& GetMemberList() = 0;                            // 7
  // 8: the generation members "priority" to "altitude max", in member order.
  virtual void AppendGenerationMembers(std::list<CMember*>& out) = 0;
  // 9: each generation attribute name not yet in `names`.
  virtual void AppendGenerationNames(std::vector<std::string>& names) const = 0;
  virtual CMember* FindMember(const char* name) const = 0;  // 10, null when none
  // 11: the type block at `indent`; false when a member could not be written.
  // Write errors pass through as fs::file_exception.
  virtual bool SaveScript(fs::file& file, int indent) = 0;
  // 12: the name and the members of a parsed type block.
  virtual void LoadScript(const CTCPARSE_KEYWORD* keyword) = 0;
};

class CRerovideObject : public IRerovideObject {
 public:
  ~CRerovideObject() override;
  CRerovideObject(const CRerovideObject&) = delete;
  CRerovideObject& operator=(const CRerovideObject&) = delete;

  const char* GetName() const override { return m_name.c_str(); }
  void SetName(const char* name) override { m_name = name ? name : "<noname>"; }
  uint8_t GetEngineIndex() const override { return m_engineIndex; }
  void SetEngineIndex(uint8_t index) override { m_engineIndex = index; }
  std::list<CMember*>& GetMemberList() override { return m_members; }
  void AppendGenerationMembers(std::list<CMember*>& out) override;
  void AppendGenerationNames(std::vector<std::string>& names) const override;
  CMember* FindMember(const char* name) const override;
  bool SaveScript(fs::file& file, int indent) override;
  void LoadScript(const CTCPARSE_KEYWORD* keyword) override;

 protected:
  CRerovideObject();
  // Copies the other's values into this type's members of the same name.
  void CopyFrom(const CRerovideObject& other);
  void AddFloat(const char* name, const char* category, float value);
  void AddInt(const char* name, const char* category, int value);
  void AddBool(const char* name, const char* category, bool value);
  void AddString(const char* name, const char* category);

 private:
  std::list<CMember*> m_members;
  std::string m_name = "<noname>";
  uint8_t m_engineIndex = kNoEngineIndex;
};

class CRerovideTreeObject : public CRerovideObject {
 public:
  CRerovideTreeObject();
  IRerovideObject* Clone() const override;
  bool IsTree() const override { return true; }
  void AppendGenerationNames(std::vector<std::string>& names) const override;
};

class CRerovideGrassObject : public CRerovideObject {
 public:
  CRerovideGrassObject();
  IRerovideObject* Clone() const override;
  bool IsTree() const override { return false; }
};

// Typed reads of a type's member value; `fallback` when the type or the
// member is missing.
float TypeFloat(const IRerovideObject* type, const char* name, float fallback = 0);
int TypeInt(const IRerovideObject* type, const char* name, int fallback = 0);
bool TypeBool(const IRerovideObject* type, const char* name, bool fallback = false);
const char* TypeString(const IRerovideObject* type, const char* name);  // "" when none

}  // namespace Rerovide
