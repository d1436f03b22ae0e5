// Test hooks of the virtual file system. Only tests call them.
#pragma once

// Closes every open file, empties the mounts, the watched files and the
// registered notification objects.
void FS_reset_for_test();
// Lets the next FS_on_frame compare write times at once, whatever the time
// since the last comparison.
void FS_allow_frame_check_for_test();
