// The terrain plug-in's side panel (form 2101): tool choice, the current
// brush's values with edits, sliders and up-downs, its function's
// attributes, the predefined brushes, undo and redo, the height map, the
// terrain normals and material. At most one exists; the plug-in reaches it
// through its panel pointer.
#pragma once

#include <list>
#include <string>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "plugins/landrik/ui/landrik_bitmap_button.h"
#include "plugins/landrik/ui/ldk_tree_list_ctrl.h"

class CMember;

namespace Landrik {

class CLandrikView : public CFormView {
  DECLARE_DYNCREATE(CLandrikView)

 public:
  CLandrikView();
  ~CLandrikView() override;

  // Called by the plug-in object.
  void UpdateBrushControls();
  void EnableBrushControls();
  void UpdateAttributes();
  void FillResolutionCombo();
  std::string& GetSetValueMenuText(std::string& out, float height);
  int SetSelectedAttributeValue(float height);
  // The attribute list changed a row.
  void OnAttribsControlChange();

  void DoDataExchange(CDataExchange* exchange) override;
  void OnInitialUpdate() override;
  void OnUpdate(CWnd* sender, LPARAM hint, CObject* hintObject) override;

  // Message handlers.
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnButtonUndo();
  void OnButtonRedo();
  void OnChangeEditPower();
  void OnEnChangeEditDensity();
  void OnEnChangeEditFade();
  void OnEnChangeEditHardness();
  void OnChangeEditExtent();
  void OnDeltaposSpinPower(NMHDR* header, LRESULT* result);
  void OnDeltaposSpinDensity(NMHDR* header, LRESULT* result);
  void OnDeltaposSpinFade(NMHDR* header, LRESULT* result);
  void OnDeltaposSpinHardness(NMHDR* header, LRESULT* result);
  void SaveBrushes();
  void OnButtonAddToDefinedBrushes();
  void OnLbnSelchangeListBrushes();
  void OnButtonSaveHeightMapAs();
  void OnButtonUpdateNormals();
  void OnButtonToolBlur();
  void OnButtonToolPointHeight();
  void OnButtonToolRelativeHeight();
  void OnButtonToolSetHeight();
  void OnButtonToolRamp();
  void OnButtonToolPosterize();
  void OnCbnSelchangeComboResolution();
  void OnBnClickedAutoUpdate();
  void OnButtonMaterial();
  void OnButtonMask();
  void OnBnClickedMask();

  void ToolClicked(const char* functionName);

  // Controls and values, for the tests.
  CComboBox& ResolutionCombo() { return m_resolution; }
  CSliderCtrl& PowerSlider() { return m_powerSlider; }
  CSliderCtrl& FadeSlider() { return m_fadeSlider; }
  CSliderCtrl& DensitySlider() { return m_densitySlider; }
  CSliderCtrl& ExtentSlider() { return m_extentSlider; }
  CSliderCtrl& HardnessSlider() { return m_hardnessSlider; }
  CLDKTreeListCtrl& Attributes() { return m_attributes; }
  CListBox& PresetList() { return m_presets; }
  CLandrikBitmapButton& BitmapButton() { return m_bitmap; }
  float Power() const { return m_power; }
  float Density() const { return m_density; }
  float Fade() const { return m_fade; }
  float Extent() const { return m_extent; }
  float Hardness() const { return m_hardness; }

 private:
  // The slider position for a value and back, per slider.
  int PositionFor(UINT sliderId, float value);
  float ValueFor(UINT sliderId, int position);
  // |size x| of the terrain, 0 without one.
  float TerrainSizeX();
  void SetSlider(CSliderCtrl& slider, UINT sliderId, float value);
  void SetSliders();
  void UpdateToolButtons();
  void StartTool(const char* functionName);
  void StopTool();
  void AddBrushToList();
  // Undo or redo a stroke on the terrain.
  void UndoStep(bool redo);
  void DeleteAttributeCopies();
  // One up-down step: the value changed by the step, written back, then
  // the edit's handler.
  void Step(NMHDR* header, LRESULT* result, float& value, float step, void (CLandrikView::*changed)());
  // Reads the edit of a value, clamps it, stores it in the brush and sets
  // its slider.
  void EditChanged(float& value, float low, float high, float (ILandrikBrush::*load)(),
                   void (ILandrikBrush::*store)(float), CSliderCtrl& slider, UINT sliderId, const char* noBrush);

  CComboBox m_resolution;
  CSliderCtrl m_powerSlider, m_fadeSlider, m_densitySlider;
  CSpinButtonCtrl m_powerSpin, m_fadeSpin, m_densitySpin;
  CLDKTreeListCtrl m_attributes;
  CListBox m_presets;
  CLandrikBitmapButton m_bitmap;
  CSliderCtrl m_extentSlider;
  float m_density = 0, m_power = 0, m_fade = 0, m_extent = 0;
  int m_autoUpdate = 0;
  std::list<CMember*> m_attributeCopies;
  std::string m_materialName, m_materialPath;
  std::string m_maskName, m_maskPath;
  float m_hardness = 0;
  CSliderCtrl m_hardnessSlider;
  CSpinButtonCtrl m_hardnessSpin;
  int m_mask = 0;
  bool m_columnsInserted = false;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Landrik
