// The panel's attribute list: the shared tree list whose every row change
// hands the attributes back to the panel, and which offers a picked height
// for its "Height" and "Delta height" rows.
#pragma once

#include <list>
#include <string>

#include "plugins/landrik/plugin/resources.h"
#include "shared/controls/tree_list_ctrl.h"

namespace Landrik {

class CLDKTreeListCtrl : public CTreeListCtrl {
 public:
  CLDKTreeListCtrl() : CTreeListCtrl(IDC_ATTRIBUTES_COMBO, IDC_ATTRIBUTES_EDIT, IDC_ATTRIBUTES_BUTTON) {}

  // "Set \"<name>\" to <height>" for a selected height row, else empty.
  std::string GetSetValueMenuText(float firstHeight, float secondHeight) override;
  // Writes the row, then the panel takes the attributes (not while the
  // rows of ShowMembers are written).
  void UpdateItem(CTreeListItem* item) override;
  // Shows copies of `members` as top-level rows.
  void ShowMembers(const std::list<CMember*>& members);
  // The top-level members in row order, their collapsed and state flags
  // refreshed; the list holds pointers only.
  std::list<CMember*>& CollectMembers();

 protected:
  const char* GetLogPrefix() const override { return "CLDKTreeListCtrl"; }

 private:
  std::list<CMember*> m_members;
  bool m_filling = false;
};

}  // namespace Landrik
