// The modeless dialog "Edit bitmap on terrain": steers painting on the
// terrain-type picture through its user, the terrain-type mode.
#pragma once

#include <string>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "plugins/landrik/ui/draw_2d_bitmap_button.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg_user.h"
#include "shared/controls/color_button.h"

struct NMHDR;

namespace Landrik {

// Dialog 2111 and its controls (the channel buttons are in draw_2d_rules.h).
enum {
  IDD_TERRAIN_2D_DRAW = 2111,
  IDC_2D_POWER = 2108,
  IDC_2D_POWER_SPIN = 2109,
  IDC_2D_UNDO = 2117,
  IDC_2D_REDO = 2118,
  IDC_2D_POWER_SLIDER = 2134,
  IDC_2D_BITMAP_PATH = 2140,
  IDC_2D_BITMAP_BROWSE = 2141,
  IDC_2D_EDIT_MODE = 2143,
  IDC_2D_BLENDING_SLIDER = 2145,
  IDC_2D_EXTENT_SLIDER = 2146,
  IDC_2D_SLOT_FIRST = 2147,  // eight colour slots 2147-2154
  IDC_2D_CURRENT_COLOUR = 2155,
  IDC_2D_SAVE = 2156,
  IDC_2D_BRUSH_BITMAP = 2157,
  IDC_2D_EXTENT = 2158,
  IDC_2D_TOOL_SET = 2171,
  IDC_2D_TOOL_MUL = 2176,
  IDC_2D_MATERIAL = 2180,
  IDC_2D_MATERIAL_BROWSE = 2181,
  IDC_2D_CM = 2184,
  IDC_2D_HARDNESS_SLIDER = 2185,
  IDC_2D_HARDNESS = 2186,
  IDC_2D_HARDNESS_SPIN = 2187,
  IDC_2D_TEXEL_MAPPING = 2191,
};

class CTerrain2DDrawDlg : public CDialog, public ITerrain2DDrawDlg {
 public:
  static constexpr int kSlots = 8;

  // Creates the window (no parent).
  CTerrain2DDrawDlg();
  ~CTerrain2DDrawDlg() override;

  void SetUser(ITerrain2DDrawDlgUser* user);
  // Shows the extent of `target` (not owned) and sets the slider.
  void SetExtentTarget(float* target);
  void SetBrushBitmap(const CRawImage* image, const char* path);
  void FillColorSlots();

  // ITerrain2DDrawDlg
  const char* GetBitmapPath() override { return m_bitmapPath.c_str(); }
  void GetCurrentColor(float rgba[4]) override { m_current.GetColor(rgba); }
  void UpdateControls() override;

  void DoDataExchange(CDataExchange* exchange) override;
  // Enter and Esc leave the dialog open.
  void OnOK() override {}
  void OnCancel() override {}

  LRESULT OnCloseMessage(WPARAM, LPARAM);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnButtonEdit();
  void OnButtonBitmapFile();
  void OnButtonSave();
  void OnButtonCurrentColor();
  void OnChangeEditExtent();
  void OnButtonCm();
  void OnButtonToolSet();
  void OnButtonToolMul();
  void OnChangeEditPower();
  void OnDeltaposSpinPower(NMHDR* header, LRESULT* result);
  void OnChangeEditHardness();
  void OnDeltaposSpinHardness(NMHDR* header, LRESULT* result);
  void OnButtonUndo();
  void OnButtonRedo();
  void OnButtonMaterial();
  void OnBnClickedTexelMapping();
  template <int Button>
  void OnChannel() {
    OnChannelToggle(Button);
  }
  template <int Slot>
  void OnSlot() {
    SelectColor(m_slots[Slot]);
  }
  template <int Slot>
  void OnSlotDoubleClick() {
    ChooseSlotColor(m_slots[Slot]);
  }

  // For tests and the plug-in.
  CColorButton& Slot(int index) { return m_slots[index]; }
  CColorButton& Current() { return m_current; }
  CTerrain2DDrawDlgBitmapButton& BitmapButton() { return m_bitmapButton; }
  CSliderCtrl& ExtentSlider() { return m_extentSlider; }
  CSliderCtrl& PowerSlider() { return m_powerSlider; }
  float GetPower() const { return m_power; }
  float GetBlending() const { return m_blending; }
  int GetFillState() const { return m_fillState; }
  DECLARE_MESSAGE_MAP()

 private:
  bool IsModeActive() const;
  void OnChannelToggle(int button);
  void SelectColor(CColorButton& slot);
  void ChooseSlotColor(CColorButton& button);
  // Writes the extent into its edit (its change handler stays quiet).
  void ShowExtent();
  void SetExtentSlider();
  // Reads, clamps and hands on power or hardness.
  void ChangeUnit(float* value, CSliderCtrl& slider, void (ITerrain2DDrawDlgUser::*store)(float));
  void StepUnit(NMHDR* header, LRESULT* result, float* value, CSliderCtrl& slider,
                void (ITerrain2DDrawDlgUser::*store)(float));
  // Writes the values into the controls without answering their changes.
  void WriteControls();

  CEdit m_extentEdit;
  CTerrain2DDrawDlgBitmapButton m_bitmapButton;
  CColorButton m_slots[kSlots];
  CColorButton m_current;
  CSliderCtrl m_extentSlider;
  CSliderCtrl m_blendingSlider;
  std::string m_bitmapPath;
  int m_fillState = 0;
  int m_redrawNeeded = 0;
  std::string m_materialName;
  std::string m_materialPath;
  ITerrain2DDrawDlgUser* m_user = nullptr;
  float m_blending = 0.5f;
  float* m_extentTarget = nullptr;
  float m_power = 0.0f;
  CSliderCtrl m_powerSlider;
  int m_cm = 1;
  float m_hardness = 0.0f;
  CSliderCtrl m_hardnessSlider;
  int m_texelMapping = 0;
  bool m_quiet = false;  // the controls are being written
};

}  // namespace Landrik
