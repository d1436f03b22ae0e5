// A stroke: everything between one press and the release in the
// terraforming mode. The heights at the start (source) and as the stroke has
// made them (destination) live in two buffers; every step writes into the
// destination and at once into the engine terrain.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/types.h"
#include "plugins/landrik/stroke/vert_data_set.h"
#include "shared/math/minmax_box.h"

class IEngineTerrain;

namespace Landrik {

class ILandrikBrush;
class ILandrikFunction;
class ILandrikUndoManager;

class ITerrainModification {
 public:
  virtual ~ITerrainModification() = default;
  virtual bool Start(int view, const POINT* point, unsigned flags, IEngineTerrain* terrain,
                     ILandrikBrush* brush) = 0;
  virtual void End(int view, const POINT* point, unsigned flags, ILandrikUndoManager* undo) = 0;
  virtual bool IsInProgress() = 0;
  virtual void OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word,
                           const POINT* movement) = 0;
  virtual bool RenderFunction(const Vector3* point) = 0;
  virtual void GetMarkerBox(MinMaxBox* out) = 0;
  virtual void SetMarkerBox(const MinMaxBox* box) = 0;
  virtual ILandrikBrush* GetBrush() = 0;
  virtual void GetTerrainExtents(MinMaxBox* out) = 0;
  virtual float GetXSize() = 0;
  virtual float GetYSize() = 0;
  virtual float GetZSize() = 0;
  virtual float GetSrcHeight(int x, int z) = 0;
  virtual void SetDstHeight(int x, int z, float height) = 0;
  virtual float GetDstHeight(int x, int z) = 0;
  virtual int GetBufferSizeX() = 0;
  virtual int GetBufferSizeZ() = 0;
  virtual void GetSrcVerts(const MinMaxBox* box, CVertDataSet* set) = 0;
  virtual void GetDstVerts(const MinMaxBox* box, CVertDataSet* set) = 0;
  virtual void SetVerts(CVertDataSet* set, ILandrikFunction* function) = 0;
};

class CTerrainModification : public ITerrainModification {
 public:
  CTerrainModification() = default;
  ~CTerrainModification() override = default;

  bool Start(int view, const POINT* point, unsigned flags, IEngineTerrain* terrain, ILandrikBrush* brush) override;
  void End(int view, const POINT* point, unsigned flags, ILandrikUndoManager* undo) override;
  bool IsInProgress() override { return m_inProgress; }
  void OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word, const POINT* movement) override;
  bool RenderFunction(const Vector3* point) override;
  void GetMarkerBox(MinMaxBox* out) override;
  void SetMarkerBox(const MinMaxBox* box) override;
  ILandrikBrush* GetBrush() override { return m_brush; }
  void GetTerrainExtents(MinMaxBox* out) override;
  float GetXSize() override;
  float GetYSize() override;
  float GetZSize() override;
  float GetSrcHeight(int x, int z) override;
  void SetDstHeight(int x, int z, float height) override;
  float GetDstHeight(int x, int z) override;
  int GetBufferSizeX() override { return m_sizeX; }
  int GetBufferSizeZ() override { return m_sizeZ; }
  void GetSrcVerts(const MinMaxBox* box, CVertDataSet* set) override;
  void GetDstVerts(const MinMaxBox* box, CVertDataSet* set) override;
  void SetVerts(CVertDataSet* set, ILandrikFunction* function) override;

  // Largest vertex count a stroke copies.
  static constexpr size_t kMaxVertices = size_t{1} << 28;
  // Whether the last Start was refused for want of memory. A step or an end
  // that finds no memory is skipped (logged): nothing of a stroke throws.
  bool OutOfMemory() const { return m_outOfMemory; }
  // What memory cost the last stroke, known after End: steps skipped,
  // whether it changed the terrain, whether its undo record was lost.
  int SkippedSteps() const { return m_skippedSteps; }
  bool ChangedTerrain() const { return m_changedTerrain; }
  bool UndoLost() const { return m_undoLost; }

 private:
  bool InitBuffers();
  void StoreUndoInformation(ILandrikUndoManager* undo);
  void FillVerts(const MinMaxBox* box, CVertDataSet* set, const float* buffer);
  // Index of (x, z) in the buffers, or -1 outside them.
  long long Index(int x, int z) const;
  // The terrain size (x, maximum height, z), absolute; false without terrain.
  bool Size(Vector3* size);

  IEngineTerrain* m_terrain = nullptr;
  ILandrikBrush* m_brush = nullptr;
  bool m_inProgress = false;
  std::vector<float> m_source;
  std::vector<float> m_destination;
  int m_sizeX = 0;
  int m_sizeZ = 0;
  MinMaxBox m_markerBox{};
  std::vector<SHeightChange> m_changes;
  bool m_outOfMemory = false;
  int m_skippedSteps = 0;
  bool m_changedTerrain = false;
  bool m_undoLost = false;
};

}  // namespace Landrik
