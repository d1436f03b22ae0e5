// "Filter tracks" (template 1751): the timeline's head rows, the shown ones
// selected; OK shows exactly the selected rows.
#pragma once

#include <string>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"

namespace Zozur {

class CTrackCtrl;
class CZozurMainCtrl;

enum {
  IDD_FILTER_TRACKS = 1751,
  IDC_FILTER_TRACKS_LIST = 1763,
  IDC_FILTER_TRACKS_ALL = 1764,
  IDC_FILTER_TRACKS_INVERSE = 1765,
  IDC_FILTER_TRACKS_NONE = 1766,
};

class CFilterTracksDlg : public CDialog {
 public:
  explicit CFilterTracksDlg(CZozurMainCtrl* timeline, CWnd* parent = nullptr)
      : CDialog(IDD_FILTER_TRACKS, parent), m_timeline(timeline) {}
  void DoDataExchange(CDataExchange* exchange) override;
  // One item per head row in row order, selected while the row shows;
  // nothing without a timeline.
  BOOL OnInitDialog() override;
  void OnAll();
  void OnNone();
  void OnInverse();
  // Hides every listed row, then shows the selected ones. The caller
  // rebuilds the shown rows.
  void OnOK() override;

  // "Level", the object's name, "Sun", the camera's name or the light
  // helper's object name; "" for a track without one.
  static std::string RowText(const CTrackCtrl* row);
  CListBox& List() { return m_list; }

 private:
  CTrackCtrl* RowOf(int item) const;
  CZozurMainCtrl* m_timeline;
  CListBox m_list;
  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
