// The terrain "Lighting" tab (the plug-in's terrain settings, colours and
// generation) and the "Propagate ambients" dialog it shows.
#pragma once

#include "platform/mfc/dialog.h"
#include "shared/controls/color_button.h"

namespace Raylet {

class CPropagateAmbientsDlg : public CDialog {
 public:
  explicit CPropagateAmbientsDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  bool outside = true;  // "set in outside objects"
  bool inside = false;  // "set in inside objects"
};

class CTerrainLightmapDlg : public CDialog {
 public:
  CTerrainLightmapDlg();

  BOOL OnInitDialog() override;
  void LoadSettings();
  // False (with a message naming the range, the sizes in force shown again)
  // when a typed size is not a number of texels from 1 to 16384.
  bool StoreSettings();

  void OnBrowseFile();
  void OnButtonGenerate();
  void OnButtonAmbient();
  void OnButtonSun();
  void OnButtonPropagate();
  DECLARE_MESSAGE_MAP()

 private:
  // The colour dialog over `button`; true and the button updated on OK.
  bool ChooseColour(CColorButton& button, float rgb[3]);

  CColorButton m_ambient, m_sun;
};

}  // namespace Raylet
