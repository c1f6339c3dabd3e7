#include "text/control_characters.h"

namespace {

bool is_control(char byte)
{
    unsigned char value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F;
}

const char* named_escape(char byte)
{
    switch (byte) {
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

}  // namespace

std::string escape_control_characters(std::string_view text)
{
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (char byte : text) {
        if (!is_control(byte)) {
            escaped += byte;
        } else if (const char* name = named_escape(byte)) {
            escaped += name;
        } else {
            unsigned char value = static_cast<unsigned char>(byte);
            escaped += "\\x";
            escaped += HEX_DIGITS[value >> 4];
            escaped += HEX_DIGITS[value & 0xF];
        }
    }
    return escaped;
}

std::string replace_control_characters(std::string_view text)
{
    std::string replaced;
    replaced.reserve(text.size());
    for (char byte : text)
        replaced += is_control(byte) ? "\xEF\xBF\xBD" : std::string_view(&byte, 1);
    return replaced;
}
