/*
 * Implements the terrain-type painting mode. Activate loads the picture the painting dialog names
 * and converts it to A8R8G8B8, turning palette indices into colours. It then hands the picture and
 * the brush image to the overlay's BeginPaint. Mouse input dabs the current 2D function over a
 * square around the picked terrain point. While painting, the overlay holds the working picture:
 * FetchImage copies it back into m_image on release, suspend and deactivation, and a release
 * records the stroke for undo. SaveImage writes the picture in its loaded format or as palette
 * indices.
 */
#include "plugins/landrik/modes/mode_edit_terrain_type.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "platform/host/engine.h"
#include "platform/host/terrain_overlay.h"
#include "platform/win32/window.h"
#include "plugins/landrik/brush/image_file.h"
#include "plugins/landrik/modes/mode_terraforming.h"
#include "plugins/landrik/plugin/plugin.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"
#include "shared/plugin/plugin_module.h"

namespace Landrik {
namespace {

// The downcast is unchecked, so the plug-in object must really be an IPluginImpl.
IPluginImpl& Owner(CPluginBase& plugin) { return static_cast<IPluginImpl&>(plugin); }

// Null gives null. Otherwise the result is a copy this mode owns, so the caller's image may be
// freed afterwards.
std::unique_ptr<CRawImage> CopyOf(const CRawImage* image) {
  if (!image) return nullptr;
  auto copy = std::make_unique<CRawImage>();
  copy->CopyFrom(*image);
  return copy;
}

}  // namespace

CModeEditTerrainType::CModeEditTerrainType(CPluginBase& plugin)
    : CModeBase(plugin), m_cursor(LoadCursorA(Plugin_GetModuleHandle(), MAKEINTRESOURCEA(IDC_CURSOR_TERRAIN_TYPE))) {
  RegisterDefaultFunctions();
}

void CModeEditTerrainType::RegisterDefaultFunctions() {
  // m_current is cleared first so it never points into the list that is about to be emptied.
  m_current = nullptr;
  m_functions.clear();
  RegisterFunction(new CLandrik2DFunctionSet());
  RegisterFunction(new CLandrik2DFunctionMul());
  // The first function that registered successfully becomes current. The result is null only if
  // both registrations were refused.
  m_current = m_functions.empty() ? nullptr : m_functions.front().get();
}

CModeEditTerrainType::~CModeEditTerrainType() = default;

ITerrainOverlay* CModeEditTerrainType::Overlay() {
  IEditorApp* app = Plugin().GetApp();
  return app ? app->GetTerrainOverlay() : nullptr;
}

bool CModeEditTerrainType::IsAvailable() { return Overlay() != nullptr; }

bool CModeEditTerrainType::IsActive() {
  IEditorApp* app = Plugin().GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  // An m_id of -1 means the editor has not assigned an id, and such a mode never counts as active.
  return modes && m_id != -1 && modes->GetActiveModeId() == m_id;
}

void CModeEditTerrainType::SetCursor() {
  if (m_cursor) ::SetCursor(m_cursor);
}

bool CModeEditTerrainType::RegisterFunction(ITerrain2DFunction* function) {
  if (!function) return false;
  // Names must be unique. A refused function is deleted here, so ownership passes to this call
  // even when it returns false.
  for (const auto& f : m_functions)
    if (std::strcmp(f->GetName(), function->GetName()) == 0) {
      Console_Printf("[CModeEditTerrainType::RegisterFunction] %s already exists\n", function->GetName());
      delete function;
      return false;
    }
  m_functions.emplace_back(function);
  return true;
}

void CModeEditTerrainType::Reset() {
  m_imagePath.clear();
  m_imageFormat = IMG_NONE;
  m_image.reset();
  m_palette.reset();
  m_brushImage.reset();
  m_brushName.clear();
  m_painting = false;
  m_paintBegun = false;
  m_flags = 0;
  m_power = 1.0f;
  m_extent = 500.0f;
  m_hardness = 0.0f;
  RegisterDefaultFunctions();
  // A fresh manager drops every undo and redo record along with the capacity that was set.
  m_undo = CLandrik2DDrawUndoManager();
  m_dialog = nullptr;
}

// --- Activation --------------------------------------------------------------------------

void CModeEditTerrainType::Resume() { ShowModeActivation(Plugin(), "Edit terrain type"); }

void CModeEditTerrainType::Activate() {
  ITerrainOverlay* overlay = Overlay();
  if (!overlay) return;
  Resume();
  // The dialog's path decides which picture is loaded. A missing dialog or a null path counts as
  // empty.
  const char* path = m_dialog ? m_dialog->GetBitmapPath() : "";
  if (!path) path = "";
  // Only a changed path reloads anything. Reactivating with the same path keeps the painted
  // picture and its undo history.
  if (m_imagePath != path) {
    m_imagePath = path;
    const std::string file = PictureFile(m_imagePath);
    m_image = m_imagePath.empty() ? nullptr : LoadImageFile(file.c_str());
    if (!m_image && !m_imagePath.empty())
      Log_Printf("[CModeEditTerrainType::Activate] unable to load bitmap file %s\n", file.c_str());
    m_imageFormat = m_image ? m_image->format : IMG_NONE;
    // The palette comes from the same file and stays null when the file has none.
    m_palette.reset(m_imagePath.empty() ? nullptr : CImageLib::LoadPalette(file.c_str()));
    // A paletted picture gets exactly 510, which is 0x1FF without its lowest bit. Any other
    // picture keeps its flags and gains all the bits of 0x1FF.
    SetChannelFlags(m_palette ? 510 : (m_flags | 0x1FF));
    PreprocessImage();
    // Records made for the previous picture would not fit the new one, so the history is cleared.
    m_undo.Clear();
  }
  // Painting begins only when both images exist. m_paintBegun then gates Paint in Dab and EndPaint
  // in Deactivate.
  if (m_image && m_brushImage) m_paintBegun = overlay->BeginPaint(m_image.get(), m_brushImage.get(), m_flags);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

// Indices of a one-byte picture become their palette colours as B, G, R, 255;
// any other picture is converted to A8R8G8B8.
void CModeEditTerrainType::PreprocessImage() {
  if (!m_image) return;
  // A picture without a palette, or one not 8 bits deep, is converted in place. A failed
  // conversion drops the picture, so painting cannot begin.
  if (!m_palette || Image_GetBitsPerPixel(m_image->format) != 8) {
    if (!m_image->ConvertTo(IMG_A8R8G8B8)) m_image.reset();
    return;
  }
  auto colour = std::make_unique<CRawImage>();
  if (!colour->Create(IMG_A8R8G8B8, m_image->width, m_image->height, 1, false, false)) {
    m_image.reset();
    return;
  }
  // The product is taken in size_t, so large dimensions cannot overflow an int.
  const size_t pixels = size_t(m_image->width) * m_image->height;
  const uint8_t* index = m_image->levels[0][0];
  uint8_t* out = colour->levels[0][0];
  for (size_t i = 0; i < pixels; ++i, out += 4) {
    // An index with no palette entry becomes transparent black (0, 0, 0, 0) and is logged.
    const uint8_t* entry = m_palette->GetEntry(index[i]);
    if (!entry) {
      Console_Printf("[CModeEditTerrainType::PreprocessImage] cannot find color %d in palette\n", index[i]);
      std::memset(out, 0, 4);
      continue;
    }
    // Entry bytes are written in reverse order. For example, an entry of {10, 20, 30} gives the
    // pixel bytes 30, 20, 10, 255.
    out[0] = entry[2];
    out[1] = entry[1];
    out[2] = entry[0];
    out[3] = 255;
  }
  m_image = std::move(colour);
}

void CModeEditTerrainType::FetchImage() {
  ITerrainOverlay* overlay = Overlay();
  const CRawImage* picture = overlay ? overlay->GetImage() : nullptr;
  if (!picture) return;
  // The overlay's picture is copied into the existing image. An image object is created only the
  // first time.
  if (!m_image) m_image = std::make_unique<CRawImage>();
  m_image->CopyFrom(*picture);
}

void CModeEditTerrainType::Deactivate() {
  ITerrainOverlay* overlay = Overlay();
  if (!overlay) return;
  // The overlay's strokes are fetched before EndPaint, so the work painted in this session is
  // kept.
  FetchImage();
  m_painting = false;
  if (m_paintBegun) overlay->EndPaint();
  m_paintBegun = false;
  if (m_dialog) m_dialog->UpdateControls();
  ReloadTexture();
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CModeEditTerrainType::ReloadTexture() {
  IEngineCore* core = Plugin().GetCore();
  IEngineScene* scene = Plugin().GetScene();
  if (!core || m_imagePath.empty()) return;
  std::string lower = m_imagePath;
  // The lower-cased path is tried first, then the bare file name with its case unchanged. For
  // example, "Tex\Ground.TGA" tries "tex\ground.tga" and then "Ground.TGA".
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  bool reloaded = core->ReloadTexture(lower.c_str());
  if (!reloaded) {
    const size_t slash = m_imagePath.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? m_imagePath : m_imagePath.substr(slash + 1);
    reloaded = core->ReloadTexture(name.c_str());
  }
  // The scene is refreshed only after a successful reload.
  if (reloaded && scene) scene->RefreshTextures();
}

void CModeEditTerrainType::Suspend(bool suspend) {
  if (!Overlay()) return;
  // Resuming only shows the mode again. Painting stays begun, because suspending never ended it.
  if (!suspend) return Resume();
  FetchImage();
  m_painting = false;
}

// --- Painting ----------------------------------------------------------------------------

bool CModeEditTerrainType::Dab(int view, const POINT* point, unsigned flags, bool preview, bool paint) {
  ITerrainOverlay* overlay = Overlay();
  Vector3 picked;
  if (!overlay || !m_current || !PickTerrain(view, point, flags, &picked)) return false;
  MinMaxBox area;
  // The box is a square in x and z, flat at the picked height. For example, picked (1000, 5, 2000)
  // with an extent of 500 gives x from 500 to 1500 and z from 1500 to 2500.
  area.min = Vector3{picked.x - m_extent, picked.y, picked.z - m_extent};
  area.max = Vector3{picked.x + m_extent, picked.y, picked.z + m_extent};
  // The preview moves only the brush outline and passes no brush image.
  if (preview) overlay->SetBrush(&area, nullptr);
  if (paint && m_paintBegun) overlay->Paint(area, m_current, m_power, m_hardness);
  return true;
}

void CModeEditTerrainType::OnMouseDown(int view, unsigned flags, const POINT* point) {
  if (!Overlay()) return;
  m_painting = true;
  // A press paints one dab at once and shows no preview.
  Dab(view, point, flags, false, true);
}

void CModeEditTerrainType::OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t, const POINT*) {
  if (!Overlay()) return;
  // The preview follows every move, but only moves between a press and its release paint.
  Dab(view, point, flags, true, m_painting);
  if (IEditorApp* app = Plugin().GetApp()) app->RedrawViews();
}

// Only a release that ends a press records a stroke: a stray release would
// otherwise drop the redo entries for an empty one.
void CModeEditTerrainType::OnMouseUp(int, unsigned, const POINT*) {
  ITerrainOverlay* overlay = Overlay();
  if (!overlay) return;
  const bool stroke = m_painting;
  m_painting = false;
  if (stroke) {
    // The capacity is refreshed from the option before each record.
    SetUndoStackSize();
    // Add runs before FetchImage, so m_image still holds the picture as it was before the stroke,
    // while the overlay holds the painted one.
    m_undo.Add(m_image.get(), overlay->GetImage());
  }
  FetchImage();
  if (IEditorApp* app = Plugin().GetApp()) app->RedrawViews();
}

// --- Dialog side -------------------------------------------------------------------------

void CModeEditTerrainType::SetBrushBitmap(const CRawImage* image, const char* path) {
  m_brushImage = CopyOf(image);
  m_brushName = path ? path : "";
  // While the mode is inactive, only the copy is kept. The next Activate hands it over through
  // BeginPaint.
  if (!IsActive()) return;
  if (ITerrainOverlay* overlay = Overlay()) overlay->SetBrush(nullptr, m_brushImage.get());
}

void CModeEditTerrainType::OnFunctionChange(const char* name) {
  for (const auto& f : m_functions) {
    // A null name matches nothing and is logged as "(null)".
    if (!name || std::strcmp(f->GetName(), name) != 0) continue;
    m_current = f.get();
    // Only CLandrik2DFunction takes flags and a colour. Any other kind of function just becomes
    // current.
    if (auto* function = dynamic_cast<CLandrik2DFunction*>(m_current)) {
      function->SetFlags(m_flags);
      if (m_dialog) {
        float colour[4];
        // The dialog's colour is passed on, so a newly chosen function paints with the colour the
        // dialog shows.
        m_dialog->GetCurrentColor(colour);
        function->SetColor(colour);
      }
    }
    return;
  }
  Console_Printf("[CModeEditTerrainType::OnFunctionChange] no function: %s\n", name ? name : "(null)");
}

const char* CModeEditTerrainType::GetFunctionName() { return m_current ? m_current->GetName() : nullptr; }

void CModeEditTerrainType::SetChannelFlags(int flags) {
  m_flags = flags;
  // The flags go to both the current function and the overlay. OnFunctionChange later passes
  // m_flags to any function chosen afterwards.
  if (auto* function = dynamic_cast<CLandrik2DFunction*>(m_current)) function->SetFlags(flags);
  if (ITerrainOverlay* overlay = Overlay()) overlay->SetChannelFlags(flags);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

const char* CModeEditTerrainType::GetMaterialName() {
  ITerrainOverlay* overlay = Overlay();
  return overlay ? overlay->GetMaterialName() : nullptr;
}

void CModeEditTerrainType::SetMaterialName(const char* name) {
  if (ITerrainOverlay* overlay = Overlay()) overlay->SetMaterialName(name);
}

void CModeEditTerrainType::SetTexelMapping(bool on) {
  if (ITerrainOverlay* overlay = Overlay()) overlay->SetTexelMapping(on);
}

bool CModeEditTerrainType::GetTexelMapping() {
  ITerrainOverlay* overlay = Overlay();
  return overlay ? overlay->GetTexelMapping() : false;
}

void CModeEditTerrainType::GetSizes(float* worldSize, unsigned* imageSize) {
  if (worldSize) {
    *worldSize = 0.0f;
    if (IEngineTerrain* terrain = Owner(Plugin()).GetTerrain()) {
      Vector3 size;
      // The world size reported is a quarter of the terrain's x size. It stays 0 when there is no
      // terrain.
      terrain->GetSize(&size);
      *worldSize = size.x * 0.25f;
    }
  }
  if (imageSize) *imageSize = m_image ? m_image->width : 0;
}

void CModeEditTerrainType::SetColor(const float rgba[4]) {
  if (auto* function = dynamic_cast<CLandrik2DFunction*>(m_current)) function->SetColor(rgba);
}

// --- Undo and saving ---------------------------------------------------------------------

void CModeEditTerrainType::SetUndoStackSize() {
  const int option = Owner(Plugin()).TwoDUndoCapacity();
  // An option below 1 gives a capacity of 1. For example, 0 or -5 both become 1.
  const unsigned capacity = option < 1 ? 1u : static_cast<unsigned>(option);
  if (capacity != m_undo.GetCapacity()) m_undo.SetCapacity(capacity);
}

void CModeEditTerrainType::RepaintAfterUndo(bool done) {
  if (!done) return;
  // After an undo or redo the restored m_image is handed to the overlay again, so painting
  // continues from the restored picture.
  if (ITerrainOverlay* overlay = Overlay()) m_paintBegun = overlay->BeginPaint(m_image.get(), m_brushImage.get(), m_flags);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CModeEditTerrainType::Undo() {
  // Both images are required, because RepaintAfterUndo calls BeginPaint with them.
  if (!m_image || !m_brushImage || !Overlay()) return;
  SetUndoStackSize();
  RepaintAfterUndo(m_undo.MakeUndo(m_image.get()));
}

void CModeEditTerrainType::Redo() {
  if (!m_image || !m_brushImage || !Overlay()) return;
  SetUndoStackSize();
  RepaintAfterUndo(m_undo.MakeRedo(m_image.get()));
}

std::string CModeEditTerrainType::PictureFile(const std::string& path) {
  return CTaviskFileDialog::FullPathOf(path);
}

bool CModeEditTerrainType::SaveImage(const char* file) {
  IEditorApp* app = Plugin().GetApp();
  IEngineScene* scene = Plugin().GetScene();
  if (!app || !scene || !file || !*file) return false;
  const std::string full = PictureFile(file);
  const char* path = full.c_str();
  FetchImage();
  // The overlay's latest strokes are fetched first. Only a 32-bit picture with pixel data is
  // saved.
  if (!m_image || !m_image->levels[0][0] || Image_GetBitsPerPixel(m_image->format) != 32) return false;
  CRawImage out;
  if (m_palette) {
    if (!out.Create(IMG_L8, m_image->width, m_image->height, 1, false, false)) return false;
    const size_t pixels = size_t(m_image->width) * m_image->height;
    const uint8_t* in = m_image->levels[0][0];
    for (size_t i = 0; i < pixels; ++i, in += 4) {
      // B, G, R in the picture become R, G, B for the lookup, the reverse of PreprocessImage.
      const uint8_t colour[3] = {in[2], in[1], in[0]};
      const int index = m_palette->FindColor(colour);
      // A colour the palette lacks is saved as index 0.
      out.levels[0][0][i] = static_cast<uint8_t>(index < 0 ? 0 : index);
    }
  } else {
    out.CopyFrom(*m_image);
    // The picture is converted back to the format it was loaded in, and saving stops if that
    // conversion fails.
    if (!out.ConvertTo(m_imageFormat)) {
      Log_Printf("[CModeEditTerrainType::SaveImage] cannot convert the picture for %s\n", path);
      return false;
    }
  }
  return scene->SaveImage(path, &out, m_palette.get());
}

}  // namespace Landrik
