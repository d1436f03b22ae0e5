// The vegetation brush: a square footprint, a grey bitmap turned into a
// weighted sampling table of planting points, power, hardness and a mask
// over the whole terrain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/rerovide/tools/brush_interfaces.h"
#include "shared/math/minmax_box.h"

class CRawImage;

namespace Rerovide {

class CRerovideBitmap : public IRerovideBitmap {
 public:
  // Loads the file through the image library; the name is kept only when
  // it loaded. Images of other than one byte a pixel become 8-bit grey.
  explicit CRerovideBitmap(const char* file);
  ~CRerovideBitmap() override;
  CRerovideBitmap(const CRerovideBitmap&) = delete;
  CRerovideBitmap& operator=(const CRerovideBitmap&) = delete;

  IRerovideBitmap* Clone() const override;
  const char* GetFileName() const override { return m_fileName.c_str(); }
  CRawImage* GetImage() const override { return m_image; }

 private:
  std::string m_fileName;
  CRawImage* m_image = nullptr;
};

// One non-black pixel of the brush bitmap and its inclusive draw range.
struct BrushSample {
  int x;
  int y;
  int lo;
  int hi;
};

class CRerovideBrush : public IRerovideBrush {
 public:
  CRerovideBrush() = default;
  CRerovideBrush(const CRerovideBrush& other);
  CRerovideBrush& operator=(const CRerovideBrush&) = delete;
  ~CRerovideBrush() override;

  IRerovideBrush* Clone() const override { return new CRerovideBrush(*this); }
  float GetExtents() const override { return m_extents; }
  void SetExtents(float extents) override { m_extents = extents; }
  void GetArea(float x, float z, const Vector3* terrainMax, MinMaxBox* out) const override;
  void GetBox(float x, float z, const Vector3* terrainMax, Vector3* centre, Vector3* halfSize) const override;
  float GetPower() const override { return m_power; }
  void SetPower(float power) override { m_power = power; }
  float GetHardness() const override { return m_hardness; }
  void SetHardness(float hardness) override;
  IRerovideBitmap* GetBitmap() const override { return m_bitmap; }
  bool LoadBitmap(const char* file) override;
  bool IsBitmapChanged() const override { return m_bitmapChanged != 0; }
  void SetBitmapChanged(bool changed) override { m_bitmapChanged = changed ? 1 : 0; }
  // A point drawn from the table inside the box, (-1, -1, -1) without a
  // table or when 1000 draws all fall outside.
  void GetRandomPoint(Vector3* out, float cx, float cz, const MinMaxBox* box, int unused) override;
  const char* GetMaskName() const override { return m_maskName.c_str(); }
  void GetMaskTitle(std::string* out) const override;
  // A mask that does not load leaves no mask and no name, with a log line.
  void LoadMaskBitmap(const char* file) override;
  bool TestMask(const Vector3* point, const MinMaxBox* box) const override;
  bool IsMaskEnabled() const override { return m_maskEnabled != 0; }
  void SetMaskEnabled(bool enabled) override { m_maskEnabled = enabled ? 1 : 0; }
  void FillProperties(std::list<CMember*>& members) override;
  // Values present in the list; a bitmap only when one is named and loads,
  // a mask only when one is named and loads (else none is in force).
  void ReadProperties(const std::list<CMember*>& members) override;
  // What a list read by ReadProperties named and the brush does not hold
  // ("brush bitmap NAME", "mask bitmap NAME"), or empty.
  std::string UnloadedFile(const std::list<CMember*>& members) const;

  void BuildSamplingTable();
  const std::vector<BrushSample>& Samples() const { return m_samples; }
  int DrawTotal() const { return m_total; }
  const CRawImage* MaskImage() const { return m_maskImage; }
  // Gives the mask image back to the editor's image manager; the name stays.
  void ReleaseMask();

 private:
  void DeleteBitmap();

  float m_extents = 1000.0f;
  float m_power = 1.0f;
  float m_hardness = 0;
  IRerovideBitmap* m_bitmap = nullptr;
  uint8_t m_bitmapChanged = 0;
  std::vector<BrushSample> m_samples;
  int m_total = 0;
  std::string m_maskName;
  CRawImage* m_maskImage = nullptr;
  uint8_t m_maskEnabled = 0;
};

}  // namespace Rerovide
