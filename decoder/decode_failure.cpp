/*
 * Prints a failed decode as one line, or two with a hint.
 */
#include <string_view>

#include "decoder/decoder.h"
#include "text/control_characters.h"

void print_decode_failure(FILE* out, const char* program, const DecodeResult& result)
{
    // The message's closing newline is the line's own.
    std::string_view text = result.message;
    // Removed before escaping, which would otherwise turn this newline into visible text; a
    // message without one is kept whole.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::fprintf(out, "%s: %s\n", program, escape_control_characters(text).c_str());
    if (!result.hint.empty())
        std::fprintf(out, "%s: hint: %s\n", program,
                     escape_control_characters(result.hint).c_str());
}
