#include "decoder/error_report.h"

#include <cstdarg>

namespace {

// Every message is formatted whole; snprintf cuts one that would not fit
// rather than writing past the buffer.
void report(DecoderState& state, const char* format, ...)
{
    state.error_flag = -1;
    va_list args;
    va_start(args, format);
    std::vsnprintf(state.error_text, sizeof state.error_text, format, args);
    va_end(args);
}

}  // namespace

void report_rst_mismatch(DecoderState& state, uint8_t got, uint8_t expected)
{
    report(state, "%s: RST %2x expected. Got %2x instead!\n", state.file_name, unsigned{expected},
           unsigned{got});
}

void report_misplaced_marker(DecoderState& state, uint8_t code)
{
    report(state, "%s: Marker %2x shouldn't be here!\n", state.file_name, unsigned{code});
}

void report_not_jpeg(DecoderState& state)
{
    report(state, "%s doesn't look like a JPEG...\n", state.file_name);
}

void report_cannot_open(DecoderState& state)
{
    report(state, "Can't open %s...\n", state.file_name);
}

void report_unexpected_eof(DecoderState& state)
{
    report(state, "Unexpected EOF %s...\n", state.file_name);
}

void report_out_of_memory(DecoderState& state)
{
    report(state, "out of memory...\n");
}

void report_bad_video_format(DecoderState& state)
{
    report(state, "%s has a funny video format...\n", state.file_name);
}

void report_bad_scan_component(DecoderState& state)
{
    report(state, "%s has a funny scan component...\n", state.file_name);
}

void report_bad_table(DecoderState& state)
{
    report(state, "%s has a funny table...\n", state.file_name);
}
