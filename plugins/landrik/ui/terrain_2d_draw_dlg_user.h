// What the painting dialog calls of its user (the terrain-type mode), and
// what the user reads back of the dialog.
#pragma once

class CImagePalette;
class CRawImage;

namespace Landrik {

class ITerrain2DDrawDlgUser {
 public:
  virtual ~ITerrain2DDrawDlgUser() = default;
  virtual const char* GetBrushBitmapPath() = 0;
  // Keeps a copy of `image` (null: none) and the path (null: empty).
  virtual void SetBrushBitmap(const CRawImage* image, const char* path) = 0;
  virtual void OnFunctionChange(const char* name) = 0;
  virtual const char* GetFunctionName() = 0;
  virtual const CImagePalette* GetPalette() = 0;
  virtual int GetChannelFlags() = 0;
  virtual void SetChannelFlags(int flags) = 0;
  virtual float GetPower() = 0;
  virtual void SetPower(float power) = 0;
  virtual float GetHardness() = 0;
  virtual void SetHardness(float hardness) = 0;
  virtual const char* GetMaterialName() = 0;
  virtual void SetMaterialName(const char* name) = 0;
  virtual void SetTexelMapping(bool on) = 0;
  virtual bool GetTexelMapping() = 0;
  // A quarter of the terrain's size x (0 without terrain) and the picture's
  // width (0 without picture).
  virtual void GetSizes(float* worldSize, unsigned* imageSize) = 0;
  virtual void SetColor(const float rgba[4]) = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
};

// The painting dialog as its user sees it.
class ITerrain2DDrawDlg {
 public:
  // The terrain-type picture's file, relative to the program (empty: none).
  virtual const char* GetBitmapPath() = 0;
  virtual void GetCurrentColor(float rgba[4]) = 0;
  virtual void UpdateControls() = 0;

 protected:
  ~ITerrain2DDrawDlg() = default;
};

}  // namespace Landrik
