// A layer that must end the process itself (the software device's lost X
// connection) says why on standard error and in the program's log first.
#pragma once

namespace headless {

// Where a layer's last words go besides standard error: the program's log
// sets itself here when it opens. Null: nowhere else.
typedef void (*LastWordsSink)(const char* text);
void SetLastWordsSink(LastWordsSink sink);
// Writes `text` and a line end on standard error and to the sink, then ends
// the process with `code` as ExitProcess does.
[[noreturn]] void EndWithLastWords(int code, const char* text);

}  // namespace headless
