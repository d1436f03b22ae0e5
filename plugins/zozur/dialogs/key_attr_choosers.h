// The "..." buttons of the key attribute rows: each takes the row's text
// and answers the chosen value in it.
#pragma once

#include "plugins/zozur/dialogs/attr_rows.h"

namespace Zozur {

// A camera of the current film ("Choose camera"); "" when none is chosen.
void ChooseCameraName(AttrButtonRequest* request);
// An open dialog for ".wav" and ".ogg" files; the path relative to the
// program directory.
void ChooseSoundFile(AttrButtonRequest* request);
// The editor's element chooser for the object; a "Bip01 " prefix is cut
// from the text and the object's row gets the full name.
void ChooseMeshElement(AttrButtonRequest* request);
// The editor's animation chooser for the object; "" when it answers none.
void ChooseAnimation(AttrButtonRequest* request);
// The editor's effect chooser for the effect type; kept when it answers none.
void ChooseFxName(AttrButtonRequest* request);
// The colour dialog from the text's three floats; " %5.3f , %5.3f , %5.3f".
void ChooseColor(AttrButtonRequest* request);

}  // namespace Zozur
