// Whether a job passed a quit on to the editor's own loop.
#pragma once

namespace testkit {

// Takes the thread's next message: the exit code of a WM_QUIT, -1 for any
// other message or none.
int TakeQuit();

}  // namespace testkit
