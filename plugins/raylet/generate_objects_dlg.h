// The modal progress dialog of an object lightmap run: its timer presses
// "Cancel" once to start the run, later presses cancel it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/mfc/progress_ctrl.h"

class IEngineObject;

namespace Raylet {

class CLightContainer;
class CLightMapGen;
class ObjectFlagsGuard;

// One object to generate, with the parameters it was chosen by.
struct SObjectJob {
  int useLightmaps = 1;
  float spareFactor = 4.0f;
  uint8_t castShadows = 1;
  IEngineObject* object = nullptr;
};

class CGenerateObjectsDlg : public CDialog {
 public:
  CGenerateObjectsDlg(const std::vector<SObjectJob>* jobs, bool showMessage, CWnd* parent = nullptr);

  // -1 before the run, 0 while running, 1 finished, 2 cancelled or failed.
  int Result() const { return m_result; }
  int Tried() const { return m_tried; }
  int Succeeded() const { return m_succeeded; }

 protected:
  BOOL OnInitDialog() override;
  // Esc and closing act as "Cancel" presses; Enter does nothing.
  void OnOK() override {}
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnButtonCancel();

 private:
  // The run, with every exception of the generators caught: logged, the
  // dialog ends as cancelled.
  void Run();
  void Generate();
  // Each object of the list while the run goes on: its name shown, flag
  // bits 0x8 and 0x1 set (through `flags`), its lightmap generated.
  void GenerateList(const std::vector<const SObjectJob*>& jobs, CLightContainer& lights, CLightMapGen& generator,
                    ObjectFlagsGuard& flags);

  const std::vector<SObjectJob>* m_jobs;
  bool m_showMessage;
  int m_result = -1;
  bool m_firstPress = true;
  bool m_continue = false;
  bool m_cancelled = false;
  int m_tried = 0;
  int m_succeeded = 0;
  CProgressCtrl m_objectProgress;
  CProgressCtrl m_allProgress;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Raylet
