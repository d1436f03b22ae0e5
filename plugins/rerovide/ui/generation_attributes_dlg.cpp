#include "plugins/rerovide/ui/generation_attributes_dlg.h"

#include "plugins/rerovide/plugin/plugin.h"

namespace Rerovide {

BOOL CGenerationAttributesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_LIST_ATTRIBUTES, this);
  if (!m_attributes) return TRUE;
  for (const GenerationAttribute& attribute : *m_attributes) m_list.AddString(attribute.name.c_str());
  // The list sorts its entries: each is found again by its text.
  for (int entry = 0; entry < m_list.GetCount(); ++entry) {
    const std::string text = m_list.GetText(entry);
    for (const GenerationAttribute& attribute : *m_attributes)
      if (attribute.name == text && attribute.enabled) m_list.SetSel(entry, TRUE);
  }
  return TRUE;
}

void CGenerationAttributesDlg::OnOK() {
  if (m_attributes) {
    for (int entry = 0; entry < m_list.GetCount(); ++entry) {
      const std::string text = m_list.GetText(entry);
      const bool selected = m_list.GetSel(entry) > 0;
      for (GenerationAttribute& attribute : *m_attributes)
        if (attribute.name == text) attribute.enabled = selected;
    }
  }
  EndDialog(IDOK);
}

}  // namespace Rerovide
