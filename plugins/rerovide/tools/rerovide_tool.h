// Planting tools: add inside the brush area, add one plant at the point,
// thin out the selected types inside the brush area.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/vegetation.h"
#include "platform/win32/types.h"
#include "plugins/rerovide/tools/rerovide_brush.h"
#include "plugins/rerovide/tools/rerovide_grid.h"
#include "shared/math/vector3.h"

class CMember;

namespace Rerovide {

class IRerovideObject;

// Cursor resources of the tools.
enum { IDC_CURSOR_ADD = 2205, IDC_CURSOR_REMOVE = 2206, IDC_CURSOR_ADD_SINGLE = 2207 };

// The plug-in talks to the current tool through this interface. Mouse and timer calls drive
// DoOperation, and the property calls move the settings in and out of member lists.
class IRerovideTool {
 public:
  virtual ~IRerovideTool() = default;                                         // 0
  virtual const char* GetName() const = 0;                                    // 1
  virtual void SetName(const char* name) = 0;                                 // 2
  virtual const char* GetLabel() const = 0;                                   // 3
  virtual CRerovideBrush* GetBrush() const = 0;                               // 4
  virtual bool SetCursor() = 0;                                               // 5
  // The base returns true; CRerovideToolAddSingle returns false.
  virtual bool ShowsBrush(const Vector3* position) const = 0;                 // 6
  virtual bool IsActive() const = 0;                                          // 7
  virtual void OnMouseDown(const Vector3* point) = 0;                         // 8
  virtual void OnMouseMove(const Vector3* point) = 0;                         // 9
  virtual void OnMouseUp() = 0;                                               // 10
  virtual void OnTimer() = 0;                                                 // 11
  // A true result makes the caller refresh every view.
  virtual bool DoOperation(const Vector3* point) = 0;                         // 12
  // The result is a new heap object that the caller owns.
  virtual IRerovideTool* Clone() const = 0;                                   // 13
  virtual std::vector<IRerovideObject*>& GetTypes() = 0;                      // 14
  virtual void AddType(IRerovideObject* type) = 0;                            // 15
  virtual bool RemoveType(IRerovideObject* type) = 0;                         // 16
  virtual std::list<CMember*>& GetMembers() = 0;                              // 17
  virtual CMember* GetMember(const char* name) const = 0;                     // 18
  virtual void FillProperties(std::list<CMember*>& members) = 0;              // 19
  virtual void ReadProperties(const std::list<CMember*>& members) = 0;        // 20
  virtual const char* GetClassName() const = 0;                               // 21
};

// The base implements everything except a real DoOperation. Subclasses supply the operation,
// label, class name and Clone.
class CRerovideTool : public IRerovideTool {
 public:
  explicit CRerovideTool(int cursorId);
  ~CRerovideTool() override;
  CRerovideTool& operator=(const CRerovideTool&) = delete;

  // When no name is set, the class name is returned instead.
  const char* GetName() const override { return m_name ? m_name->c_str() : GetClassName(); }
  void SetName(const char* name) override;
  const char* GetLabel() const override { return "[UNK]"; }
  CRerovideBrush* GetBrush() const override { return m_brush.get(); }
  bool SetCursor() override;
  bool ShowsBrush(const Vector3*) const override { return true; }
  bool IsActive() const override { return m_active != 0; }
  void OnMouseDown(const Vector3* point) override;
  void OnMouseMove(const Vector3* point) override;
  void OnMouseUp() override;
  void OnTimer() override;
  bool DoOperation(const Vector3*) override { return false; }
  IRerovideTool* Clone() const override { return new CRerovideTool(*this); }
  std::vector<IRerovideObject*>& GetTypes() override { return m_types; }
  void AddType(IRerovideObject* type) override;
  bool RemoveType(IRerovideObject* type) override;
  std::list<CMember*>& GetMembers() override { return m_members; }
  CMember* GetMember(const char* name) const override;
  void FillProperties(std::list<CMember*>& members) override;
  void ReadProperties(const std::list<CMember*>& members) override;
  const char* GetClassName() const override { return "RerovideTool"; }

  // True when a plant was added at p (p.y: the terrain height there).
  bool PlantAt(const Vector3* p, bool keepExisting);
  // normalY is the y component of the terrain normal at p, and terrainBox goes to the brush's mask
  // test.
  bool PassesGenerationFilter(const Vector3* p, float normalY, const MinMaxBox* terrainBox) const;
  // The result is null when the list is empty or every rand factor is at most 0.
  IRerovideObject* PickVegetationType();
  // The type's engine index, linking it first when needed; 255 on failure.
  uint8_t EnsureEngineType(IRerovideObject* type);
  // Bilinear brush weights of the candidates around the point.
  void ComputeRemovalWeights(const Vector3* point, std::vector<RemovalCandidate>& candidates) const;

  HCURSOR GetCursorHandle() const { return m_cursor; }
  // The value is -1 while no timer runs.
  int TimerId() const { return m_timer; }
  // This is the last point received, (-1, -1, -1) before any.
  const Vector3& Position() const { return m_position; }

 protected:
  // Clone in each subclass reaches this constructor.
  CRerovideTool(const CRerovideTool& other);
  // 1 unless overwriting is allowed or Ctrl is down.
  static bool KeepExisting();
  float Filter(const char* name) const;  // -1 when the member is missing

 private:
  // Copies share this handle, and the tool never releases it.
  HCURSOR m_cursor = nullptr;
  // The brush is owned by the tool, and a copy gets a clone.
  std::unique_ptr<CRerovideBrush> m_brush;
  // Null means GetName falls back to GetClassName.
  std::unique_ptr<std::string> m_name;
  // The value is 1 from a press that started a timer until OnMouseUp.
  uint8_t m_active = 0;
  int m_timer = -1;
  Vector3 m_position{-1, -1, -1};
  // These pointers are not owned, and copies point to the same objects.
  std::vector<IRerovideObject*> m_types;
  // These members are owned and deleted by the destructor; each copy has its own.
  std::list<CMember*> m_members;
  // Query results, kept between calls.
  std::vector<EngineTreeInstance*> m_foundTrees;
  std::vector<GrassPatchRef> m_foundGrass;
  // The copy constructor leaves these query lists out, so a clone starts with them empty.
  std::vector<EngineTreeInstance*> m_doomedTrees;
  std::vector<GrassPatchRef> m_doomedGrass;
};

class CRerovideToolAdd : public CRerovideTool {
 public:
  CRerovideToolAdd() : CRerovideTool(IDC_CURSOR_ADD) {}
  const char* GetLabel() const override { return "[+]"; }
  bool DoOperation(const Vector3* point) override;
  IRerovideTool* Clone() const override { return new CRerovideToolAdd(*this); }
  const char* GetClassName() const override { return "RerovideToolAdd"; }

 private:
  // This copy constructor is private and is used only by Clone.
  CRerovideToolAdd(const CRerovideToolAdd&) = default;
};

class CRerovideToolAddSingle : public CRerovideTool {
 public:
  CRerovideToolAddSingle() : CRerovideTool(IDC_CURSOR_ADD_SINGLE) {}
  const char* GetLabel() const override { return "[+S]"; }
  bool ShowsBrush(const Vector3*) const override { return false; }
  bool DoOperation(const Vector3* point) override;
  IRerovideTool* Clone() const override { return new CRerovideToolAddSingle(*this); }
  const char* GetClassName() const override { return "RerovideToolAddSingle"; }

 private:
  // A copy starts without a planted point.
  CRerovideToolAddSingle(const CRerovideToolAddSingle& other) : CRerovideTool(other) {}
  // (-1, -1, -1) means nothing has been planted yet.
  Vector3 m_lastPlanted{-1, -1, -1};
};

class CRerovideToolRemove : public CRerovideTool {
 public:
  CRerovideToolRemove() : CRerovideTool(IDC_CURSOR_REMOVE) {}
  const char* GetLabel() const override { return "[-]"; }
  bool DoOperation(const Vector3* point) override;
  IRerovideTool* Clone() const override { return new CRerovideToolRemove(*this); }
  const char* GetClassName() const override { return "RerovideToolRemove"; }

 private:
  // The defaulted copy duplicates this class's working lists, unlike the base query lists, which
  // are not copied.
  CRerovideToolRemove(const CRerovideToolRemove&) = default;
  // These are the working lists of one removal step.
  std::vector<RemovalCandidate> m_candidates;
  std::vector<EngineTreeInstance*> m_trees;
  std::vector<GrassPatchRef> m_grass;
  std::vector<GrassPatchRef> m_chosenGrass;
};

}  // namespace Rerovide
