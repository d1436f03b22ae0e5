// The terrain-type mode: view mouse input paints the level's terrain-type
// picture through the editor's terrain overlay with the current 2D function.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "shared/ImageLib/image_palette.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/plugin/mode_base.h"
#include "plugins/landrik/paint2d/draw_undo_2d.h"
#include "plugins/landrik/paint2d/paint_function_2d.h"
#include "plugins/landrik/plugin/resources.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg_user.h"

class ITerrainOverlay;

namespace Landrik {

class CModeEditTerrainType : public CModeBase, public ITerrain2DDrawDlgUser {
 public:
  explicit CModeEditTerrainType(CPluginBase& plugin);
  ~CModeEditTerrainType() override;

  // IEditorMode
  void SetID(int id) override { m_id = id; }
  int GetID() override { return m_id; }
  const char* GetName() override { return "ModeTerraforming"; }
  int GetPluginType() override { return m_pluginType; }
  void SetPluginType(int type) override { m_pluginType = type; }
  // Exactly while the editor has a terrain overlay.
  bool IsAvailable() override;
  bool CanDeactivate() override { return true; }
  void SetCursor() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend(bool suspend) override;
  void OnMouseDown(int view, unsigned flags, const POINT* point) override;
  void OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word, const POINT* movement) override;
  void OnMouseUp(int view, unsigned flags, const POINT* point) override;
  void Draw() override {}

  // ITerrain2DDrawDlgUser
  const char* GetBrushBitmapPath() override { return m_brushName.c_str(); }
  void SetBrushBitmap(const CRawImage* image, const char* path) override;
  void OnFunctionChange(const char* name) override;
  const char* GetFunctionName() override;
  const CImagePalette* GetPalette() override { return m_palette.get(); }
  int GetChannelFlags() override { return m_flags; }
  void SetChannelFlags(int flags) override;
  float GetPower() override { return m_power; }
  void SetPower(float power) override { m_power = power; }
  float GetHardness() override { return m_hardness; }
  void SetHardness(float hardness) override { m_hardness = hardness; }
  const char* GetMaterialName() override;
  void SetMaterialName(const char* name) override;
  void SetTexelMapping(bool on) override;
  bool GetTexelMapping() override;
  void GetSizes(float* worldSize, unsigned* imageSize) override;
  void SetColor(const float rgba[4]) override;
  void Undo() override;
  void Redo() override;

  // Refuses null and a name already registered.
  bool RegisterFunction(ITerrain2DFunction* function);
  // The file the painting dialog's picture path names: the path is the
  // dialog's answer, relative to the program folder, and the picture is
  // read from and written to that one file.
  static std::string PictureFile(const std::string& path);
  // Writes the painted picture to `file` (a picture path as above), as
  // indices into the palette or in the file's own format; false on failure.
  bool SaveImage(const char* file);
  // The option's capacity (at least 1) for the 2D undo.
  void SetUndoStackSize();
  void SetDialog(ITerrain2DDrawDlg* dialog) { m_dialog = dialog; }
  // Back to the state after construction (the plug-in shuts down).
  void Reset();
  bool IsActive();

  float* ExtentTarget() { return &m_extent; }
  const CRawImage* GetImage() const { return m_image.get(); }
  const CRawImage* GetBrushImage() const { return m_brushImage.get(); }
  const std::string& GetImagePath() const { return m_imagePath; }
  CLandrik2DDrawUndoManager& UndoManager() { return m_undo; }

 private:
  ITerrainOverlay* Overlay();
  // "Set" and "Mul", "Set" current.
  void RegisterDefaultFunctions();
  void Resume();
  // The picture's pixels as A8R8G8B8 (palette indices become their colours).
  void PreprocessImage();
  void FetchImage();
  void ReloadTexture();
  // The brush preview and / or one dab at the picked point; false on a miss.
  bool Dab(int view, const POINT* point, unsigned flags, bool preview, bool paint);
  void RepaintAfterUndo(bool done);

  int m_id = -1;
  int m_pluginType = 0;
  HCURSOR m_cursor = nullptr;
  std::string m_imagePath;
  ImageFormat m_imageFormat = IMG_NONE;
  std::unique_ptr<CRawImage> m_image;
  std::unique_ptr<CImagePalette> m_palette;
  std::unique_ptr<CRawImage> m_brushImage;
  std::string m_brushName;
  float m_power = 1.0f;
  bool m_painting = false;
  bool m_paintBegun = false;  // the overlay took the picture (BeginPaint)
  float m_extent = 500.0f;
  float m_hardness = 0.0f;
  std::list<std::unique_ptr<ITerrain2DFunction>> m_functions;
  ITerrain2DFunction* m_current = nullptr;
  int m_flags = 0;
  CLandrik2DDrawUndoManager m_undo;
  ITerrain2DDrawDlg* m_dialog = nullptr;
};

}  // namespace Landrik
