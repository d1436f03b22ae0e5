// Test driver of the headless user interface: input at client points, keys
// and characters through the posted queue (so PreTranslateMessage sees
// them), focus, paste, painting with recorded drawing, the clock, modal
// scripts and message-box answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/mfc/wnd.h"

namespace ui {

class Driver {
 public:
  // Press and release of the left button at a client point (the window may
  // be gone afterwards).
  void Click(CWnd* window, int x, int y);
  void DoubleClick(CWnd* window, int x, int y);
  void MouseDown(CWnd* window, int x, int y, UINT flags = MK_LBUTTON);
  void MouseMove(CWnd* window, int x, int y, UINT flags = 0);
  void MouseUp(CWnd* window, int x, int y, UINT flags = 0);
  // Keys and characters go to the focus window through the posted queue.
  void KeyDown(int key);
  void KeyUp(int key);
  void Type(const std::string& text);
  // The text becomes the clipboard's and is pasted into the focus window.
  void Paste(const std::string& text);
  void SetFocus(CWnd* window);
  // Chooses entry `index` of a dropped combo box as a user does: selects it,
  // then CBN_SELENDOK and (closing the list) CBN_CLOSEUP to the parent.
  void ChooseComboItem(CWnd* combo, int index);
  // Drags a trackbar's thumb to `position` as a user does: the thumb moves
  // (clamped into the range), then TB_THUMBTRACK, TB_THUMBPOSITION and
  // TB_ENDTRACK go to the parent as WM_HSCROLL.
  void DragSlider(CWnd* slider, int position);
  // Moves the mouse to a client point of a window with tool tips and
  // returns the tip shown there (empty for none); `wide` makes the tooltip
  // ask with TTN_NEEDTEXTW.
  std::string Hover(CWnd* window, int x, int y, bool wide = false);
  // Sends WM_PAINT to the window and returns every drawing call made on any
  // context while it ran, as "op(args)" lines.
  std::vector<std::string> Paint(CWnd* window);
  // Dispatches posted messages in order (PreTranslateMessage of the target
  // and its parents first) until the queue is empty, at most `limit`;
  // returns how many. Pending paints are left alone.
  int Pump(int limit = 10000);
  // Moves the clock (switched to manual) and dispatches the timers due.
  void Advance(int milliseconds);
  // The next DoModal runs `script` inside its modal loop.
  void OnNextModal(std::function<void(CDialog& dialog)> script);
  // The next message box answers `answer`.
  void AnswerMessageBox(int answer);
};

}  // namespace ui
