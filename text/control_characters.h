// The text layer, needing nothing: file names shown to people. A name may
// hold any byte but '/' and NUL, and its control characters (C0 and DEL) must
// neither start a line of their own nor drive a terminal.
#pragma once

#include <string>
#include <string_view>

// For standard error: each control character as an escape: \n, \t, \r, \e,
// or \xHH (\x7f for DEL).
std::string escape_control_characters(std::string_view text);

// For window titles and message boxes: each control character as U+FFFD in
// UTF-8.
std::string replace_control_characters(std::string_view text);
