/*
 * Implements the terraforming mode and the activation steps it shares with the terrain-type mode.
 * A press ends any stroke still running, puts a new CTerrainModification in the plug-in's stroke
 * slot and starts it with the current brush. Moves feed that stroke; with no stroke running, they
 * pick the terrain to place the hover point and marker box. A release ends the stroke into the
 * plug-in's undo and empties the slot. Draw shows the stroke's or brush's own preview when one
 * handles it, otherwise the brush bitmap as a blob texture over the marker box.
 */
#include "plugins/landrik/modes/mode_terraforming.h"

#include <new>
#include <string>

#include "platform/host/engine.h"
#include "platform/mfc/msgbox.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/window.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/log/log.h"
#include "shared/math/matrix4.h"

namespace Landrik {
namespace {

// The downcast is unchecked, so the plug-in object must really be an IPluginImpl.
IPluginImpl& Owner(CPluginBase& plugin) { return static_cast<IPluginImpl&>(plugin); }

// Tells the user, once a stroke, what the memory did not allow of it.
void TellWhatWasLost(const CTerrainModification& stroke) {
  std::string text;
  // When steps were skipped, whether the terrain changed at all decides the wording.
  if (stroke.SkippedSteps() > 0)
    text = stroke.ChangedTerrain() ? "Not enough memory for the whole stroke: some of its steps were not made."
                                   : "Not enough memory for the stroke: the terrain is unchanged.";
  // The newline appears only when two messages are joined.
  if (stroke.UndoLost())
    text += std::string(text.empty() ? "" : "\n") + "Not enough memory to record the stroke: it cannot be undone.";
  if (!text.empty()) AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

CModeTerraforming::CModeTerraforming(CPluginBase& plugin)
    : CModeBase(plugin), m_arrow(LoadCursorA(nullptr, IDC_ARROW)) {}

bool CModeTerraforming::IsAvailable() { return Owner(Plugin()).CurrentBrush() != nullptr; }

void CModeTerraforming::SetCursor() {
  if (ILandrikBrush* brush = Owner(Plugin()).CurrentBrush()) {
    brush->SetCursor();
    return;
  }
  // The arrow cursor is used only when there is no current brush.
  if (!m_arrow) {
    Log_Printf("[CModeTerraforming::SetCursor] no handle to arrow cursor available\n");
    return;
  }
  ::SetCursor(m_arrow);
}

void CModeTerraforming::Activate() {
  // The writability check comes before the mode text and brush display.
  Owner(Plugin()).CheckHeightMapWritable();
  Resume();
  ShowBrushDisplay(true);
}

void ShowModeActivation(CPluginBase& plugin, const char* modeText) {
  IEditorApp* app = plugin.GetApp();
  if (!app) return;
  app->SetModeText(modeText);
  POINT cursor;
  if (GetCursorPos(&cursor)) SetCursorPos(cursor.x, cursor.y);
  app->SetActiveView(app->GetActiveView());
}

void CModeTerraforming::Resume() { ShowModeActivation(Plugin(), "Terraforming"); }

void CModeTerraforming::Suspend(bool suspend) {
  if (!suspend) Resume();
  ShowBrushDisplay(!suspend);
}

void CModeTerraforming::Deactivate() {
  if (IEngineTerrain* terrain = Owner(Plugin()).GetTerrain()) {
    // The brush look is removed and the current brush cleared, so IsAvailable is false afterwards.
    terrain->SetBrushMaterial(nullptr);
    terrain->SetBrushMaskTexture(0);
  }
  Owner(Plugin()).SetCurrentBrush(nullptr);
}

void CModeTerraforming::EndStroke(int view, unsigned flags, const POINT* point) {
  IPluginImpl& owner = Owner(Plugin());
  CTerrainModification* stroke = owner.Stroke().get();
  // Nothing happens unless a stroke is running. A release after a press that already ended the
  // stroke therefore changes nothing.
  if (!stroke || !stroke->IsInProgress()) return;
  stroke->End(view, point, flags, &owner.Undo());
  // Normals are updated after the stroke's last change, and only when the option asks for it.
  if (owner.NormalsAutoUpdate()) owner.UpdateTerrainNormals();
  if (IEditorApp* app = Plugin().GetApp()) app->TerrainStrokeDone();
  // Building the message may throw bad_alloc. It is caught, because the stroke has already ended
  // and been recorded.
  try {
    TellWhatWasLost(*stroke);
  } catch (const std::bad_alloc&) {
    Log_Printf("[CModeTerraforming::EndStroke] out of memory: the stroke's loss is not shown\n");
  }
}

// A press while a stroke is still running (its release was lost) ends that
// stroke first, so none of its changes escapes the undo.
void CModeTerraforming::OnMouseDown(int view, unsigned flags, const POINT* point) {
  IPluginImpl& owner = Owner(Plugin());
  IEditorApp* app = Plugin().GetApp();
  if (!app) return;
  // The view captures the mouse, so a release outside it still reaches this mode. OnMouseUp
  // releases the capture.
  if (CWnd* window = app->GetViewWnd(view)) window->SetCapture();
  bool refused = false;
  try {
    EndStroke(view, flags, point);
    // Assigning the new stroke destroys the previous one, which EndStroke has already ended.
    owner.Stroke() = std::make_unique<CTerrainModification>();
    // Only a start that failed for lack of memory is reported. A start that fails for any other
    // reason is silent.
    refused = !owner.Stroke()->Start(view, point, flags, owner.GetTerrain(), owner.CurrentBrush()) &&
              owner.Stroke()->OutOfMemory();
  } catch (const std::bad_alloc&) {
    Log_Printf("[CModeTerraforming::OnMouseDown] out of memory\n");
    // The slot is emptied, so later moves and releases see no stroke.
    owner.Stroke().reset();
    refused = true;
  }
  if (refused)
    AfxMessageBox("Not enough memory for a stroke on this terrain.\nThe terrain is unchanged.",
                  MB_OK | MB_ICONERROR);
}

void CModeTerraforming::OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word,
                                    const POINT* movement) {
  IPluginImpl& owner = Owner(Plugin());
  IEditorApp* app = Plugin().GetApp();
  if (!app) return;
  CTerrainModification* stroke = owner.Stroke().get();
  if (stroke && stroke->IsInProgress()) {
    stroke->OnMouseMove(view, point, flags, word, movement);  // throws nothing
    if (owner.NormalsAutoUpdate()) owner.UpdateTerrainNormals();
  } else {
    ILandrikBrush* brush = owner.CurrentBrush();
    IEngineTerrain* terrain = owner.GetTerrain();
    Vector3 picked;
    if (brush && terrain && PickTerrain(view, point, flags, &picked)) {
      owner.HoverPoint() = picked;
      Vector3 size;
      terrain->GetSize(&size);
      MinMaxBox work;
      // Only the marker box is kept. The work box is discarded.
      brush->GetBoxes(&work, picked.x, picked.z, &m_markerBox, size.x, size.z);
    } else {
      m_markerBox = MinMaxBox{};
      // A hover point of -1 marks a miss, and Draw skips both previews when x is negative.
      owner.HoverPoint() = Vector3{-1, -1, -1};
    }
  }
  app->RedrawViews();
}

void CModeTerraforming::OnMouseUp(int view, unsigned flags, const POINT* point) {
  IPluginImpl& owner = Owner(Plugin());
  IEditorApp* app = Plugin().GetApp();
  if (!app) return;
  if (owner.Stroke() && owner.Stroke()->IsInProgress()) {
    EndStroke(view, flags, point);
    owner.Stroke().reset();
    app->RedrawViews();
  }
  // The capture taken on the press is released on every release, even one that ended no stroke.
  ReleaseCapture();
}

void CModeTerraforming::Draw() {
  IPluginImpl& owner = Owner(Plugin());
  IEngineTerrain* terrain = owner.GetTerrain();
  IEngineScene* scene = Plugin().GetScene();
  if (!terrain || !scene) return;
  CTerrainModification* stroke = owner.Stroke().get();
  ILandrikBrush* brush = owner.CurrentBrush();
  const Vector3 hover = owner.HoverPoint();
  // The stroke's renderer comes first and the brush's second. A true result means it drew, and the
  // blob is skipped.
  if (stroke && hover.x >= 0.0f && stroke->RenderFunction(&hover)) return;
  if (brush && hover.x >= 0.0f && brush->RenderFunction(stroke, &hover)) return;
  unsigned& blob = owner.BlobTexture();
  // The blob texture is rebuilt when the brush bitmap changed or no texture exists, and the old
  // texture is released first.
  if (brush && (brush->IsBitmapChanged() || !blob)) {
    ReleaseBlobTexture();
    if (const CRawImage* image = brush->GetBitmapImage()) blob = scene->CreateTexture(image, "LandrikBlobTexture");
    // The changed flag is cleared even when the brush has no image.
    brush->SetBitmapChanged(false);
  }
  if (!blob) return;
  // During a stroke, the stroke's marker box replaces the one set while hovering.
  if (stroke) stroke->GetMarkerBox(&m_markerBox);
  terrain->DrawTexture(m_markerBox, blob);
}

void CModeTerraforming::ShowBrushDisplay(bool show) {
  IPluginImpl& owner = Owner(Plugin());
  IEngineTerrain* terrain = owner.GetTerrain();
  if (!terrain) return;
  if (!show) {
    terrain->SetBrushMaterial(nullptr);
    terrain->SetBrushMaskTexture(0);
    return;
  }
  terrain->SetBrushMaterial(owner.TerrainMaterial().c_str());
  ILandrikBrush* brush = owner.CurrentBrush();
  const unsigned mask = brush ? brush->GetMaskTexture() : 0;
  terrain->SetBrushMaskTexture(mask);
  IEngineScene* scene = Plugin().GetScene();
  if (!mask || !scene) return;
  Vector3 size;
  terrain->GetSize(&size);
  Matrix4 matrix;
  // The mask's texture matrix comes from the mask width and the terrain's x size.
  scene->MakeTextureMatrix(&matrix, brush->GetMaskWidth(), size.x, 1);
  terrain->SetBrushMaskMatrix(matrix);
}

void CModeTerraforming::SetTerrainMaterial(const char* name) {
  IPluginImpl& owner = Owner(Plugin());
  owner.TerrainMaterial() = name ? name : "";
  IEditorApp* app = Plugin().GetApp();
  IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
  // Only an active mode pushes the material to the terrain. Otherwise the name is just stored for
  // the next ShowBrushDisplay.
  if (!modes || modes->GetActiveModeId() != m_id) return;
  if (IEngineTerrain* terrain = owner.GetTerrain()) terrain->SetBrushMaterial(owner.TerrainMaterial().c_str());
}

void CModeTerraforming::ReleaseBlobTexture() {
  unsigned& blob = Owner(Plugin()).BlobTexture();
  if (blob)
    if (IEngineScene* scene = Plugin().GetScene()) scene->ReleaseTexture(blob);
  // The handle is zeroed even without a scene, so a later Draw creates a new texture.
  blob = 0;
}

}  // namespace Landrik
