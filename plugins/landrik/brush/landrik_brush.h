// The sculpting tool: a height function with a shape bitmap, the numbers
// that scale it and an optional mask image over the whole terrain.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "platform/win32/types.h"
#include "plugins/landrik/stroke/vert_data_set.h"
#include "shared/math/minmax_box.h"

class CMember;
class CRawImage;
class CTCPARSE_KEYWORD;
namespace fs {
class file;
}

namespace Landrik {

class ILandrikBitmap;
class ILandrikFunction;
class ITerrainModification;

// The brush interface used by the plug-in. CLandrikBrush is the one implementation shown.
class ILandrikBrush {
 public:
  virtual ~ILandrikBrush() = default;
  virtual void SetName(const char* name) = 0;
  virtual const char* GetName() = 0;
  // In CLandrikBrush this returns a new heap object that the caller must delete.
  virtual ILandrikBrush* Clone() = 0;
  virtual void Start(ITerrainModification* modification, int view, const POINT* point, unsigned flags) = 0;
  virtual void End(ITerrainModification* modification, int view, const POINT* point, unsigned flags) = 0;
  virtual void OnMouseMove(ITerrainModification* modification, int view, const POINT* point, unsigned flags,
                           uintptr_t word, const POINT* movement) = 0;
  virtual bool RenderFunction(ITerrainModification* modification, const Vector3* point) = 0;
  virtual void SetPower(float power) = 0;
  virtual float GetPower() = 0;
  virtual void SetUsageDensity(float density) = 0;
  virtual float GetUsageDensity() = 0;
  virtual void SetFadeFactor(float fade) = 0;
  virtual float GetFadeFactor() = 0;
  virtual void SetHardness(float hardness) = 0;
  virtual float GetHardness() = 0;
  // CLandrikBrush takes ownership of the bitmap and deletes the one it held before.
  virtual void SetBitmap(ILandrikBitmap* bitmap) = 0;
  virtual CRawImage* GetBitmapImage() = 0;
  virtual const char* GetBitmapPath() = 0;
  virtual bool LoadBitmap(const char* path) = 0;
  // Set to true by SetBitmap, LoadBitmap and Clone. In CLandrikBrush it goes back to false only
  // when SetBitmapChanged(false) is called.
  virtual bool IsBitmapChanged() = 0;
  virtual void SetBitmapChanged(bool changed) = 0;
  // CLandrikBrush takes ownership of the function and deletes the one it held before.
  virtual void SetFunction(ILandrikFunction* function) = 0;
  virtual const char* GetFunctionName() = 0;
  virtual bool GetFunctionAttributes(std::list<CMember*>* out) = 0;
  virtual bool SetFunctionAttributes(const std::list<CMember*>* in) = 0;
  // Replaces the mask. If the load fails, the brush is left with no mask at all.
  virtual void LoadMask(const char* path) = 0;
  virtual const char* GetMaskPath() = 0;
  virtual bool IsMaskEnabled() = 0;
  virtual void EnableMask(bool enable) = 0;
  // Scales the vertex weights in `set` by the mask. This only has an effect while the mask is
  // enabled.
  virtual void ApplyMask(CVertDataSet* set, const MinMaxBox* extents) = 0;
  // Returns 0 when there is no mask texture.
  virtual unsigned GetMaskTexture() = 0;
  virtual int GetMaskWidth() = 0;
  virtual bool SetCursor() = 0;
  virtual void SetExtent(float extent) = 0;
  virtual float GetExtent() = 0;
  // The work box (clamped to the terrain) and the marker box (the whole
  // square) around (x, z); returns `work`.
  virtual MinMaxBox* GetBoxes(MinMaxBox* work, float x, float z, MinMaxBox* marker, float sizeX, float sizeZ) = 0;
  // Fills the weights of `set` from the shape bitmap, centred on `center`.
  virtual void ComputeWeights(CVertDataSet* set, const Vector3* center) = 0;
  virtual bool Save(fs::file* file, int indent) = 0;
  virtual bool Load(const CTCPARSE_KEYWORD* first) = 0;
};

// Copying is deleted because the brush deletes its bitmap and function and releases its mask.
// Clone is the only way to copy one.
class CLandrikBrush : public ILandrikBrush {
 public:
  CLandrikBrush() = default;
  ~CLandrikBrush() override;
  CLandrikBrush(const CLandrikBrush&) = delete;
  CLandrikBrush& operator=(const CLandrikBrush&) = delete;

  void SetName(const char* name) override;
  // Null until SetName receives a non-null name.
  const char* GetName() override { return m_hasName ? m_name.c_str() : nullptr; }
  ILandrikBrush* Clone() override;
  void Start(ITerrainModification* modification, int view, const POINT* point, unsigned flags) override;
  void End(ITerrainModification* modification, int view, const POINT* point, unsigned flags) override;
  void OnMouseMove(ITerrainModification* modification, int view, const POINT* point, unsigned flags,
                   uintptr_t word, const POINT* movement) override;
  bool RenderFunction(ITerrainModification* modification, const Vector3* point) override;
  void SetPower(float power) override { m_power = power; }
  float GetPower() override { return m_power; }
  void SetUsageDensity(float density) override { m_usageDensity = density; }
  float GetUsageDensity() override { return m_usageDensity; }
  void SetFadeFactor(float fade) override { m_fade = fade; }
  float GetFadeFactor() override { return m_fade; }
  void SetHardness(float hardness) override { m_hardness = hardness; }
  float GetHardness() override { return m_hardness; }
  void SetBitmap(ILandrikBitmap* bitmap) override;
  CRawImage* GetBitmapImage() override;
  const char* GetBitmapPath() override;
  bool LoadBitmap(const char* path) override;
  bool IsBitmapChanged() override { return m_bitmapChanged; }
  void SetBitmapChanged(bool changed) override { m_bitmapChanged = changed; }
  void SetFunction(ILandrikFunction* function) override;
  // The brush keeps ownership of the function it returns.
  ILandrikFunction* GetFunction() { return m_function; }
  const char* GetFunctionName() override;
  bool GetFunctionAttributes(std::list<CMember*>* out) override;
  bool SetFunctionAttributes(const std::list<CMember*>* in) override;
  void LoadMask(const char* path) override;
  // Never null. It is empty when no mask is loaded or the last load failed.
  const char* GetMaskPath() override { return m_maskPath.c_str(); }
  bool IsMaskEnabled() override { return m_maskEnabled; }
  void EnableMask(bool enable) override { m_maskEnabled = enable; }
  void ApplyMask(CVertDataSet* set, const MinMaxBox* extents) override;
  unsigned GetMaskTexture() override { return m_maskTexture; }
  int GetMaskWidth() override;
  bool SetCursor() override;
  void SetExtent(float extent) override { m_extent = extent; }
  float GetExtent() override { return m_extent; }
  MinMaxBox* GetBoxes(MinMaxBox* work, float x, float z, MinMaxBox* marker, float sizeX, float sizeZ) override;
  void ComputeWeights(CVertDataSet* set, const Vector3* center) override;
  bool Save(fs::file* file, int indent) override;
  bool Load(const CTCPARSE_KEYWORD* first) override;

  // Borrowed pointers: the brush keeps ownership of the bitmap and the image manager keeps the
  // mask image.
  ILandrikBitmap* GetBitmap() { return m_bitmap; }
  CRawImage* GetMaskImage() { return m_maskImage; }
  // After Load of a block whose bitmap file did not load: takes the bitmap
  // path and the mask path as the block named them, without images, so
  // that Save writes the block back as it was read. False, nothing changed,
  // when the block named no bitmap file.
  bool KeepAsRead();

 private:
  // Hands the mask image back to the image manager and releases its texture.
  void ReleaseMask();

  std::string m_name;
  // Tells an unnamed brush from one named "".
  bool m_hasName = false;
  float m_power = 1.0f;
  float m_usageDensity = 1.0f;
  // The side of the square a stroke covers. GetBoxes uses half of it on each side of the centre.
  float m_extent = 3200.0f;
  float m_fade = 0.0f;
  float m_hardness = 0.0f;
  // Owned by the brush. It is replaced through SetBitmap and deleted in the destructor.
  ILandrikBitmap* m_bitmap = nullptr;
  // Owned by the brush. It is replaced through SetFunction and deleted in the destructor.
  ILandrikFunction* m_function = nullptr;
  bool m_bitmapChanged = false;
  CRawImage* m_maskImage = nullptr;  // the image manager's
  std::string m_maskPath;
  // Off by default, so ApplyMask leaves weights unchanged until the mask is enabled.
  bool m_maskEnabled = false;
  // Scene texture handle for the mask. 0 means there is none.
  unsigned m_maskTexture = 0;
  // What the block Load read named but could not load.
  std::string m_unreadBitmap;
  std::string m_unreadMask;
};

}  // namespace Landrik
