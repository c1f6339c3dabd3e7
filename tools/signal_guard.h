// The converter's signals, and the one temporary file that a signal ending
// the program must not leave behind.
#pragma once

// Catches every signal that ends the program and can be caught, except one
// that was ignored at start (as under nohup): that one stays ignored. SIGXFSZ
// and SIGPIPE are ignored, so that a write beyond the file size limit or into
// a closed pipe fails (EFBIG, EPIPE) and is reported.
void install_signal_guard();

// Creates an empty temporary file of mode 0600 under a fresh name in the
// folder open as `dir_fd`; the handlers remove it until it is renamed or
// removed. Its descriptor, or -1 with errno set.
int create_guarded_temp(int dir_fd);

// Renames the temporary file to `name` in its folder; 0, or -1 with errno
// set, the temporary file still in place.
int rename_guarded_temp(const char* name);

// Removes the temporary file, if there is one.
void remove_guarded_temp();
