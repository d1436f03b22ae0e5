#include "plugins/rerovide/ui/rerovide_view.h"

#include "plugins/rerovide/plugin/plugin.h"

namespace Rerovide {

CRerovideView* CRerovideView::s_live = nullptr;

IMPLEMENT_DYNCREATE(CRerovideView, CFormView)

CRerovideView::CRerovideView() : CFormView(IDD_REROVIDE_VIEW) { s_live = this; }

CRerovideView::~CRerovideView() {
  if (s_live == this) s_live = nullptr;
}

void CRerovideView::OnInitialUpdate() { UpdateControls(); }

void CRerovideView::UpdateControls() {
  ShowCurrentTool(Plugin().GetCurrentTool() != nullptr);
  UpdateMiscControls();
}

void CRerovideView::ShowCurrentTool(bool show) { m_shownTool = show ? Plugin().GetCurrentTool() : nullptr; }

void CRerovideView::UpdateMiscControls() { m_allowOverwrite = Plugin().allowOverwrite != 0; }

}  // namespace Rerovide
