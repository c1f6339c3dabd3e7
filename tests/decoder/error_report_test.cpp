/*
 * Checks what the error reporters leave in a DecoderState: the flag, the kind and the formatted
 * text. Most texts are built around request.name, so each test sets the name before it calls a
 * reporter. The tests cover the exact wording, a second report on the same state, and names near
 * and far beyond the size of the text buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "decoder/error_report.h"

namespace {

// The table calls reporters through a pointer that takes only the state; those needing marker
// codes are wrapped in the functions below.
struct ReportCase {
    void (*report)(DecoderState&);
    DecodeError kind;
    const char* expected;
};

void rst_d3_for_d2(DecoderState& s)
{
    // The marker found comes first and the expected one second, the reverse of their order in the
    // message.
    report_rst_mismatch(s, 0xD3, 0xD2);
}
void marker_c2(DecoderState& s)
{
    report_misplaced_marker(s, 0xC2);
}
void marker_01(DecoderState& s)
{
    // A one-digit code shows the padding: it is printed in two columns with a space, not a zero.
    report_misplaced_marker(s, 0x01);
}

TEST(ErrorReport, EveryReporterFormatsItsExactText)
{
    const ReportCase cases[] = {
        {rst_d3_for_d2, DecodeError::RST_MISMATCH,
         "C:\\PICS\\A.JPG: RST d2 expected. Got d3 instead!\n"},
        {marker_c2, DecodeError::MISPLACED_MARKER,
         "C:\\PICS\\A.JPG: Marker c2 shouldn't be here!\n"},
        {marker_01, DecodeError::MISPLACED_MARKER,
         "C:\\PICS\\A.JPG: Marker  1 shouldn't be here!\n"},
        {report_not_jpeg, DecodeError::NOT_JPEG, "C:\\PICS\\A.JPG doesn't look like a JPEG...\n"},
        {report_cannot_open, DecodeError::CANNOT_OPEN, "Can't open C:\\PICS\\A.JPG...\n"},
        {report_unexpected_eof, DecodeError::UNEXPECTED_EOF, "Unexpected EOF C:\\PICS\\A.JPG...\n"},
        {report_out_of_memory, DecodeError::OUT_OF_MEMORY, "out of memory...\n"},
        {report_bad_video_format, DecodeError::BAD_VIDEO_FORMAT,
         "C:\\PICS\\A.JPG has a funny video format...\n"},
        {report_bad_scan_component, DecodeError::BAD_SCAN_COMPONENT,
         "C:\\PICS\\A.JPG has a funny scan component...\n"},
        {report_bad_table, DecodeError::BAD_TABLE, "C:\\PICS\\A.JPG has a funny table...\n"},
    };
    for (const ReportCase& c : cases) {
        // A new state for each case, so no text or kind from the previous reporter can satisfy the
        // checks.
        auto state = std::make_unique<DecoderState>();
        state->request.name = "C:\\PICS\\A.JPG";
        c.report(*state);
        EXPECT_EQ(state->error_flag, -1);
        EXPECT_EQ(state->error_kind, c.kind) << c.expected;
        EXPECT_STREQ(state->error_text, c.expected);
    }
}

TEST(ErrorReport, LaterReportReplacesEarlierOne)
{
    auto state = std::make_unique<DecoderState>();
    state->request.name = "x.jpg";
    report_unexpected_eof(*state);
    report_not_jpeg(*state);
    EXPECT_EQ(state->error_kind, DecodeError::NOT_JPEG);
    EXPECT_STREQ(state->error_text, "x.jpg doesn't look like a JPEG...\n");
}

TEST(ErrorReport, LongestLinuxPathFitsWholeAndLongerIsCut)
{
    auto state = std::make_unique<DecoderState>();
    // With the 35-character message and the terminator, this name needs 4131 bytes of error_text.
    std::string path(4095, 'p');
    state->request.name = path.c_str();
    report_rst_mismatch(*state, 0xD3, 0xD2);
    EXPECT_EQ(std::string(state->error_text), path + ": RST d2 expected. Got d3 instead!\n");

    std::string huge(3 * ERROR_TEXT_SIZE, 'q');
    state->request.name = huge.c_str();
    // Puts a non-zero byte in the last place, so the check below proves that the report itself
    // wrote the terminator there.
    state->error_text[ERROR_TEXT_SIZE - 1] = 'x';
    report_cannot_open(*state);
    EXPECT_EQ(std::string(state->error_text).size(), ERROR_TEXT_SIZE - 1);
    EXPECT_EQ(state->error_text[ERROR_TEXT_SIZE - 1], '\0');
}

}  // namespace
