// A height function: what a brush does to the terrain during a stroke.
#pragma once

#include <cstdint>
#include <list>

#include "platform/win32/types.h"
#include "shared/math/vector3.h"

class CMember;
class CTCPARSE_KEYWORD;
namespace fs {
class file;
}

namespace Landrik {

class ITerrainModification;
class ILandrikBrush;

class ILandrikFunction {
 public:
  virtual ~ILandrikFunction() = default;
  // The key by which files, tool buttons and the function container find it.
  virtual const char* GetClassName() = 0;
  virtual void Start(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                     unsigned flags) = 0;
  virtual void End(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                   unsigned flags) = 0;
  // `movement`'s y is the vertical mouse movement.
  virtual void OnMouseMove(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                           unsigned flags, uintptr_t word, const POINT* movement) = 0;
  // Which of the stroke-start, current and proposed heights the stroke keeps.
  virtual float Choose(float source, float current, float proposed) = 0;
  // Draws the function's own marker; true when it drew.
  virtual bool Render(ITerrainModification* modification, ILandrikBrush* brush, const Vector3* point) = 0;
  virtual bool SetAttribute(const CMember* value) = 0;
  virtual bool GetAttribute(CMember* inOut) = 0;
  // Appends a new copy of every attribute.
  virtual void GetAttributes(std::list<CMember*>* out) = 0;
  virtual bool SetCursor() = 0;
  virtual ILandrikFunction* Clone() = 0;
  virtual bool Save(fs::file* file, int indent) = 0;
  // Replaces every attribute by the members of the block.
  virtual bool Load(const CTCPARSE_KEYWORD* first) = 0;
};

}  // namespace Landrik
