// The object "Lighting" tab: the selected objects' lighting parameters,
// generation and deletion of their lightmaps, and their lighting models.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/dialog.h"
#include "shared/controls/color_button.h"
#include "shared/controls/dv_controls.h"

class CPooledList;
class IEngineObject;

namespace Raylet {

// One value per field; -1 (use lightmaps 3, ambient red -1) is mixed.
struct SObjectMerge {
  int useLightmaps = 3;
  float ambient[4] = {-1, 0, 0, 1};
  int castShadows = -1;
  int receiveShadows = -1;
  float texels = -1.0f;
  int samples = -1;
  int useAllEditorLights = -1;
  int useSun = -1;
};

class CObjectLightmapDlg : public CDialog {
 public:
  CObjectLightmapDlg();
  // Destroys the window here, so that its list items are freed.
  ~CObjectLightmapDlg() override;

  BOOL OnInitDialog() override;
  void FillFromSelection(CPooledList* selection);
  // True when the tab wrote its values.
  bool ApplyToSelection(CPooledList* selection);
  void RefreshModelList(CPooledList* selection);

  void OnButtonGenerateSelected();
  void OnButtonGenerateAll();
  void OnButtonJobList();
  void OnButtonAmbient();
  void OnButtonSaveModel();
  void OnButtonLoadModel();
  // The lightmap files of the selection, or of every scene object (no question).
  void OnButtonDeleteLightmaps();
  void OnButtonDeleteAllLightmaps();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // Calls `visit` for every selected object of kind 0x4003; a group gives
  // its descendants that are not groups instead.
  static void ForEachTarget(CPooledList* selection, const std::function<void(IEngineObject*)>& visit);
  // False when the object has no parameters to merge.
  bool MergeObjectParams(IEngineObject* object, SObjectMerge* merged, bool first);
  void StoreObjectParams(IEngineObject* object, const SObjectMerge& values);
  void CommitRaytraceBoth();
  void FreeModelList();

  CDVCheckBox m_useLightmaps, m_castShadows, m_receiveShadows, m_allLights, m_useSun;
  CDVEdit m_samples, m_texels;
  CButton m_raytraceBoth;
  CColorButton m_ambient;
  CListBox m_models;
};

// The number n of "<base>_<n>.lmf" (n all digits, below INT_MAX), or -1.
long long ModelFileNumber(const std::string& base, const std::string& fileName);

}  // namespace Raylet
