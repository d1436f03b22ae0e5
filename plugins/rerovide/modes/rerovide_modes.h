// The planting mode (the mouse drives the current tool, the brush footprint
// shows on the terrain) and the tree-edit mode (trees picked and edited as
// editor objects).
#pragma once

#include "platform/win32/types.h"
#include "shared/math/vector3.h"
#include "shared/plugin/mode_base.h"

class IRerovideBrush;

namespace Rerovide {

class IPluginImpl;

class CModePlanting : public CModeBase {
 public:
  explicit CModePlanting(IPluginImpl& plugin);
  ~CModePlanting() override;
  CModePlanting(const CModePlanting&) = delete;
  CModePlanting& operator=(const CModePlanting&) = delete;

  void SetID(int id) override { m_id = id; }
  int GetID() override { return m_id; }
  const char* GetName() override { return "ModePlanting"; }
  int GetPluginType() override { return m_type; }
  void SetPluginType(int type) override { m_type = type; }
  bool IsAvailable() override;
  bool CanDeactivate() override { return true; }
  void SetCursor() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend(bool suspend) override;
  void OnMouseDown(int view, unsigned flags, const POINT* point) override;
  void OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word, const POINT* movement) override;
  void OnMouseUp(int view, unsigned flags, const POINT* point) override;
  void Draw() override;

  const Vector3& Position() const { return m_position; }
  unsigned Texture() const { return m_texture; }

 private:
  bool Pick(int view, unsigned flags, const POINT* point, Vector3* out);
  void ReleaseTexture();

  IPluginImpl& m_owner;
  int m_id = -1;
  int m_type = 0;
  Vector3 m_position{-1, -1, -1};
  unsigned m_texture = 0;
  const IRerovideBrush* m_textureBrush = nullptr;
  HCURSOR m_arrow = nullptr;
};

class CModeTreeEdit : public CModeBase {
 public:
  explicit CModeTreeEdit(IPluginImpl& plugin);

  void SetID(int id) override { m_id = id; }
  int GetID() override { return m_id; }
  const char* GetName() override { return "ModeTreeEdit"; }
  int GetPluginType() override { return m_type; }
  void SetPluginType(int type) override { m_type = type; }
  bool IsAvailable() override { return true; }
  bool CanDeactivate() override { return true; }
  void SetCursor() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend(bool suspend) override;
  void OnMouseDown(int view, unsigned flags, const POINT* point) override;
  void OnMouseMove(int, const POINT*, unsigned, uintptr_t, const POINT*) override {}
  void OnMouseUp(int, unsigned, const POINT*) override {}
  void Draw() override {}

 private:
  IPluginImpl& m_owner;
  int m_id = -1;
  int m_type = 0;
  HCURSOR m_arrow = nullptr;
};

// What the modes share on activation: the mode text, the cursor moved onto
// itself, the active view made active again.
void ActivateModeCommon(IPluginImpl& plugin, const char* text);

}  // namespace Rerovide
