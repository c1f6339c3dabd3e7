/*
 * Decodes single 8x8 blocks from hand-written Huffman bits and compares the samples or
 * coefficients with known values. A test writes codes into bytes, passes them to start(), which
 * puts them in a temporary file and resets input and predictors, and then calls decode() for each
 * block. Bit position and DC predictor carry over between blocks, so many tests append an ordinary
 * block whose DC comes out right only if the one before it took exactly its own bits. Setting a
 * component's decode field to 0 leaves untransformed coefficients to inspect.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

#include "decode_helpers.h"
#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "decoder/huffman_table.h"
#include "decoder/input_buffer.h"
#include "decoder/zigzag.h"
#include "support/jpeg_builder.h"
#include "support/temp_file.h"

namespace {

void define(DecoderState& state, uint8_t id, const HuffmanCodes& codes)
{
    ASSERT_TRUE(define_table(state, id, codes));
}

// One component with the Annex K luminance tables, quantisation table 0
// filled with `q`, reading entropy data from a temporary file.
class BlockDecoder : public ::testing::Test {
protected:
    // DC and AC tables 0 serve the scan component by default; AC tables are stored from
    // AC_TABLE_BASE on. Tests with other codes define table 1 and switch over.
    void SetUp() override
    {
        s.request.name = "b.jpg";
        s.request.paths = paths_under_test();
        define(s, 0, luminance_dc);
        define(s, AC_TABLE_BASE, luminance_ac);
        s.component_count = 1;
        s.components[0] = {1, 1, 1, 0, 1, 1};
        s.scan_component_count = 1;
        s.scan_components[0] = {1, 0, 0, 0};
        s.size_mode = SIZE_FULL;
        set_quant(1);
    }
    void TearDown() override
    {
        if (s.input_file != nullptr)
            std::fclose(s.input_file);
    }
    void set_quant(uint16_t q)
    {
        for (uint16_t& v : s.quant_tables[0].values)
            v = q;
    }
    // Reading needs an open file and a buffer, so those come before start_input. The predictor
    // reset makes the first DC difference count from 0.
    void start(const Bytes& data)
    {
        file.emplace(data);
        s.input_file = std::fopen(file->path().c_str(), "rb");
        ASSERT_TRUE(alloc_input_buffer(s));
        start_input(s);
        reset_predictors(s);
    }
    // Takes the next of eight blocks, so a test decodes at most eight unless it sets count back to
    // 0. Earlier pointers stay valid, as the blocks live in the fixture. The write position must
    // advance by 64 for failing blocks too.
    const int16_t* decode()
    {
        int16_t* block = blocks[count++].data();
        s.block_pos = block;
        decode_block(s, 0, 0);
        EXPECT_EQ(s.block_pos, block + 64);
        return block;
    }

    DecoderState s;
    std::optional<TempFile> file;
    std::array<std::array<int16_t, 64>, 8> blocks{};
    int count = 0;
};

TEST_F(BlockDecoder, LoneEobGivesTheFlatValueAtFullAndHalfSize)
{
    set_quant(8);
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, -3);
    bits.block(luminance_dc, luminance_ac, 8);
    start(bits.finish());
    const int16_t* first = decode();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(first[i], -3) << i;
    s.size_mode = SIZE_HALF;
    const int16_t* second = decode();  // predictor 5, (5 * 8) >> 3
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(second[i], (i % 8 < 4 && i < 32) ? 5 : 0) << i;
}

// The shift drops the remainder: 15 >> 3 is 1, where rounding 1.875 would give 2.
TEST_F(BlockDecoder, FlatValueShiftsTheDequantisedDc)
{
    set_quant(3);
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 5);
    start(bits.finish());
    EXPECT_EQ(decode()[63], 1);  // (5 * 3) >> 3
}

TEST_F(BlockDecoder, CoefficientsLandInNaturalOrderWhenNotDecoded)
{
    s.components[0].decode = 0;
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 0);
    bits.block(luminance_dc, luminance_ac, -7, {{1, 3}, {2, -1}, {20, 100}, {63, -2}});
    start(bits.finish());
    decode();
    const int16_t* b = decode();
    EXPECT_EQ(b[0], -7);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[8], -1);
    EXPECT_EQ(b[40], 100);  // zig-zag position 20
    EXPECT_EQ(b[63], -2);
    EXPECT_EQ(s.error_flag, 0);
}

// Position 47 leaves the index at 48, and a run of sixteen zeros brings it to 64. No EOB is
// written, so a decoder waiting for one would eat the next block's DC code and miss its value of
// 4.
TEST_F(BlockDecoder, ZeroRunLengthAt48EndsTheBlockWithoutEob)
{
    s.components[0].decode = 0;
    BitWriter bits;
    bits.huffman(luminance_dc, 0);
    bits.huffman(luminance_ac, 0x01);  // position 1: value 1
    bits.put(1, 1);
    for (int i = 0; i < 2; ++i)  // positions 2 to 33
        bits.huffman(luminance_ac, 0xF0);
    bits.huffman(luminance_ac, 0xD1);  // skip 13, position 47: value 1
    bits.put(1, 1);
    bits.huffman(luminance_ac, 0xF0);  // k = 48 + 16: the block is full
    bits.block(luminance_dc, luminance_ac, 4);
    start(bits.finish());
    const int16_t* b = decode();
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[zigzag_order[47]], 1);
    EXPECT_EQ(decode()[0], 4);
    EXPECT_EQ(s.error_flag, 0);
}

TEST_F(BlockDecoder, EverySymbolOfSizeZeroEndsTheBlock)
{
    s.components[0].decode = 0;
    // Sixteen 4-bit codes: one coefficient symbol and the fifteen symbols of size 0 with runs 0 to
    // 14. 0xF0 is left out because it means sixteen zeros, not an end.
    HuffmanCodes ac{{0, 0, 0, 16},
                    {0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0,
                     0xC0, 0xD0, 0xE0}};
    define(s, AC_TABLE_BASE + 1, ac);
    s.scan_components[0].ac_table = 1;
    for (uint8_t end = 0x00; end <= 0xE0; end = static_cast<uint8_t>(end + 0x10)) {
        BitWriter bits;
        bits.huffman(luminance_dc, 0);
        bits.huffman(ac, 0x01);
        bits.put(0, 1);  // value -1 at position 1
        bits.huffman(ac, end);
        bits.block(luminance_dc, ac, 9);
        count = 0;
        start(bits.finish());
        EXPECT_EQ(decode()[1], -1);
        EXPECT_EQ(decode()[0], 9) << int{end};
    }
}

TEST_F(BlockDecoder, DcOfSizeZeroReadsNoBitsAndKeepsThePredictor)
{
    s.components[0].decode = 0;
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 6);
    bits.block(luminance_dc, luminance_ac, 0);
    bits.block(luminance_dc, luminance_ac, -2);
    start(bits.finish());
    EXPECT_EQ(decode()[0], 6);
    EXPECT_EQ(decode()[0], 6);
    EXPECT_EQ(decode()[0], 4);
}

TEST_F(BlockDecoder, FullAndReducedTransformsRunOnBlocksWithAc)
{
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 0, {{1, 100}});
    bits.block(luminance_dc, luminance_ac, 0, {{1, 160}});
    start(bits.finish());
    const int16_t* full = decode();
    // A single horizontal frequency makes all rows alike. Sample x is near 100 * sqrt(2) / 8 *
    // cos((2x + 1) * pi / 16), so 17.3, 14.7, 9.8, 3.4 and their negatives; integer rounding keeps
    // the listed values within one of these.
    const int16_t expected_row[] = {17, 14, 10, 3, -4, -10, -15, -18};
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(full[i], expected_row[i % 8]) << i;
    s.size_mode = SIZE_HALF;
    const int16_t* half = decode();  // Y(1, 0) = 160 >> 3 = 20
    const int16_t expected_half[] = {18, 8, -8, -18};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(half[8 * r + c], expected_half[c]) << r << c;
}

// From index 49 a run of 15 leads to position 64, outside the block. The value is dropped, yet its
// bit must be consumed so that the next block starts in the right place.
TEST_F(BlockDecoder, RunPastTheLastCoefficientEndsTheBlock)
{
    s.components[0].decode = 0;
    BitWriter bits;
    bits.huffman(luminance_dc, 0);
    for (int i = 0; i < 3; ++i)
        bits.huffman(luminance_ac, 0xF0);  // k = 49
    bits.huffman(luminance_ac, 0xF1);      // run 15: position 64
    bits.put(1, 1);
    bits.block(luminance_dc, luminance_ac, 2);
    start(bits.finish());
    const int16_t* b = decode();
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(b[i], 0);
    EXPECT_EQ(decode()[0], 2);
    EXPECT_EQ(s.error_flag, 0);
}

TEST_F(BlockDecoder, BitsMatchingNoCodeGiveSymbolZero)
{
    s.components[0].decode = 0;
    // Sixteen 1-bits match no luminance DC code: size 0, then an EOB.
    BitWriter bits;
    // The failed match uses up all sixteen bits: the EOB code follows directly, and the next block
    // gives 3 only if nothing slipped.
    bits.put(0xFFFF, 16);
    bits.huffman(luminance_ac, 0x00);
    bits.block(luminance_dc, luminance_ac, 3);
    start(bits.finish());
    EXPECT_EQ(decode()[0], 0);
    EXPECT_EQ(decode()[0], 3);
}

TEST_F(BlockDecoder, LargeDcSizeKeepsTheLast16BitsAndStaysInStep)
{
    s.components[0].decode = 0;
    HuffmanCodes dc{{0, 0, 0, 0, 0, 2}, {20, 0}};
    define(s, 1, dc);
    s.scan_components[0].dc_table = 1;
    BitWriter bits;
    bits.put(0b000000, 6);  // size 20
    bits.put(0xF, 4);       // bits dropped from the top
    // The 20 value bits are 0xF1234. Their leading 1 marks a positive difference, and its low
    // sixteen bits are 0x1234.
    bits.put(0x1234, 16);
    bits.huffman(luminance_ac, 0x00);
    start(bits.finish());
    EXPECT_EQ(decode()[0], 0x1234);
}

// Tables with 1-bit codes: DC "0" size 0, "1" size 7; AC "0" EOB, "1" a
// coefficient of size 1.
class OneBitCodes : public BlockDecoder {
protected:
    void SetUp() override
    {
        BlockDecoder::SetUp();
        s.components[0].decode = 0;
        define(s, 1, HuffmanCodes{{2}, {0, 7}});
        define(s, AC_TABLE_BASE + 1, HuffmanCodes{{2}, {0x00, 0x01}});
        s.scan_components[0] = {1, 0, 1, 1};
    }
};

TEST_F(OneBitCodes, StuffedFfIsOneDataByteAtScanStartAndAcrossFills)
{
    // FF 00 80: DC "1" + 1111111 = 127, then AC "1" + "0" = -1 at position 1,
    // then EOB. Reading the 00 as data would end the block at once.
    for (size_t lead : {size_t{0}, size_t{999}}) {
        Bytes data(lead, 0x00);
        data.insert(data.end(), {0xFF, 0x00, 0x80});
        count = 0;
        start(data);
        s.input_pos += lead;
        const int16_t* b = decode();
        EXPECT_EQ(b[0], 127) << lead;
        EXPECT_EQ(b[1], -1) << lead;
        EXPECT_EQ(s.error_flag, 0) << lead;
        std::fclose(s.input_file);
        // TearDown closes a file that is not null, so clearing the pointer prevents a second
        // close.
        s.input_file = nullptr;
    }
}

TEST_F(OneBitCodes, MarkerInsideTheDataIsReported)
{
    // Four blocks of "0" "0" use up the 00 byte; the fifth meets RST0.
    start(Bytes{0x00, 0xFF, 0xD0, 0x00});
    for (int i = 0; i < 4; ++i)
        decode();
    // Four blocks fit in the bits before the marker, which counts as an error only once a block
    // needs bits from beyond it.
    EXPECT_EQ(s.error_flag, 0);
    decode();
    EXPECT_STREQ(s.error_text, "b.jpg: Marker d0 shouldn't be here!\n");
}

TEST_F(OneBitCodes, DnlInsideTheDataIsRefusedLikeAnyMarker)
{
    start(Bytes{0xFF, 0xDC, 0x00, 0x04, 0x00, 0x10});
    decode();
    EXPECT_STREQ(s.error_text, "b.jpg: Marker dc shouldn't be here!\n");
}

TEST_F(OneBitCodes, EndOfFileInsideTheDataStopsAtTheValidBytes)
{
    start(Bytes{0x00});
    // One byte holds four blocks of two bits, and the remaining calls find no data. The read
    // position must not pass the valid bytes however often more is requested.
    for (int i = 0; i < 8; ++i)
        decode();
    EXPECT_STREQ(s.error_text, "Unexpected EOF b.jpg...\n");
    EXPECT_EQ(s.input_pos, s.input_end);
}

}  // namespace
