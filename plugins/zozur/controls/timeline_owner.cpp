#include "plugins/zozur/controls/timeline_owner.h"

#include "platform/mfc/wnd.h"

namespace Zozur {

ITimelineOwner* TimelineOwnerOf(const CWnd* window) {
  if (!window || !window->m_hWnd) return nullptr;
  return dynamic_cast<ITimelineOwner*>(window->GetParent());
}

}  // namespace Zozur
