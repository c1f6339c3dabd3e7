#include <gtest/gtest.h>

#include "text/control_characters.h"

namespace {

using namespace std::string_literals;

struct NameCase {
    std::string name;
    std::string escaped;
    std::string replaced;
};

// Every C0 byte and DEL, C1 in UTF-8 and as raw bytes outside UTF-8, and the
// bidirectional embeddings, overrides and isolates are caught; printable
// ASCII, other UTF-8, other bytes and the backslash pass unchanged.
const NameCase NAME_CASES[] = {
    {"plain/Café ü.jpg", "plain/Café ü.jpg", "plain/Café ü.jpg"},
    {"a\nb.jpg", "a\\nb.jpg", "a\xEF\xBF\xBD"s + "b.jpg"},
    {"\x1b]0;owned\x07.jpg", "\\e]0;owned\\x07.jpg", "\xEF\xBF\xBD]0;owned\xEF\xBF\xBD.jpg"},
    {"t\tr\r\x7f\x01\x1f", "t\\tr\\r\\x7f\\x01\\x1f",
     "t\xEF\xBF\xBDr\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"nul\0in"s, "nul\\x00in", "nul\xEF\xBF\xBDin"},
    {"back\\slash \x20~", "back\\slash  ~", "back\\slash  ~"},
    {"ünïcødé 写真 ě\xC2\xA0", "ünïcødé 写真 ě\xC2\xA0", "ünïcødé 写真 ě\xC2\xA0"},
    {"csi\xC2\x9B[31m\xC2\x80\xC2\x9F", "csi\\u009b[31m\\u0080\\u009f",
     "csi\xEF\xBF\xBD[31m\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"raw\x9B[31m\x80", "raw\\x9b[31m\\x80", "raw\xEF\xBF\xBD[31m\xEF\xBF\xBD"},
    {"photo\xE2\x80\xAEgpj.exe", "photo\\u202egpj.exe", "photo\xEF\xBF\xBDgpj.exe"},
    {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA9", "\\u202a\\u202d\\u2066\\u2069",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    // The neighbours of the directional characters are no controls.
    {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
     "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
     "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
    // Not UTF-8: an overlong U+009B, a surrogate, a sequence cut short, a
    // lone continuation byte, a byte that never leads.
    {"\xE0\x82\x9B|\xED\xA0\x80|\xE2\x80", "\xE0\\x82\\x9b|\xED\xA0\\x80|\xE2\\x80",
     "\xE0\xEF\xBF\xBD\xEF\xBF\xBD|\xED\xA0\xEF\xBF\xBD|\xE2\xEF\xBF\xBD"},
    {"\xBF\xFF\x85", "\xBF\xFF\\x85", "\xBF\xFF\xEF\xBF\xBD"},
};

TEST(ControlCharacters, EscapedForTerminalsAndReplacedForWindows)
{
    for (const NameCase& c : NAME_CASES) {
        EXPECT_EQ(escape_control_characters(c.name), c.escaped);
        EXPECT_EQ(replace_control_characters(c.name), c.replaced);
    }
}

}  // namespace
