// The modeless "Object properties" and "Tool properties" dialogs: copies of
// a vegetation type's or a tool's members in a property list, given back
// on "Apply". Both are resizable (the list grows, "Apply" follows it) and
// closing only hides them.
#pragma once

#include <functional>
#include <list>
#include <string>

#include "platform/mfc/dialog.h"
#include "plugins/rerovide/ui/dlg_resize_helper.h"
#include "shared/controls/tree_list_ctrl.h"

class CMember;

namespace Rerovide {

class IRerovideObject;
class IRerovideTool;

enum {
  IDD_OBJECT_PROPERTIES = 2204,
  IDC_OBJECT_PROPERTY_LIST = 2216,
  IDC_OBJECT_NAME = 2217,
  IDD_TOOL_PROPERTIES = 2245,
  IDC_TOOL_APPLY = 2258,
  IDC_TOOL_PROPERTY_LIST = 2259,
};

// What both dialogs share: the list of copies, the layout and the hiding.
class CPropertyListDlg : public CDialog {
 public:
  CPropertyListDlg(UINT templateId, UINT listId);
  ~CPropertyListDlg() override;
  CPropertyListDlg(const CPropertyListDlg&) = delete;
  CPropertyListDlg& operator=(const CPropertyListDlg&) = delete;

  BOOL OnInitDialog() override;
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  // Never smaller than the window was when it was laid out first.
  void OnGetMinMaxInfo(MINMAXINFO* info);

  CTreeListCtrl& List() { return m_list; }
  const std::list<CMember*>& Copies() const { return m_copies; }
  bool Initialised() const { return m_initialised != 0; }
  const CDlgResizeHelper& Resizer() const { return m_resizer; }

 protected:
  // Closing hides the dialog through the plug-in.
  virtual void Hide() = 0;
  // The list shows copies of `members` (none for null).
  void ShowCopies(const std::list<CMember*>* members);
  // Each copy's value goes to the member `find` gives for its name.
  void GiveCopiesBack(const std::function<CMember*(const char*)>& find);

  CDlgResizeHelper m_resizer;
  std::list<CMember*> m_copies;
  CTreeListCtrl m_list;
  unsigned char m_initialised = 0;

 private:
  void DeleteCopies();
  UINT m_listId;

  DECLARE_MESSAGE_MAP()
};

class CRerovideObjectPropertiesDlg : public CPropertyListDlg {
 public:
  CRerovideObjectPropertiesDlg() : CPropertyListDlg(IDD_OBJECT_PROPERTIES, IDC_OBJECT_PROPERTY_LIST) {}

  void DoDataExchange(CDataExchange* exchange) override;
  // Shows the type (null: none) as copies of its members.
  void SetObject(IRerovideObject* type);
  IRerovideObject* GetObject() const { return m_object; }
  // "Apply": name and values into the type, then into the engine.
  void OnOK() override;
  // A picked height or slope into the selected altitude or slope row's copy.
  void ApplyPickedValue(float height, float slope);
  // The name field with all its text selected and the focus.
  void FocusName();

  std::string m_name;

 protected:
  void Hide() override;

 private:
  IRerovideObject* m_object = nullptr;
};

class CRerovideToolPropertiesDlg : public CPropertyListDlg {
 public:
  CRerovideToolPropertiesDlg() : CPropertyListDlg(IDD_TOOL_PROPERTIES, IDC_TOOL_PROPERTY_LIST) {}

  // Shows the tool's filter members (null: none).
  void SetTool(IRerovideTool* tool);
  IRerovideTool* GetTool() const { return m_tool; }
  void OnApply();

 protected:
  void Hide() override;

 private:
  IRerovideTool* m_tool = nullptr;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Rerovide
