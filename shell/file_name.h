// The parts of a path shown in window titles and messages.
#pragma once

#include <string>
#include <string_view>

// Splits the name after the last '/' at its last dot: `base_name` gets what
// comes before the dot, `extension` the dot and what follows, each whole. A
// name without a dot has an empty extension. Control characters become
// U+FFFD.
void split_file_name(std::string_view path, std::string& base_name, std::string& extension);

// The path as messages name it: without the slashes that may end a folder's
// name, which would run into the message's dots ("pics/...").
std::string name_in_messages(std::string_view path);
