// The common colour dialog, headless: DoModal takes the next answer a test
// queued (headless::QueueColorDialogAnswer) in place of a user, and every
// dialog shown is recorded.
#pragma once

#include <vector>

#include "platform/mfc/dialog.h"

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;  // the initial, then the chosen, colour
  COLORREF* lpCustColors;
  DWORD Flags;
};
typedef CHOOSECOLORA CHOOSECOLOR;

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)

 public:
  // The flags get CC_RGBINIT when an initial colour is given.
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

  // IDOK with the answer's colour, IDCANCEL otherwise.
  INT_PTR DoModal() override;
  // The chosen colour; the initial one until a dialog was answered OK.
  COLORREF GetColor() const { return m_cc.rgbResult; }

  CHOOSECOLORA m_cc;

 private:
  COLORREF m_custom[16];
};

namespace headless {

// One dialog shown: its initial colour and flags.
struct ColorDialogRecord {
  COLORREF initial;
  DWORD flags;
};

// Answers of the next DoModal calls, in order: OK with `color`, or a
// cancel. Without an answer a dialog is cancelled with a line on standard
// error.
void QueueColorDialogAnswer(bool ok, COLORREF color);
size_t PendingColorDialogAnswers();
const std::vector<ColorDialogRecord>& ColorDialogs();
// Forgets records and answers.
void ClearColorDialogs();

}  // namespace headless
