// Keeps a dialog's children laid out when the dialog is resized: resizable
// children grow with it by their share, and children beside or below a
// resizable child follow its right or bottom edge.
#pragma once

#include <vector>

#include "platform/mfc/wnd.h"

namespace Rerovide {

class CDlgResizeHelper {
 public:
  struct Record {
    HWND window = nullptr;
    unsigned char resizableX = 0;
    int anchoredX = 0;
    int offsetX = 0;
    int percentX = 100;
    HWND anchorX = nullptr;
    unsigned char placedX = 0;
    unsigned char resizableY = 0;
    int anchoredY = 0;
    int offsetY = 0;
    int percentY = 100;
    HWND anchorY = nullptr;
    unsigned char placedY = 0;
    RECT rect{0, 0, 0, 0};  // client coordinates of the dialog when recorded
    int newLeft = 0, newTop = 0, newRight = 0, newBottom = 0;
  };

  // Records the dialog's client and window sizes and every child window.
  void Init(CWnd* dialog);
  void MakeResizableX(HWND child);
  void MakeResizableY(HWND child);
  // Lays the children out for a client area of cx x cy.
  void OnSize(int cx, int cy);

  const std::vector<Record>& Records() const { return m_records; }
  std::vector<Record>& Records() { return m_records; }
  int WindowWidth() const { return m_windowWidth; }
  int WindowHeight() const { return m_windowHeight; }

 private:
  Record* Find(HWND window);
  void MakeResizable(HWND child, bool horizontal);
  void UpdatePercentages(bool horizontal);

  std::vector<Record> m_records;
  int m_clientWidth = 0, m_clientHeight = 0;
  int m_windowWidth = 0, m_windowHeight = 0;
  unsigned char m_staleX = 0, m_staleY = 0;
};

}  // namespace Rerovide
