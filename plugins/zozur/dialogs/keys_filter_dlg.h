// "Keys filter & settings" (template 1750): the key kinds a row's track may
// hold, each with its height, its two colours and its shown flag, on a copy
// of the timeline's display records; the records go to and come from
// ".fkd" files.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "plugins/zozur/timeline/key_kinds.h"

class CFilmTrack;

namespace Zozur {

class CZozurMainCtrl;

enum {
  IDD_KEYS_FILTER = 1750,
  IDC_KEYS_LIST = 1756,
  IDC_KEYS_DEFAULTS = 1762,
  IDC_KEYS_EXPORT = 1770,
  IDC_KEYS_IMPORT = 1771,
  IDC_KEYS_APPLY_ALL = 1776,
  IDC_KEYS_HEIGHT_EDIT = 20,  // the height edit inside the list; the check boxes are 0..19
};

// The check box of one key kind in the list: a press flips the kind's
// visible flag at once; releasing the button outside the box flips it back.
class CFilterDlgCheckbox : public CButton {
 public:
  // The kind (-1: none) and the records whose visible flag it flips.
  void SetKind(int kind, FilmKeyDisplayParams* records);
  int GetKind() const { return m_kind; }
  // Flips the kind's visible flag and shows the new flag.
  void Toggle();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);

 private:
  int m_kind = -1;
  FilmKeyDisplayParams* m_records = nullptr;
  bool m_pressed = false;
  DECLARE_MESSAGE_MAP()
};

// The owner-drawn list: per item the kind's name, height, "Normal" and
// "Highlight" in their colours and the kind's check box at the right edge.
// A double click on the height edits it; on a colour, the colour dialog.
class CKeyFiltersListBox : public CListBox {
 public:
  CKeyFiltersListBox();
  ~CKeyFiltersListBox() override;
  void SetRecords(FilmKeyDisplayParams* records) { m_records = records; }
  // 20 hidden 15 x 15 check boxes (ids 0..19) checked by the records'
  // visible flags, and the hidden height edit (id 20).
  void CreateCheckboxes();
  void DestroyCheckboxes();
  // The check marks from the records' visible flags.
  void SyncCheckboxes();
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void OnLButtonDblClk(UINT flags, CPoint point);
  // Ends a height edit first.
  void OnLButtonDown(UINT flags, CPoint point);
  // A number above 0 becomes the edited item's height; the edit hides.
  void EndHeightEdit();
  // The kind an item stands for, -1 for none.
  int KindOf(int item) const;
  CFilterDlgCheckbox* Checkbox(int kind) { return kind >= 0 && kind < KEY_KIND_RECORDS ? m_boxes[kind].get() : nullptr; }
  CEdit& HeightEdit() { return m_heightEdit; }
  int EditedItem() const { return m_editItem; }

 private:
  std::unique_ptr<CFilterDlgCheckbox> m_boxes[KEY_KIND_RECORDS];
  CEdit m_heightEdit;
  int m_editItem = -1;
  FilmKeyDisplayParams* m_records = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CKeysFilterDlg : public CDialog {
 public:
  explicit CKeysFilterDlg(CZozurMainCtrl* timeline = nullptr, CWnd* parent = nullptr);
  // Only the kinds the track's class may hold are offered.
  void SetTrack(CFilmTrack* track);
  void SetRecords(const FilmKeyDisplayParams* records);
  void GetRecords(FilmKeyDisplayParams* records) const;
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  // The allowed kinds in kind order with their names, the selected kind
  // kept.
  void FillList();

  void OnDefaults();
  void OnExport();
  void OnImport();

  bool ApplyToAllTracks() const { return m_applyToAll != 0; }
  bool IsAllowed(int kind) const { return kind >= 0 && kind < KEY_KIND_RECORDS && m_allowed[kind]; }
  CKeyFiltersListBox& List() { return m_list; }
  FilmKeyDisplayParams* Records() { return m_records; }

 private:
  FilmKeyDisplayParams m_records[KEY_KIND_RECORDS];
  uint8_t m_allowed[KEY_KIND_RECORDS] = {};
  CKeyFiltersListBox m_list;
  int m_applyToAll = 0;
  CZozurMainCtrl* m_timeline;
  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
