// The modal "Generation attributes" dialog: the type grid's columns to show,
// chosen in a sorted list with several entries selectable.
#pragma once

#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"

namespace Rerovide {

struct GenerationAttribute;

enum { IDD_GENERATION_ATTRIBUTES = 2208, IDC_LIST_ATTRIBUTES = 2216 };

class CGenerationAttributesDlg : public CDialog {
 public:
  CGenerationAttributesDlg(std::vector<GenerationAttribute>* attributes, CWnd* parent = nullptr)
      : CDialog(IDD_GENERATION_ATTRIBUTES, parent), m_attributes(attributes) {}

  BOOL OnInitDialog() override;
  // Each listed attribute is shown exactly when its entry is selected.
  void OnOK() override;

  CListBox& List() { return m_list; }

 private:
  std::vector<GenerationAttribute>* m_attributes = nullptr;
  CListBox m_list;
};

}  // namespace Rerovide
