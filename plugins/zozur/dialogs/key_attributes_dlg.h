// The modeless "Key attributes" window (template 1746): the attributes of
// the key a track row opens or selects, as rows of its kind's page that the
// user edits in place; the page is written back into the engine key. One
// per plug-in, made hidden on first use.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "platform/mfc/dialog.h"
#include "plugins/zozur/dialogs/attr_prop_ctrl.h"
#include "plugins/zozur/plugin/links.h"

class CFilmKey;

namespace Zozur {

class CTrackCtrl;

enum { IDD_KEY_ATTRIBUTES = 1746, IDC_KEY_ATTRIBUTES_LIST = 1745, IDC_KEY_NEXT = 1808, IDC_KEY_PREV = 1809 };

class CFilmKeyAttributesDlg : public CDialog, public IKeyAttributesLink, public IAttrListOwner {
 public:
  // Makes the window at once, hidden; GetSafeHwnd() is null when it failed.
  CFilmKeyAttributesDlg();
  ~CFilmKeyAttributesDlg() override;

  // The list takes control 1745 and makes its editors.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;

  // Nothing while locked. Unless refreshOnly, the open edit and the page of
  // the shown key are written back and the visual becomes the shown key
  // (null: none); then the page of the shown key is built again and Next
  // and Prev follow its neighbours.
  void SetKey(CTrackKey* key, bool refreshOnly) override;
  // SW_SHOW or SW_HIDE; only on a change, and no SW_SHOW while locked.
  void Show(int showCommand) override;
  // Forgets the key and the rows without writing anything back.
  void Reset() override;
  bool IsVisible() override;
  void Hide() override { Show(SW_HIDE); }
  // "Link camera to object %s(%d)" while the selected row is an object
  // reference; false (and "") otherwise.
  bool GetLinkMenuText(IEngineObject* object, std::string* text) override;
  // The object's id into the selected object reference row; the page is
  // written back and built again.
  void LinkObject(IEngineObject* object) override;

  // The rows into the shown key by its kind; nothing without a live key.
  void ApplyPage() override;
  // Every row's conditions, then the list again.
  void UpdateRowVisibility() override;
  void RebuildPage() override { SetKey(nullptr, true); }
  // The object of the key's object track; else the object the first object
  // reference row names, when it is a model; else null.
  IEngineObject* RequestObject() override;
  int RequestFxType() override;
  // The film at the timeline's cursor again.
  void ShowKeyChange() override;

  // The listed rows whose members are not hidden, the selection kept.
  void RefreshRows();
  // A new row of a member of `type` holding a copy of `*value`; returns the
  // member.
  CMember* AddRow(const char* name, int type, const void* value, const char* category, int state,
                  AttrButtonHandler handler);
  // Appends a row of a member the caller made (enumerations).
  CMember* AppendRow(CMember* member, AttrButtonHandler handler);
  // The first row's member of that name and category; null when either is
  // null or none matches.
  CMember* FindMember(const char* name, const char* category) const;

  void OnNext();
  void OnPrev();
  // Enter: the edit and the page written back, the window hidden.
  void OnOK() override;
  // The close box: the edit and the page written back, the rows gone.
  void OnClose();
  void OnDestroy();

  CTrackKey* GetKeyVisual() const { return m_keyVisual; }
  CTrackKey* GetShownKey() override { return m_keyVisual; }
  CFilmKey* GetKey() const { return m_key; }
  CAttrPropCtrl& GetList() { return m_list; }
  const std::list<std::unique_ptr<AttrRow>>& Rows() const { return m_rows; }

  // Set while the timeline rebuilds its rows without keeping the key; on
  // unlocking the window finds its key's visual in the new rows, or
  // forgets a key that is gone.
  void SetLocked(bool on) override;
  bool locked = false;

  DECLARE_MESSAGE_MAP()

 private:
  // Whether the shown engine key still stands in a live track of the
  // level's films; a key that does not is forgotten, unread.
  bool HoldsLiveKey();
  void ForgetKey();
  void DeleteRows();
  // The row showing the key in the timeline, and the key's visual there.
  CTrackCtrl* RowOfKey();
  void EnableNeighbours();
  void StepToNeighbour(bool forward);

  CAttrPropCtrl m_list;
  std::list<std::unique_ptr<AttrRow>> m_rows;
  CTrackKey* m_keyVisual = nullptr;
  CFilmKey* m_key = nullptr;
};

}  // namespace Zozur
