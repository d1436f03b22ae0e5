#include "plugins/zozur/dialogs/film_message.h"

#include "platform/mfc/msgbox.h"
#include "platform/mfc/resources.h"

namespace Zozur {

int ShowStringMessage(int id) {
  const char* text = AfxFindStringResource(id);
  return AfxMessageBox(text ? text : "", MB_OK);
}

}  // namespace Zozur
