// The pictures named on the command line: one folder opens at its first
// picture, several names are walked in their order instead of a folder.
#pragma once

#include <string>
#include <vector>

// Takes the names of the command line: a folder stands for its pictures,
// each name after its first time is dropped, and a list of two or more
// becomes shell.picture_list. Returns the file to show first, empty when the
// names hold none; a folder without pictures, or one that cannot be read, is
// told on standard error.
std::string start_pictures(const std::vector<std::string>& names);

// The other pictures in the order that stepping from `current` meets them
// (forward or back, wrapping at the ends): those of shell.picture_list while
// that holds `current`, else those of its folder (folder_walk).
std::vector<std::string> picture_walk(const std::string& current, bool forward);
