/*
 * Shows the painting dialog's 2D brush picture as a grey preview and passes a newly chosen picture
 * to the dialog's user. SetBitmap either takes an image it is given or loads one from the path,
 * hands image and path to the user, and then makes an L8 copy for the preview. OnClicked opens a
 * file dialog and sends the chosen relative path back through SetBitmap.
 */
#include "plugins/landrik/ui/draw_2d_bitmap_button.h"

#include "plugins/landrik/brush/image_file.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg_user.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"

namespace Landrik {

BEGIN_MESSAGE_MAP(CTerrain2DDrawDlgBitmapButton, CBitmapPreviewButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CTerrain2DDrawDlgBitmapButton::CTerrain2DDrawDlgBitmapButton()
    : CBitmapPreviewButton(Style{"CTerrain2DDrawDlgBitmapButton", true, true}) {}
CTerrain2DDrawDlgBitmapButton::~CTerrain2DDrawDlgBitmapButton() = default;

void CTerrain2DDrawDlgBitmapButton::SetBitmap(const CRawImage* image, const char* path) {
  std::unique_ptr<CRawImage> loaded;
  if (!image) {
    loaded = LoadImageFile(path);
    if (!loaded) {
      Log_Printf("[CTerrain2DDrawDlgBitmapButton::SetBitmap] unable to load bitmap file %s\n", path ? path : "");
      return;
    }
    image = loaded.get();
  }
  // The user receives the image before the grey copy is made, so a failed conversion still changes
  // the user's brush but clears the preview.
  if (m_user) m_user->SetBrushBitmap(image, path);
  auto preview = std::make_unique<CRawImage>();
  // The conversion works on a copy, which leaves the caller's image and the user's image
  // untouched.
  preview->CopyFrom(*image);
  if (!preview->ConvertTo(IMG_L8) || !preview->levels[0][0]) {
    Log_Printf("[CTerrain2DDrawDlgBitmapButton::SetBitmap] cannot make a grey copy of %s\n", path ? path : "(image)");
    m_preview.reset();
    SetImage(nullptr, 0);
    return;
  }
  m_preview = std::move(preview);
  SetImage(m_preview.get(), 8);
}

void CTerrain2DDrawDlgBitmapButton::OnClicked() {
  if (!m_user) return;
  CTaviskFileDialog dialog(TRUE, nullptr, m_user->GetBrushBitmapPath(), OFN_FILEMUSTEXIST,
                           "Bitmap files (*.jpg;*.png;*.dds)| *.jpg;*.png;*.dat||", this);
  if (dialog.DoModal() != IDOK) return;
  // The relative path goes through SetBitmap's load branch, where a failed load is logged and
  // changes nothing.
  SetBitmap(nullptr, dialog.GetRelativePathName().c_str());
  Invalidate();
}

}  // namespace Landrik
