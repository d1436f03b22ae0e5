// Path helpers of the shell light-weight API: lexical joining and relative
// paths. Both '\\' and '/' separate on input; results use '/'. "." and ".."
// are folded lexically (no links resolved, names compared case-sensitively).
// A result never ends in a separator unless it is a root ("/" or "X:/").
#pragma once

#include "platform/win32/types.h"

// `file` appended to `dir` and normalised; an absolute `file` stands alone.
// Either may be null or empty (not both). Writes at most MAX_PATH bytes with
// the terminator; a longer result fails: null, `dest` empty.
LPSTR PathCombineA(LPSTR dest, LPCSTR dir, LPCSTR file);

// The path that leads from `from` to `to`, without a "./" prefix ("a/b.txt",
// "../s/x", "." for the folder itself). `from` is a folder when `fromAttributes`
// holds FILE_ATTRIBUTE_DIRECTORY, otherwise a file whose folder is used;
// `toAttributes` is not needed. FALSE (and `path` empty) when either path is
// not absolute, they share no root, or the result needs more than MAX_PATH
// bytes with the terminator.
BOOL PathRelativePathToA(LPSTR path, LPCSTR from, DWORD fromAttributes, LPCSTR to, DWORD toAttributes);
