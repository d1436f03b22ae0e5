// Message boxes of the film dialogs: the text of one of the plug-in's
// string resources.
#pragma once

namespace Zozur {

// The box of string `id` (empty when there is none); its answer.
int ShowStringMessage(int id);

}  // namespace Zozur
