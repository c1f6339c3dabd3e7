// What a decode hands back: the frame as its header gave it, the picture as
// drawn, and a failure's kind, message and hint; and the lines a failure
// makes on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "decode_helpers.h"

namespace {

// The frame size written to the header and the size mode asked for, then the size and mode the
// decode must report as drawn. The requested and drawn modes differ where SIZE_AUTO is resolved.
struct SizeCase {
    uint16_t width, height;
    SizeMode requested;
    uint16_t drawn_width, drawn_height;
    SizeMode drawn;
};

TEST(DecodeResult, GivesTheFrameSizeAndTheSizeDrawnApart)
{
    // Halving rounds up, so 21 x 13 is drawn as 11 x 7. SIZE_AUTO stays full for 20 x 12 but
    // becomes half for the 1104-pixel-wide frame.
    const SizeCase cases[] = {
        {20, 12, SIZE_FULL, 20, 12, SIZE_FULL},  {20, 12, SIZE_HALF, 10, 6, SIZE_HALF},
        {21, 13, SIZE_HALF, 11, 7, SIZE_HALF},   {20, 12, SIZE_AUTO, 20, 12, SIZE_FULL},
        {1104, 8, SIZE_AUTO, 552, 4, SIZE_HALF},
    };
    // One state serves all cases, so a size left over from the previous decode would show up as a
    // mismatch.
    auto state = fresh_state();
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        JpegBuilder jpeg = gray_header(c.width, c.height);
        // Partly covered blocks count as whole ones: 21 x 13 needs 3 x 2 = 6 blocks.
        int blocks = ((c.width + 7) / 8) * ((c.height + 7) / 8);
        jpeg.sos({{1, 0, 0}}).raw(zero_blocks(blocks)).eoi();
        TempFile file(jpeg.bytes());
        DecodeResult r = load_jpeg(state.get(), file_request(file.path(), false, c.requested));
        ASSERT_NE(r.dib, nullptr) << r.message;
        // The DIB can go before the checks because they read only the result's own fields.
        global_free(r.dib);
        EXPECT_EQ(r.frame_width, c.width);
        EXPECT_EQ(r.frame_height, c.height);
        EXPECT_EQ(r.image_type, IMAGE_GRAY);
        EXPECT_EQ(r.width, c.drawn_width);
        EXPECT_EQ(r.height, c.drawn_height);
        EXPECT_EQ(r.drawn_size, c.drawn);
        EXPECT_EQ(r.error, DecodeError::NONE);
        EXPECT_EQ(r.message, "");
    }
}

TEST(DecodeResult, AFailureKeepsTheFrameItReadAndNoneOfAnEarlierFile)
{
    auto state = fresh_state();
    JpegBuilder cut = gray_header(24, 16);
    // The stream stops right after the scan header, with no entropy data and no EOI, so the frame
    // is known when the input runs out.
    cut.sos({{1, 0, 0}});
    TempFile cut_file(cut.bytes());
    DecodeResult r = load_jpeg(state.get(), file_request(cut_file.path()));
    EXPECT_EQ(r.dib, nullptr);
    EXPECT_EQ(r.error, DecodeError::UNEXPECTED_EOF);
    EXPECT_EQ(r.message, "Unexpected EOF " + cut_file.path() + "...\n");
    EXPECT_EQ(r.frame_width, 24);
    EXPECT_EQ(r.frame_height, 16);
    EXPECT_EQ(r.image_type, IMAGE_GRAY);
    // The drawn size stays 0 because no picture came out, although the frame size is known.
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);

    // SOI followed directly by EOI holds no frame header. The state has just read a 24 x 16 frame,
    // so the zeros below show that nothing of it carries over.
    TempFile empty_file(Bytes{0xFF, 0xD8, 0xFF, 0xD9});
    r = load_jpeg(state.get(), file_request(empty_file.path()));
    EXPECT_EQ(r.error, DecodeError::NOT_JPEG);
    EXPECT_EQ(r.frame_width, 0);
    EXPECT_EQ(r.frame_height, 0);
    EXPECT_EQ(r.image_type, IMAGE_UNDECIDED);
}

TEST(DecodeResult, NoRecordFailsAsOutOfMemory)
{
    DecodeResult r = load_jpeg(nullptr, file_request("any.jpg"));
    EXPECT_EQ(r.dib, nullptr);
    EXPECT_EQ(r.error, DecodeError::OUT_OF_MEMORY);
    EXPECT_EQ(r.message, "out of memory...\n");
}

// Captures in memory what print_decode_failure writes for the program name "prog".
std::string printed(const DecodeResult& result)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    print_decode_failure(out, "prog", result);
    // The stream sets text and size when it is flushed or closed, so the string is built only
    // after this. The buffer is then the caller's to free.
    std::fclose(out);
    std::string lines(text, size);
    std::free(text);
    return lines;
}

TEST(DecodeFailure, OneLineForTheMessageAndOneForTheHint)
{
    struct Case {
        const char* message;
        const char* hint;
        const char* lines;
    };
    // A message gets exactly one line end whether or not it brings its own. A line break or escape
    // character inside the file name is printed as a visible \n or \e, so the name can't split the
    // line or drive the terminal. An empty hint adds no second line.
    const Case cases[] = {
        {"Can't open a.jpg...\n", "", "prog: Can't open a.jpg...\n"},
        {"Can't open a.jpg...", "", "prog: Can't open a.jpg...\n"},
        {"a\nb.jpg: Marker c2 shouldn't be here!\n", "this is a progressive JPEG",
         "prog: a\\nb.jpg: Marker c2 shouldn't be here!\nprog: hint: this is a progressive JPEG\n"},
        {"Unexpected EOF \x1b[2J.jpg...\n", "", "prog: Unexpected EOF \\e[2J.jpg...\n"},
    };
    for (const Case& c : cases) {
        DecodeResult result;
        result.message = c.message;
        result.hint = c.hint;
        EXPECT_EQ(printed(result), c.lines) << c.message;
    }
}

}  // namespace
