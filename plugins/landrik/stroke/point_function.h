// Point functions fix their area at the press and change it by the vertical
// mouse movement; two-point functions act once between the press and the
// release point.
#pragma once

#include "plugins/landrik/stroke/base_function.h"
#include "plugins/landrik/stroke/vert_data_set.h"

namespace Landrik {

// The data for one point step; movement is the vertical mouse delta, as an integer.
struct SPointOperation {
  ILandrikBrush* brush;
  float x, z;
  CVertDataSet* set;
  int movement;
};

// Base for point functions: the area stays fixed from the first hit, and only the mouse movement
// drives the change.
class CPointFunction : public CLandrikBaseFunction {
 public:
  void Start(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
             unsigned flags) override;
  // Clearing m_found makes the next stroke find its area afresh.
  void End(ITerrainModification*, ILandrikBrush*, int, const POINT*, unsigned) override { m_found = false; }
  void OnMouseMove(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                   unsigned flags, uintptr_t word, const POINT* movement) override;
  // The proposed height always replaces the current one.
  float Choose(float, float, float proposed) override { return proposed; }
  bool Render(ITerrainModification*, ILandrikBrush*, const Vector3*) override { return false; }
  // Changes the heights in the operation's set; the caller writes them back.
  virtual void DoOperation(SPointOperation* operation) = 0;

 protected:
  using CLandrikBaseFunction::CLandrikBaseFunction;

 private:
  void FindInitialExtents(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                          unsigned flags);

  // The work box of vertices read on each move, fixed by the first hit.
  MinMaxBox m_work{};
  // Shown as the marker; its centre is the brush centre.
  MinMaxBox m_marker{};
  bool m_found = false;
  // Reused from move to move and reset before each fill.
  CVertDataSet m_set;
};

// Moving the mouse up raises the area, down lowers it.
class CPointHeightFunction : public CPointFunction {
 public:
  CPointHeightFunction();
  const char* GetClassName() override { return "PointHeightFunction"; }
  void DoOperation(SPointOperation* operation) override;

 protected:
  CLandrikBaseFunction* CreateSame() override { return new CPointHeightFunction(); }
};

// Collects two terrain points during a stroke and acts once, at the release.
class CTwoPointsFunction : public CLandrikBaseFunction {
 public:
  void Start(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
             unsigned flags) override;
  void End(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
           unsigned flags) override;
  void OnMouseMove(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                   unsigned flags, uintptr_t word, const POINT* movement) override;
  float Choose(float, float, float proposed) override { return proposed; }
  // Called only from End, and only when the release pick succeeds.
  virtual void Process(ITerrainModification* modification, ILandrikBrush* brush, Vector3 first,
                       Vector3 second) = 0;

  const Vector3& FirstPoint() const { return m_first; }
  const Vector3& SecondPoint() const { return m_second; }

 protected:
  using CLandrikBaseFunction::CLandrikBaseFunction;

  // An x of −1 means unset; Render refuses to draw while either point is unset.
  Vector3 m_first{-1, -1, -1};
  Vector3 m_second{-1, -1, -1};
};

// A ramp from the press point to the release point, as wide as the brush.
class CRampFunction : public CTwoPointsFunction {
 public:
  CRampFunction();
  const char* GetClassName() override { return "RampFunction"; }
  void Process(ITerrainModification* modification, ILandrikBrush* brush, Vector3 first, Vector3 second) override;
  bool Render(ITerrainModification* modification, ILandrikBrush* brush, const Vector3* point) override;

 protected:
  CLandrikBaseFunction* CreateSame() override { return new CRampFunction(); }

 private:
  CVertDataSet m_set;
};

}  // namespace Landrik
