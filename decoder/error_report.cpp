/*
 * Words each failure from one table indexed by DecodeError and stores the text in the decoder's
 * record. The public reporters differ only in the kind and arguments they hand to the shared
 * template. Nothing is printed or thrown here: the nonzero error_flag is what code such as
 * parse_frame_header tests to stop.
 */
#include "decoder/error_report.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace {

struct ErrorFormat {
    DecodeError kind;
    const char* format;
};

// The message of each kind of failure, in the order of DecodeError.
constexpr ErrorFormat ERROR_FORMATS[] = {
    {DecodeError::NONE, ""},
    {DecodeError::RST_MISMATCH, "%s: RST %2x expected. Got %2x instead!\n"},
    {DecodeError::MISPLACED_MARKER, "%s: Marker %2x shouldn't be here!\n"},
    {DecodeError::NOT_JPEG, "%s doesn't look like a JPEG...\n"},
    {DecodeError::CANNOT_OPEN, "Can't open %s...\n"},
    {DecodeError::UNEXPECTED_EOF, "Unexpected EOF %s...\n"},
    {DecodeError::OUT_OF_MEMORY, "out of memory...\n"},
    {DecodeError::BAD_VIDEO_FORMAT, "%s has a funny video format...\n"},
    {DecodeError::BAD_SCAN_COMPONENT, "%s has a funny scan component...\n"},
    {DecodeError::BAD_TABLE, "%s has a funny table...\n"},
    {DecodeError::UNSUPPORTED_KIND, "%s: %s\n"},
    {DecodeError::DAMAGED_DATA, "%s: %s\n"},
};

// Checked at compile time because error_format uses the kind as an index without a search: two
// swapped rows would give a failure the other's wording.
constexpr bool formats_in_enum_order()
{
    size_t index = 0;
    for (const ErrorFormat& entry : ERROR_FORMATS)
        if (static_cast<size_t>(entry.kind) != index++)
            return false;
    // Catches rows missing at the end: DAMAGED_DATA is 11, so 12 rows must have been counted. A
    // kind appended after it has to take its place here.
    return index == static_cast<size_t>(DecodeError::DAMAGED_DATA) + 1;
}
static_assert(formats_in_enum_order());

// Every message is formatted whole; vsnprintf cuts one that would not fit
// rather than writing past the buffer.
void format_text(char (&text)[ERROR_TEXT_SIZE], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
}

}  // namespace

const char* error_format(DecodeError kind)
{
    return ERROR_FORMATS[static_cast<size_t>(kind)].format;
}

namespace {

// The format is picked at run time, so the arguments must match its conversions in number, type
// and order by hand.
template <typename... Args>
void report(DecoderState& state, DecodeError kind, Args... args)
{
    state.error_flag = -1;
    state.error_kind = kind;
    format_text(state.error_text, error_format(kind), args...);
}

}  // namespace

void report_rst_mismatch(DecoderState& state, uint8_t got, uint8_t expected)
{
    // Expected goes first, as the format has it, though the parameters start with got: got 0xd3
    // and expected 0xd1 give "RST d1 expected. Got d3 instead!". The bytes are widened to unsigned
    // because %x reads one.
    report(state, DecodeError::RST_MISMATCH, state.request.name, unsigned{expected}, unsigned{got});
}

void report_misplaced_marker(DecoderState& state, uint8_t code)
{
    report(state, DecodeError::MISPLACED_MARKER, state.request.name, unsigned{code});
}

void report_not_jpeg(DecoderState& state)
{
    report(state, DecodeError::NOT_JPEG, state.request.name);
}

void report_cannot_open(DecoderState& state)
{
    report(state, DecodeError::CANNOT_OPEN, state.request.name);
}

void report_unexpected_eof(DecoderState& state)
{
    report(state, DecodeError::UNEXPECTED_EOF, state.request.name);
}

void report_out_of_memory(DecoderState& state)
{
    report(state, DecodeError::OUT_OF_MEMORY);
}

void report_bad_video_format(DecoderState& state)
{
    report(state, DecodeError::BAD_VIDEO_FORMAT, state.request.name);
}

void report_bad_scan_component(DecoderState& state)
{
    report(state, DecodeError::BAD_SCAN_COMPONENT, state.request.name);
}

void report_bad_table(DecoderState& state)
{
    report(state, DecodeError::BAD_TABLE, state.request.name);
}
