// The vegetation plug-in's brush and brush bitmap interfaces. Slot order
// matters: the plug-in implements these very headers.
#pragma once

#include <list>
#include <string>

class CMember;
class CRawImage;
struct MinMaxBox;
struct Vector3;

class IRerovideBitmap {
 public:
  virtual ~IRerovideBitmap() = default;  // 0
  // A new bitmap object that loads the same file again.
  virtual IRerovideBitmap* Clone() const = 0;  // 1
  virtual const char* GetFileName() const = 0;  // 2
  // The loaded image, or null.
  virtual CRawImage* GetImage() const = 0;  // 3
};

class IRerovideBrush {
 public:
  virtual ~IRerovideBrush() = default;                                                         // 0
  virtual IRerovideBrush* Clone() const = 0;                                                   // 1
  virtual float GetExtents() const = 0;                                                        // 2
  virtual void SetExtents(float extents) = 0;                                                  // 3
  virtual void GetArea(float x, float z, const Vector3* terrainMax, MinMaxBox* out) const = 0;  // 4
  virtual void GetBox(float x, float z, const Vector3* terrainMax, Vector3* centre,
                      Vector3* halfSize) const = 0;                                            // 5
  virtual float GetPower() const = 0;                                                          // 6
  virtual void SetPower(float power) = 0;                                                      // 7
  virtual float GetHardness() const = 0;                                                       // 8
  virtual void SetHardness(float hardness) = 0;                                                // 9
  // The brush's current bitmap, or null.
  virtual IRerovideBitmap* GetBitmap() const = 0;                                              // 10
  virtual bool LoadBitmap(const char* file) = 0;                                               // 11
  virtual bool IsBitmapChanged() const = 0;                                                    // 12
  virtual void SetBitmapChanged(bool changed) = 0;                                             // 13
  virtual void GetRandomPoint(Vector3* out, float cx, float cz, const MinMaxBox* box, int unused) = 0;  // 14
  virtual const char* GetMaskName() const = 0;                                                 // 15
  virtual void GetMaskTitle(std::string* out) const = 0;                                       // 16
  virtual void LoadMaskBitmap(const char* file) = 0;                                           // 17
  virtual bool TestMask(const Vector3* point, const MinMaxBox* box) const = 0;               // 18
  virtual bool IsMaskEnabled() const = 0;                                                      // 19
  virtual void SetMaskEnabled(bool enabled) = 0;                                               // 20
  virtual void FillProperties(std::list<CMember*>& members) = 0;                               // 21
  virtual void ReadProperties(const std::list<CMember*>& members) = 0;                         // 22
};
