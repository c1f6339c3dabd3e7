/*
 * Checks the marker search and the byte, word and nibble reads where the input buffer is refilled
 * and where the file ends. Input puts the bytes in a temporary file and starts the reading, so a
 * test begins at the first byte. Many lengths are set around a fill of 1000 bytes: after 999
 * filler bytes, the next byte is the last of the first fill. An error_flag of -1 means that the
 * end was reached.
 */
#include <gtest/gtest.h>

#include "decoder/input_buffer.h"
#include "support/jpeg_builder.h"
#include "support/temp_file.h"

namespace {

// An input opened on a temporary file holding `bytes`.
class Input {
public:
    explicit Input(const Bytes& bytes)
        : file_(bytes)
    {
        // Set before any reading, since the end-of-file message quotes it.
        state_->request.name = "in.jpg";
        state_->input_file = std::fopen(file_.path().c_str(), "rb");
        EXPECT_TRUE(alloc_input_buffer(*state_));
        start_input(*state_);
    }
    // The body runs before the members are destroyed, so the file is closed while file_ still
    // exists.
    ~Input() { std::fclose(state_->input_file); }
    DecoderState& state() { return *state_; }

private:
    TempFile file_;
    std::unique_ptr<DecoderState> state_ = std::make_unique<DecoderState>();
};

Bytes filler(size_t count, uint8_t value = 0x11)
{
    return Bytes(count, value);
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(NextMarker, FillBytesAndStuffedZerosArePassedOver)
{
    // FF 00 is data, and of the three FF bytes the last one belongs to the marker. The final 00
    // keeps the read of 0x56 from reaching the end and setting error_flag.
    Input input(Bytes{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xFF, 0xFF, 0xD8, 0x56, 0x00});
    EXPECT_EQ(next_marker(input.state()), 0xD8);
    EXPECT_EQ(read_byte(input.state()), 0x56);
    EXPECT_EQ(input.state().error_flag, 0);
}

TEST(NextMarker, MarkerSplitAcrossFills)
{
    // The FF ends the first fill and C4 opens the second, so the search must carry the FF over the
    // refill.
    Input input(concat(filler(999), Bytes{0xFF, 0xC4, 0x77, 0x00}));
    EXPECT_EQ(next_marker(input.state()), 0xC4);
    EXPECT_EQ(read_byte(input.state()), 0x77);
    EXPECT_EQ(input.state().error_flag, 0);
}

TEST(NextMarker, StuffedZeroSplitAcrossFillsIsNoMarker)
{
    Input input(concat(filler(999), Bytes{0xFF, 0x00, 0xFF, 0xDA, 0x01}));
    EXPECT_EQ(next_marker(input.state()), 0xDA);
}

TEST(NextMarker, SearchThroughWholeFillsEndsAtTheEndOfTheFile)
{
    // The search takes the last byte of a full fill; the fill after it finds
    // nothing, and the next byte is then not read from the empty buffer.
    for (size_t length : {size_t{1000}, size_t{2000}}) {
        Input input(filler(length));
        EXPECT_EQ(next_marker(input.state()), 0) << length;
        EXPECT_STREQ(input.state().error_text, "Unexpected EOF in.jpg...\n");
        EXPECT_EQ(input.state().input_pos, input.state().input_end);
        EXPECT_EQ(read_byte(input.state()), 0);
        EXPECT_EQ(input.state().input_pos, input.state().input_end);
    }
}

TEST(NextMarker, EmptyFileReportsEndOfFile)
{
    Input input(Bytes{});
    EXPECT_EQ(next_marker(input.state()), 0);
    EXPECT_STREQ(input.state().error_text, "Unexpected EOF in.jpg...\n");
}

TEST(NextMarker, EoiAsLastBytesIsStillReturned)
{
    // Taking the last byte sets the flag, yet EOI is still handed back, so a file that ends right
    // after it has its end marker seen.
    Input input(Bytes{0x00, 0xFF, 0xD9});
    EXPECT_EQ(next_marker(input.state()), 0xD9);
    EXPECT_EQ(input.state().error_flag, -1);
}

TEST(NextMarker, OtherMarkerAsLastBytesCountsAsEndOfFile)
{
    Input input(Bytes{0xFF, 0xC4});
    EXPECT_EQ(next_marker(input.state()), 0);
    EXPECT_EQ(input.state().error_flag, -1);
}

TEST(ReadWord, BytesInDifferentFills)
{
    // After 998 reads the word is the last two bytes of the first fill. Taking its low byte brings
    // the refill, from which 0xEF must come.
    Input input(concat(filler(999, 0xAB), Bytes{0xCD, 0xEF}));
    for (int i = 0; i < 998; ++i)
        read_byte(input.state());
    EXPECT_EQ(read_word(input.state()), 0xABCD);
    EXPECT_EQ(read_byte(input.state()), 0xEF);
}

TEST(ReadByte, FileOfExactlyOneFillReportsEndAfterItsLastByte)
{
    Input input(filler(1000, 0x42));
    for (int i = 0; i < 999; ++i)
        read_byte(input.state());
    EXPECT_EQ(input.state().error_flag, 0);
    EXPECT_EQ(read_byte(input.state()), 0x42);
    EXPECT_EQ(input.state().error_flag, 0);
    // The fill after the last byte found nothing; the next read reports it.
    EXPECT_EQ(input.state().input_pos, input.state().input_end);
    read_byte(input.state());
    EXPECT_EQ(input.state().error_flag, -1);
}

TEST(ReadByte, AfterTheEndNothingBeyondTheValidBytesIsRead)
{
    // A file shorter than a fill sets the flag along with its last byte, whereas one of exactly
    // 1000 bytes sets it on the read after.
    Input input(Bytes{0x01, 0x02});
    read_byte(input.state());
    read_byte(input.state());
    EXPECT_EQ(input.state().error_flag, -1);
    // Kept to show that 5000 further reads, several fills' worth, return 0 without moving the
    // position.
    uint8_t* end = input.state().input_end;
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(read_byte(input.state()), 0);
    EXPECT_EQ(input.state().input_pos, end);
}

TEST(ReadNibbles, SplitsOneByte)
{
    Input input(Bytes{0x2A, 0x00});
    uint8_t high = 0;
    uint8_t low = 0;
    read_nibbles(input.state(), high, low);
    EXPECT_EQ(high, 2);
    EXPECT_EQ(low, 10);
}

}  // namespace
