// Editor modes: the interface a plug-in's mode implements, and the editor's
// manager that routes the views' input to the active mode.
#pragma once

#include "platform/host/host_types.h"
#include "platform/win32/types.h"

class IEditorMode {
 public:
  virtual ~IEditorMode() = default;                                            // 0
  virtual void SetID(int id) = 0;                                              // 1
  virtual int GetID() = 0;                                                     // 2
  virtual const char* GetName() = 0;                                           // 3
  virtual int GetPluginType() = 0;                                             // 4
  virtual void SetPluginType(int type) = 0;                                    // 5
  virtual bool IsAvailable() = 0;                                              // 6
  virtual bool CanDeactivate() = 0;                                            // 7
  virtual void SetCursor() = 0;                                                // 8
  virtual void Activate() = 0;                                                 // 9
  virtual void Deactivate() = 0;                                               // 10
  virtual void Suspend(bool suspend) = 0;                                      // 11
  virtual void OnMouseDown(int view, unsigned flags, const POINT* point) = 0;  // 12
  // 13: the five words of a move: view, point, flags, a word, and the
  // movement (its y is the vertical mouse movement).
  virtual void OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word,
                           const POINT* movement) = 0;
  virtual void OnMouseUp(int view, unsigned flags, const POINT* point) = 0;  // 14
  virtual int OnKeyCommand(int view, unsigned code, unsigned count) = 0;     // 15
  virtual int OnKeyCommand2(int a, int b, int c) = 0;                        // 16
  virtual void Draw() = 0;                                                   // 17, every frame
};

class IEditorModeManager {
 public:
  // 1: returns the mode's id.
  virtual int RegisterMode(IEditorMode* mode, int ownerType) = 0;
  virtual bool ActivateMode(int id, int argument) = 0;  // 3
  // 4: deactivates the active mode; false when none is active.
  virtual bool DeactivateMode(int argument) = 0;
  virtual bool CanDeactivateActiveMode() = 0;  // 6
  virtual int GetActiveModeId() = 0;           // 7
  virtual int GetActiveModeType() = 0;         // 8
  virtual bool IsModeAvailable(int id) = 0;    // 11
  // 12-14: the views' mouse input for the active mode.
  virtual void OnMouseDown(int view, unsigned flags, const POINT* point) = 0;
  virtual void OnMouseMove(int view, unsigned flags, const POINT* point, const POINT* last,
                           const POINT* movement) = 0;
  virtual void OnMouseUp(int view, unsigned flags, const POINT* point) = 0;

 protected:
  ~IEditorModeManager() = default;
};
