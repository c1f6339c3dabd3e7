#include <gtest/gtest.h>

#include "text/control_characters.h"

namespace {

using namespace std::string_literals;

struct NameCase {
    std::string name;
    std::string escaped;
    std::string replaced;
};

// Every C0 byte and DEL is caught; printable ASCII, UTF-8 and the backslash
// pass unchanged.
const NameCase NAME_CASES[] = {
    {"plain/Café ü.jpg", "plain/Café ü.jpg", "plain/Café ü.jpg"},
    {"a\nb.jpg", "a\\nb.jpg", "a\xEF\xBF\xBD"s + "b.jpg"},
    {"\x1b]0;owned\x07.jpg", "\\e]0;owned\\x07.jpg", "\xEF\xBF\xBD]0;owned\xEF\xBF\xBD.jpg"},
    {"t\tr\r\x7f\x01\x1f", "t\\tr\\r\\x7f\\x01\\x1f",
     "t\xEF\xBF\xBDr\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"nul\0in"s, "nul\\x00in", "nul\xEF\xBF\xBDin"},
    {"back\\slash \x20~", "back\\slash  ~", "back\\slash  ~"},
};

TEST(ControlCharacters, EscapedForTerminalsAndReplacedForWindows)
{
    for (const NameCase& c : NAME_CASES) {
        EXPECT_EQ(escape_control_characters(c.name), c.escaped);
        EXPECT_EQ(replace_control_characters(c.name), c.replaced);
    }
}

}  // namespace
