// Functions that work at the terrain point under the cursor on every mouse
// move, with a fade along the stroke.
#pragma once

#include <cmath>

#include "plugins/landrik/stroke/base_function.h"
#include "plugins/landrik/stroke/vert_data_set.h"

namespace Landrik {

struct SPainterOperation {
  float x, z;
  CVertDataSet* set;
  ILandrikBrush* brush;
  ITerrainModification* modification;
  float fade;
};

// The terrain point under a view's pixel; false without the editor or on a miss.
bool PickTerrain(int view, const POINT* point, unsigned flags, Vector3* out);

class CPainterFunction : public CLandrikBaseFunction {
 public:
  void Start(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
             unsigned flags) override;
  void End(ITerrainModification*, ILandrikBrush*, int, const POINT*, unsigned) override {}
  void OnMouseMove(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                   unsigned flags, uintptr_t word, const POINT* movement) override;
  // The current height when it lies strictly farther from the source than
  // the proposal, else the proposal.
  float Choose(float source, float current, float proposed) override;
  static float KeepFarther(float source, float current, float proposed) {
    return std::fabs(current - source) > std::fabs(proposed - source) ? current : proposed;
  }
  // True only where Choose is KeepFarther and cannot be overridden, so a
  // stroke may apply the rule without a call per vertex.
  virtual bool ChoosesFarther() const { return false; }
  bool Render(ITerrainModification*, ILandrikBrush*, const Vector3*) override { return false; }

  // Whether a step reads the destination buffer.
  virtual bool GetDstVerts() = 0;
  // Proposes the new heights of the set; false cancels the step.
  virtual bool DoOperation(SPainterOperation* operation) = 0;
  virtual void OnInitialTerrainPointCalculated(Vector3) {}

  const Vector3& LastPoint() const { return m_last; }
  float StrokeLength() const { return m_length; }

 protected:
  using CLandrikBaseFunction::CLandrikBaseFunction;
  // One step at (x, z) with fade weight `fade`.
  void DoOperationAux(ITerrainModification* modification, ILandrikBrush* brush, float x, float z, float fade);

 private:
  void EvaluateOperationPoints(ITerrainModification* modification, ILandrikBrush* brush, const Vector3& point);

  Vector3 m_last{-1, -1, -1};
  float m_length = -1;
  CVertDataSet m_set;  // reused step after step
};

// The mean of the (2n + 1)² neighbourhood; Ctrl and Alt choose the mode.
class CBlurFunction : public CPainterFunction {
 public:
  CBlurFunction();
  const char* GetClassName() override { return "BlurFunction"; }
  float Choose(float source, float current, float proposed) override;
  bool GetDstVerts() override;
  bool DoOperation(SPainterOperation* operation) override;

 protected:
  CLandrikBaseFunction* CreateSame() override { return new CBlurFunction(); }

 private:
  std::vector<double> m_sums;  // sums of heights above and left of each cell, reused step after step
};

// Snaps toward the nearest of n evenly spaced levels up to the maximum height.
class CPosterizeFunction : public CPainterFunction {
 public:
  CPosterizeFunction();
  const char* GetClassName() override { return "PosterizeFunction"; }
  float Choose(float source, float current, float proposed) override;
  bool GetDstVerts() override;
  bool DoOperation(SPainterOperation* operation) override;
  const std::vector<float>& Levels() const { return m_levels; }

 protected:
  CLandrikBaseFunction* CreateSame() override { return new CPosterizeFunction(); }

 private:
  bool CalcHeightDivisions(int count, ITerrainModification* modification);
  std::vector<float> m_levels;
};

// Adds "Delta height" to the stroke-start heights.
class CRelativeHeightFunction : public CPainterFunction {
 public:
  CRelativeHeightFunction();
  const char* GetClassName() override { return "RelativeHeightFunction"; }
  float Choose(float source, float current, float proposed) final { return KeepFarther(source, current, proposed); }
  bool ChoosesFarther() const final { return true; }
  bool GetDstVerts() override { return false; }
  bool DoOperation(SPainterOperation* operation) override;

 protected:
  CLandrikBaseFunction* CreateSame() override { return new CRelativeHeightFunction(); }
};

// Moves the heights toward "Height"; "Pick height" takes it from the press.
class CSetHeightFunction : public CPainterFunction {
 public:
  CSetHeightFunction();
  const char* GetClassName() override { return "SetHeightFunction"; }
  float Choose(float source, float current, float proposed) final { return KeepFarther(source, current, proposed); }
  bool ChoosesFarther() const final { return true; }
  bool GetDstVerts() override { return false; }
  bool DoOperation(SPainterOperation* operation) override;
  void OnInitialTerrainPointCalculated(Vector3 point) override;

 protected:
  CLandrikBaseFunction* CreateSame() override { return new CSetHeightFunction(); }
  HCURSOR CloneCursor() const override;
};

}  // namespace Landrik
