/*
 * Makes names harmless to display by walking them one character at a time. Both public functions
 * share the same loop: character_at splits off a valid UTF-8 sequence or one raw byte, is_control
 * judges it, and it is then copied or substituted. A character is at least one byte long, so the
 * loop always ends; the helpers that read text need it to be non-empty.
 */
#include "text/control_characters.h"

#include <cstdint>

namespace {

constexpr char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";

// One character of a name: a valid UTF-8 sequence, or a single byte that is
// none (`raw`).
struct Character {
    size_t length;
    uint32_t code;  // the code point, or the byte
    bool raw;
};

// The valid UTF-8 sequence at the start of `text`, its length 0 when there
// is none: no overlong form, no surrogate, nothing beyond U+10FFFF.
Character utf8_sequence(std::string_view text)
{
    auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(0);
    if (lead < 0x80)
        return {1, lead, false};
    // 0xC0 and 0xC1 could start only overlong forms, and 0xF5 and above only codes beyond
    // U+10FFFF. Continuation bytes cannot lead.
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || text.size() < length)
        return {0, 0, false};
    // Keeps the payload bits of the lead byte, five, four or three for lengths 2, 3 and 4. E2 80
    // AE starts with 2, then becomes 0x80 and finally 0x202E.
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0, false};
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Indexed by length; a smaller code is an overlong form, as E0 80 80 would be.
    static constexpr uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0, false};
    return {length, code, false};
}

Character character_at(std::string_view text)
{
    // A broken sequence gives up just its first byte, so a newline after a stray 0xE2 is still
    // seen as a control character.
    Character c = utf8_sequence(text);
    if (c.length == 0)
        return {1, static_cast<uint8_t>(text[0]), true};
    return c;
}

bool is_control(const Character& c)
{
    if (c.code < 0x20 || (c.code >= 0x7F && c.code <= 0x9F))
        return true;
    return !c.raw &&
           ((c.code >= 0x202A && c.code <= 0x202E) || (c.code >= 0x2066 && c.code <= 0x2069));
}

const char* named_escape(uint32_t code)
{
    switch (code) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    case '\x1b':
        return "\\e";
    default:
        return nullptr;
    }
}

void append_hex(std::string& out, uint32_t value, int digits)
{
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += HEX_DIGITS[value >> shift & 0xF];
}

void append_escape(std::string& out, const Character& c)
{
    if (const char* name = named_escape(c.code)) {
        out += name;
    } else if (c.length == 1) {
        // U+009B in UTF-8 has length 2 and goes to the other branch, which keeps it apart from a
        // raw 0x9B.
        out += "\\x";
        append_hex(out, c.code, 2);
    } else {
        out += "\\u";
        append_hex(out, c.code, 4);
    }
}

}  // namespace

std::string escape_control_characters(std::string_view text)
{
    std::string escaped;
    // A lower bound: no escape is shorter than the bytes it stands for.
    escaped.reserve(text.size());
    while (!text.empty()) {
        Character c = character_at(text);
        if (is_control(c))
            append_escape(escaped, c);
        else
            escaped += text.substr(0, c.length);
        text.remove_prefix(c.length);
    }
    return escaped;
}

std::string replace_control_characters(std::string_view text)
{
    std::string replaced;
    replaced.reserve(text.size());
    while (!text.empty()) {
        Character c = character_at(text);
        replaced += is_control(c) ? REPLACEMENT_CHARACTER : text.substr(0, c.length);
        text.remove_prefix(c.length);
    }
    return replaced;
}
