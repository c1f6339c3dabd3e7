// Why a file could not be opened, in the system's words, for the line under
// "Can't open NAME...".
#pragma once

#include <string>

// The reason that opening `path` for reading as a picture fails now: the
// system's text for its error ("No such file or directory", "Permission
// denied"), "Is a directory" for a folder, "Not a regular file" for a FIFO
// or a device; empty when the file opens after all.
std::string open_failure_reason(const std::string& path);
