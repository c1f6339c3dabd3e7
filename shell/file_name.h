// The parts of a path shown in window titles.
#pragma once

#include <string>
#include <string_view>

constexpr size_t BASE_NAME_CHARACTERS = 8;
constexpr size_t EXTENSION_CHARACTERS = 4;  // the dot included

// The first `count` characters of `text`; a character is one UTF-8 sequence,
// so that a cut never splits one.
std::string_view first_characters(std::string_view text, size_t count);

// Splits the name after the last '/' at its last dot: `base_name` gets what
// comes before the dot, `extension` the dot and what follows, each cut to its
// length. A name without a dot has an empty extension. Control characters
// become U+FFFD, each still one character.
void split_file_name(std::string_view path, std::string& base_name, std::string& extension);
