// The viewer's application object on the window framework: one model under
// a free-flying camera, with debug overlays switched from the keyboard.
#pragma once

#include <string>

#include "engine/base/main_frame.h"
#include "engine/model/drawn_vertices.h"
#include "shared/math/matrix4.h"

class CEntity3DA;
class CFile3DA;

// Program-wide viewer values: the field-of-view table (degrees) with its
// count and current index, and the distance one movement key moves.
extern float g_ViewerFovTable[9];
extern int g_iViewerFovCount;
extern int g_iViewerFovIndex;
extern float g_fViewerMoveStep;

class ViewerFrame_c : public MainFrame_c {
 public:
  ViewerFrame_c();

  bool OnCreate() override;
  bool OnFrame() override;
  bool OnDestroy() override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Writes the name and position of every helper node to the debug output.
  virtual void DumpHelpers();
  // One line on standard error: the model named could not be loaded, the
  // default model stands in, and where the log with the reason is.
  void SayModelReplaced() const;

  CFile3DA* m_pModel = nullptr;
  int32_t m_iLod = 0;
  // Rows 0-2 the camera's axes in world space, row 3 its position.
  Matrix4 m_mCamera;
  float m_fYaw = 0.0f;  // degrees
  float m_fPitch = 0.0f;
  bool m_bShowBoxes = false;
  bool m_bShowNormals = false;
  bool m_bWireframe = false;
  bool m_bShowHelpers = false;
  bool m_bLighting = true;
  bool m_bPaused = false;
  float m_fRate = 30.0f;  // animation frames per second, 0-90
  float m_fAnimTime = 0.0f;
  float m_fFov = 70.0f;
  // Set when OnCreate has finished; frames do nothing before.
  uint32_t m_bReady = 0;
  bool m_bDeviceLost = false;

 private:
  bool Frame();
  void OnMouseMove(HWND window, int x, int y);
  // False for a character without an action.
  bool OnChar(HWND window, int character);
  void DrawHelperBoxes();
  void DrawBoundingBoxes();
  // The world box of the vertices the entity's surfaces are drawn at; false
  // when they have none.
  bool DrawnBox(const CEntity3DA& entity, float* lo, float* hi);
  void DrawNormals();

  SDrawnVertices m_Drawn;  // kept from frame to frame
};

// The data folder: empty when "r_init.scr" is in the working directory,
// else the default value of HKEY_CURRENT_USER\movanto_2 (a string; empty
// when missing). `size` bytes with the terminator.
void ViewerDataDirectory(char* out, size_t size);
// The model a command line names: the whole line, or, when it starts with a
// double quote, its first argument by the C run-time's rules (how the
// program entry quotes a name holding a blank or a quote).
std::string ViewerModelArgument(const char* commandLine);
// That model made absolute against the current directory when that fits.
// `out` holds MAX_PATH bytes.
void ViewerModelPath(const char* commandLine, char* out);
