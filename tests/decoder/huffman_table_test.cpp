/*
 * Checks the arrays that a Huffman table is built into, against worked-out codes, and what a table
 * holds after a refused or failed build. The arrays by code length are indexed with length minus
 * one, and -1 marks a length without codes. Most tests load a table through define_table; the
 * out-of-memory tests then call build_huffman_table directly, and the last one feeds a cut DHT
 * through a whole decode.
 */
#include <gtest/gtest.h>

#include <vector>

#include "decode_helpers.h"
#include "decoder/huffman_lookup.h"
#include "decoder/huffman_table.h"

namespace {

// Copies 16 entries, one for each code length, so that a mismatch compares and prints as a whole
// row. The pointer carries no size: the array must hold at least 16.
std::vector<int> row(const int16_t* values)
{
    return std::vector<int>(values, values + 16);
}

TEST(HuffmanTable, LuminanceDcOfAnnexK)
{
    auto state = std::make_unique<DecoderState>();
    ASSERT_TRUE(define_table(*state, 0, luminance_dc));
    const HuffmanTable& t = state->huffman_tables[0];
    // Codes count up within a length and are shifted left on passing to the next: 00 plus one,
    // shifted, is 010, and 110 plus one, shifted, is 1110.
    const uint16_t codes[] = {0b00,   0b010,   0b011,    0b100,     0b101,      0b110,
                              0b1110, 0b11110, 0b111110, 0b1111110, 0b11111110, 0b111111110};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t.codes[i], codes[i]) << i;
    EXPECT_EQ(row(t.max_code),
              (std::vector<int>{-1, 0, 6, 14, 30, 62, 126, 254, 510, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(row(t.min_code),
              (std::vector<int>{-1, 0, 2, 14, 30, 62, 126, 254, 510, -1, -1, -1, -1, -1, -1, -1}));
    // The position in codes of the first code of a length. The five 3-bit codes start at 1, so the
    // 4-bit one is at 1 + 5 = 6.
    EXPECT_EQ(row(t.first_index),
              (std::vector<int>{-1, 0, 1, 6, 7, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1}));
    // A length of 0 follows the twelve codes and ends the list.
    EXPECT_EQ(t.code_lengths[12], 0);
}

TEST(HuffmanTable, LuminanceAcOfAnnexK)
{
    auto state = std::make_unique<DecoderState>();
    ASSERT_TRUE(define_table(*state, 4, luminance_ac));
    const HuffmanTable& t = state->huffman_tables[4];
    for (int L : {1, 13, 14})
        EXPECT_EQ(t.max_code[L - 1], -1) << L;
    EXPECT_EQ(static_cast<uint16_t>(t.min_code[14]), 0x7FC0);
    EXPECT_EQ(static_cast<uint16_t>(t.max_code[14]), 0x7FC0);
    // Codes of 16 bits do not fit a positive int16_t: 0xFFFE is stored as -2, hence the casts.
    // Only 0xFFFF would look like the -1 of an unused length.
    EXPECT_EQ(static_cast<uint16_t>(t.min_code[15]), 0xFF82);
    EXPECT_EQ(static_cast<uint16_t>(t.max_code[15]), 0xFFFE);
    // 0xFF82 to 0xFFFE are 125 codes, and 162 - 125 = 37 shorter ones come before them.
    EXPECT_EQ(t.first_index[15], 37);
}

TEST(HuffmanTable, OneSymbolAndNoSymbols)
{
    auto state = std::make_unique<DecoderState>();
    HuffmanCodes one{{1}, {0x42}};
    ASSERT_TRUE(define_table(*state, 1, one));
    EXPECT_EQ(state->huffman_tables[1].codes[0], 0);
    EXPECT_EQ(state->huffman_tables[1].max_code[0], 0);
    for (int L = 1; L < 16; ++L)
        EXPECT_EQ(state->huffman_tables[1].max_code[L], -1);

    // A table with no symbols is accepted, and simply has no code of any length.
    HuffmanCodes none{{}, {}};
    ASSERT_TRUE(define_table(*state, 2, none));
    for (int L = 0; L < 16; ++L)
        EXPECT_EQ(state->huffman_tables[2].max_code[L], -1);
}

TEST(HuffmanTable, CountsThatAreNoPrefixCodeAreRefused)
{
    auto state = std::make_unique<DecoderState>();
    // The name is quoted in the error text compared below.
    state->request.name = "t.jpg";
    // Three 1-bit codes cannot exist; neither can 2 + 3 codes of 1 and 2 bits.
    for (const HuffmanCodes& bad :
         {HuffmanCodes{{3}, {1, 2, 3}}, HuffmanCodes{{2, 3}, {1, 2, 3, 4, 5}}}) {
        EXPECT_FALSE(define_table(*state, 0, bad));
        EXPECT_STREQ(state->error_text, "t.jpg has a funny table...\n");
        // A refused table is left without codes, so nothing of a half-built one can be matched.
        for (int L = 0; L < 16; ++L)
            EXPECT_EQ(state->huffman_tables[0].max_code[L], -1);
    }
}

TEST(HuffmanTable, RedefinitionResizesOnlyItsOwnId)
{
    auto state = std::make_unique<DecoderState>();
    ASSERT_TRUE(define_table(*state, 4, luminance_ac));
    ASSERT_TRUE(define_table(*state, 0, luminance_dc));
    // Two 2-bit codes, 00 and 01, in place of 162 symbols.
    HuffmanCodes small{{0, 2}, {7, 9}};
    ASSERT_TRUE(define_table(*state, 4, small));
    EXPECT_EQ(state->huffman_tables[4].total, 2);
    EXPECT_EQ(state->huffman_tables[4].codes[1], 0b01);
    EXPECT_EQ(state->huffman_tables[0].total, 12);
    EXPECT_EQ(state->huffman_tables[0].max_code[8], 510);
}

TEST(HuffmanTable, OutOfMemoryLeavesTheDecodingArrays)
{
    auto state = std::make_unique<DecoderState>();
    ASSERT_TRUE(define_table(*state, 0, luminance_dc));
    // Loads counts that differ from the table's own, so that a build that went ahead would show:
    // these would make the largest 3-bit code 4, not 6.
    for (int L = 0; L < 16; ++L)
        state->code_counts[L] = luminance_ac.counts[L];
    // With 0 the first allocation already fails; -1 ends the failures again and must be set before
    // later code allocates.
    fail_allocations_after(0);
    EXPECT_FALSE(build_huffman_table(*state, 0, 162));
    fail_allocations_after(-1);
    EXPECT_STREQ(state->error_text, "out of memory...\n");
    EXPECT_EQ(state->huffman_tables[0].max_code[2], 6);
}

// An AC table whose step table cannot be had is left without codes, its
// steps none, so that no decode takes steps from a block let go.
TEST(HuffmanTable, OutOfMemoryForTheStepsLeavesNoCodes)
{
    auto state = std::make_unique<DecoderState>();
    ASSERT_TRUE(define_table(*state, AC_TABLE_BASE, luminance_ac));
    HuffmanTable& table = state->huffman_tables[AC_TABLE_BASE];
    // The table has to own steps before the failure, or the last check would prove nothing.
    ASSERT_NE(table.steps, NO_STEPS);
    // Two allocations succeed, so the failure falls on the third, the one for the steps.
    fail_allocations_after(2);
    EXPECT_FALSE(build_huffman_table(*state, AC_TABLE_BASE, 162));
    fail_allocations_after(-1);
    EXPECT_STREQ(state->error_text, "out of memory...\n");
    EXPECT_EQ(table.total, 0);
    EXPECT_EQ(table.steps, NO_STEPS);
}

// The file ends inside a DHT's symbols: the table that was there is left
// without codes, and its lookup says so too, as a fresh build with no
// symbols would, for the next file decoded in this state.
TEST(HuffmanTable, DhtCutInsideItsSymbolsLeavesNoCodesInTheLookup)
{
    auto state = fresh_state();
    ASSERT_TRUE(define_table(*state, AC_TABLE_BASE, luminance_ac));
    // The length announces the whole table, 2 + 1 + 16 + 162 = 181 bytes, but only 20 symbols
    // follow before the file ends.
    const uint16_t length = static_cast<uint16_t>(2 + 1 + 16 + luminance_ac.symbols.size());
    Bytes counts(std::begin(luminance_ac.counts), std::end(luminance_ac.counts));
    Bytes first_symbols(luminance_ac.symbols.begin(), luminance_ac.symbols.begin() + 20);
    JpegBuilder jpeg;
    jpeg.soi()
        .raw({0xFF, 0xC4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x10})
        .raw(counts)
        .raw(first_symbols);
    DecodedFile decoded = decode_bytes(*state, jpeg.bytes());
    ASSERT_EQ(decoded.dib, nullptr);

    HuffmanTable& table = state->huffman_tables[AC_TABLE_BASE];
    EXPECT_EQ(table.total, 0);
    // Copied first, because the rebuild overwrites the lookup in place. With no codes in the table
    // the rebuild gives the empty lookup to compare with.
    std::vector<uint32_t> left(std::begin(table.lookup), std::end(table.lookup));
    build_huffman_lookup(table);
    EXPECT_EQ(left, std::vector<uint32_t>(std::begin(table.lookup), std::end(table.lookup)));
}

}  // namespace
