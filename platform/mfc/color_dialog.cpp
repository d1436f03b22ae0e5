#include "platform/mfc/color_dialog.h"

#include <cstdio>
#include <deque>
#include <utility>

#include "platform/win32/ui_thread.h"

namespace {

std::deque<std::pair<bool, COLORREF>>& Answers() {
  static std::deque<std::pair<bool, COLORREF>> answers;
  return answers;
}

std::vector<headless::ColorDialogRecord>& Records() {
  static std::vector<headless::ColorDialogRecord> records;
  return records;
}

}  // namespace

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_custom() {
  m_pParentWnd = parent;
  m_cc.lStructSize = sizeof m_cc;
  m_cc.hwndOwner = nullptr;
  m_cc.rgbResult = initial;
  m_cc.lpCustColors = m_custom;
  m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
}

INT_PTR CColorDialog::DoModal() {
  headless::CheckUiThread("CColorDialog::DoModal");
  Records().push_back({m_cc.rgbResult, m_cc.Flags});
  if (Answers().empty()) {
    std::fprintf(stderr, "CColorDialog::DoModal: no colour dialog answer queued; cancelled\n");
    return IDCANCEL;
  }
  const std::pair<bool, COLORREF> answer = Answers().front();
  Answers().pop_front();
  if (!answer.first) return IDCANCEL;
  m_cc.rgbResult = answer.second;
  return IDOK;
}

namespace headless {

void QueueColorDialogAnswer(bool ok, COLORREF color) { Answers().emplace_back(ok, color); }
size_t PendingColorDialogAnswers() { return Answers().size(); }
const std::vector<ColorDialogRecord>& ColorDialogs() { return Records(); }
void ClearColorDialogs() {
  Answers().clear();
  Records().clear();
}

}  // namespace headless
