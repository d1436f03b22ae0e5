/*
 * Runs one terrain lightmap generation inside a modal dialog. OnInitDialog sizes the bar to width
 * × height texels and arms a half-second timer, and that timer's single tick posts a press of the
 * run/cancel button. The first press calls Generate, which blocks inside the generator. The
 * generator calls OnTexels back; it pumps messages so a later press or a quit can set `cancelled`,
 * and its false return stops the run. Generate then ends the dialog with its result.
 */
#include "plugins/raylet/generate_terrain_dlg.h"

#include <new>

#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/resources.h"
#include "plugins/raylet/terrain_lightmap_gen.h"
#include "shared/file/file.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/plugin/message_pump.h"

namespace Raylet {

BEGIN_MESSAGE_MAP(CGenerateTerrainLightmapDlg, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_RUN_CANCEL, OnButtonCancel)
END_MESSAGE_MAP()

CGenerateTerrainLightmapDlg::CGenerateTerrainLightmapDlg(const STerrainLightmapParams& params,
                                                         CLightMapTerrGen& generator, CWnd* parent)
    : CDialog(IDD_GENERATE_TERRAIN, parent), m_params(params), m_generator(generator) {}

BOOL CGenerateTerrainLightmapDlg::OnInitDialog() {
  m_progress.SubclassDlgItem(IDC_PROGRESS_TERRAIN, this);
  // The range is set only for positive sizes, and the product is formed in 64 bits first, e.g.
  // 4096 × 4096 = 16777216.
  if (m_params.width > 0 && m_params.height > 0)
    m_progress.SetRange32(0, static_cast<int>(static_cast<long long>(m_params.width) * m_params.height));
  m_progress.SetPos(0);
  SetTimer(1, 500, nullptr);
  return TRUE;
}

void CGenerateTerrainLightmapDlg::OnTimer(UINT_PTR) {
  KillTimer(1);
  // The timer is killed first, so exactly one press is posted and the run starts from the message
  // queue.
  PostMessageA(m_hWnd, WM_COMMAND, IDC_BUTTON_RUN_CANCEL, 0);
}

void CGenerateTerrainLightmapDlg::OnButtonCancel() {
  if (firstPress) {
    firstPress = 0;
    Generate();
  } else {
    cancelled = 1;
  }
}

bool CGenerateTerrainLightmapDlg::OnTexels(size_t done) {
  // A quit seen while pumping counts as a cancel, so the generator stops at its next report.
  if (PumpMessages() == EPumpEnd::kQuit) cancelled = 1;
  if (cancelled) return false;
  m_progress.SetPos(static_cast<int>(done));
  return true;
}

void CGenerateTerrainLightmapDlg::Generate() {
  result = 0;
  bool thrown = false;
  bool written = false;
  try {
    written = m_generator.GenerateTerrainLightMap(m_params.fileName.c_str(), m_params.width, m_params.height,
                                                  m_params.extents, m_params.raytraceBoth, m_params.lights, this);
  } catch (const CEngineException& e) {
    Log_Printf("[CGenerateTerrainLightmapDlg::Generate] %s\n", e.text ? e.text : "");
    thrown = true;
  } catch (const fs::file_exception& e) {
    Log_Printf("[CGenerateTerrainLightmapDlg::Generate] %s\n", fs::file_exception::GetText(e));
    thrown = true;
  } catch (const std::bad_alloc&) {
    Log_Printf("[CGenerateTerrainLightmapDlg::Generate] out of memory\n");
    thrown = true;
  }
  // A cancel outranks a written file, e.g. written true with cancelled 1 gives IDCANCEL; only a
  // clean, written run gives IDOK.
  result = thrown || cancelled ? IDCANCEL : written ? IDOK : 0;
  EndDialog(result);
}

}  // namespace Raylet
