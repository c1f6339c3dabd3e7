// Moving through the pictures of the current file's folder, in the order a
// file manager shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names the Open dialog's JPEG filter takes: .jpg, .jpeg, .jpe and
// .jfif, in any case.
bool has_jpeg_extension(std::string_view name);

// Natural order: letters compared without case, runs of digits by their
// value ("img2" before "img10"); names equal so are ordered bytewise.
bool natural_less(std::string_view a, std::string_view b);

// The name after (`forward`) or before `current` among `names`, wrapping at
// the ends. `current` need not be among them (it may have been removed):
// the neighbours are then those of the place it would take. Empty when
// `names` is.
std::string neighbour_name(std::vector<std::string> names, const std::string& current,
                           bool forward);

// The folder part of `path`, without the last separator; empty for a bare
// name.
std::string folder_of(const std::string& path);

// The path of the JPEG file after or before `path` in its folder, read
// afresh; hidden files and anything but regular files are left out. Empty
// when the folder cannot be read or holds none.
std::string neighbour_file(const std::string& path, bool forward);
