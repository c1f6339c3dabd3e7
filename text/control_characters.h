// The text layer, needing nothing: file names shown to people. A name may
// hold any byte but '/' and NUL, in UTF-8 or not. Its control characters
// must neither start a line of their own nor drive a terminal, and its
// directional formatting characters must not reorder what follows them:
// C0 and DEL; C1 (U+0080 to U+009F), in UTF-8 and as raw bytes 0x80 to 0x9F
// outside valid UTF-8, which a terminal of 8-bit controls obeys (0x9B is
// CSI); the bidirectional embeddings, overrides and isolates U+202A to
// U+202E and U+2066 to U+2069.
#pragma once

#include <string>
#include <string_view>

// For standard error: each control character as an escape: \n, \t, \r, \e,
// \xHH for the other single bytes (\x7f for DEL, \x9b for a raw 0x9B), and
// \uHHHH for the characters in UTF-8 (\u009b, \u202e).
std::string escape_control_characters(std::string_view text);

// For window titles and message boxes: each control character, of one byte
// or of its UTF-8 sequence, as one U+FFFD in UTF-8.
std::string replace_control_characters(std::string_view text);
