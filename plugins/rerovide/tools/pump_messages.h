// The long jobs' way of keeping the editor responsive.
#pragma once

namespace Rerovide {

// Dispatches every pending window message of the thread.
void PumpMessages();

}  // namespace Rerovide
