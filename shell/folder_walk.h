// Moving through the pictures of the current file's folder, in the order a
// file manager shows them.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The names the Open dialog's JPEG filter takes: .jpg, .jpeg, .jpe and
// .jfif, in any case.
bool has_jpeg_extension(std::string_view name);

// Natural order: letters compared without case, runs of digits by their
// value ("img2" before "img10"); names equal so are ordered bytewise.
bool natural_less(std::string_view a, std::string_view b);

// The names other than `current` in the order that stepping from it meets
// them: forward, those after it and then, wrapping at the end, those before
// it; backward, the other way round. `current` need not be among them (it
// may have been removed): the walk then starts from the place it would
// take.
std::vector<std::string> walk_order(std::vector<std::string> names, const std::string& current,
                                    bool forward);

// The folder part of `path`, without the last separator; empty for a bare
// name.
std::string folder_of(const std::string& path);

// The names of the JPEG files in `folder` (the working folder when empty),
// in no order; hidden files and anything but regular files are left out.
// Empty when the folder holds none, or cannot be read: `error` then tells
// why.
std::vector<std::string> jpeg_names(const std::string& folder, std::error_code& error);

// The paths of the other JPEG files of `path`'s folder, read afresh, in the
// walk order from `path`; hidden files and anything but regular files are
// left out. Empty when the folder cannot be read or holds no other.
std::vector<std::string> folder_walk(const std::string& path, bool forward);
