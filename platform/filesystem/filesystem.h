// The virtual file system: data directories and read-only ZIP packs, looked
// up in mount order. Paths take '\\' or '/' and match case-insensitively
// when the exact spelling does not exist.
#pragma once

#include <cstdint>

class IFSNotify {
 public:
  virtual ~IFSNotify() = default;
  // Called once per registered object when watched files changed.
  virtual void OnFileChanged() = 0;
};

// Empties the mount list.
void FS_init();
// Mounts a directory or a ZIP pack; a missing source is ignored, "" is the
// current directory, relative names are taken against the current directory
// of the moment. A pack that is no readable ZIP archive is not mounted and
// gives one line of debugger output. Returns true when something was mounted.
bool FS_add_source(const char* name, int a, int b, int c);
// Once a frame: at most about 4 times a second, compares the write times of
// files opened for reading and notifies the registered objects on a change.
void FS_on_frame();

// mode 0 reads, 1 creates or truncates for writing. Handle > 0, or 0.
// Mode 1 writes a temporary file beside the target (a stale one of a run
// that never closed is replaced); until FS_close the path still shows the
// old file.
int FS_open(const char* path, int mode);
// Mode 1: flushes the temporary to disk and puts it in place of the target
// when every write on the handle succeeded, else removes it and keeps the
// old file. False when the handle is unknown or a written file did not
// replace its target (errno set).
bool FS_close(int handle);
int FS_read(int handle, void* buffer, int size);         // bytes moved or -1
int FS_write(int handle, const void* buffer, int size);  // bytes moved or -1
bool FS_seek(int handle, int offset, int origin);        // 0 start, 1 current, 2 end
int FS_tell(int handle);                                 // -1 on a bad handle
int FS_length(int handle);                               // -1 on a bad handle
bool FS_exists(const char* path);

// '\\' to '/', ASCII lower case, "//" collapsed, "./" dropped, "x/.." folded.
// Never longer than the input; `out` may equal `in`.
void FS_path_normalize(char* out, const char* in);

// Last-write time, 0 when missing.
int64_t FS_write_time(const char* path);
// The resolved path on disk (absolute): the file found, else where FS_open
// would create it. False when it does not fit, or the name is found in a
// pack (no disk path).
bool FS_full_path(const char* path, char* buffer, int capacity);

void FS_notify_register(IFSNotify* notify);
void FS_notify_unregister(IFSNotify* notify);
