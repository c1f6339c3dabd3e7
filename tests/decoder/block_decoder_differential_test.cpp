// The fast block decoder reads whole runs of bits through a window; this test
// holds it to the reference, which takes every bit through the bit-serial
// readers, on random tables and random entropy-coded data with stuffed
// bytes, restart markers, stray markers, buffer refills and the end of the
// file: after every block and every restart both must hold the same
// coefficients, stand at the same byte and bit, and have reported the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "decode_helpers.h"
#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "decoder/input_buffer.h"

namespace {

using Block = std::array<int16_t, BLOCK_VALUES>;

// Counts of a random prefix code of 1 to 256 codes, 16 bits long at most:
// sometimes complete, often not, so that some bit strings match no code.
HuffmanCodes random_codes(std::mt19937& random, bool dc)
{
    HuffmanCodes codes{};
    unsigned free_codes = 2;  // unused codes of the current length
    unsigned total = 0;
    for (int L = 0; L < 16 && total < 256; ++L) {
        unsigned most = std::min(free_codes, 256 - total);
        unsigned count = L == 15 ? most : std::uniform_int_distribution<unsigned>(0, most)(random);
        // Leave room for longer codes more often than not.
        if (L < 15 && count == free_codes && random() % 4 != 0)
            count = count / 2;
        codes.counts[L] = static_cast<uint8_t>(count);
        total += count;
        free_codes = (free_codes - count) * 2;
        if (free_codes == 0)
            break;
    }
    if (total == 0) {
        codes.counts[0] = 1;
        total = 1;
    }
    // DC sizes are 0 to 11 in sound data; damaged data brings larger ones.
    for (unsigned i = 0; i < total; ++i)
        codes.symbols.push_back(
            dc ? static_cast<uint8_t>(random() % 8 == 0 ? random() % 256 : random() % 12)
               : static_cast<uint8_t>(random()));
    return codes;
}

// Random data bytes, one in `ff_one_in` of them 0xFF and stuffed with 0x00.
void append_data(std::mt19937& random, Bytes& stream, size_t length, unsigned ff_one_in)
{
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = random() % ff_one_in == 0 ? 0xFF : static_cast<uint8_t>(random());
        stream.push_back(byte);
        if (byte == 0xFF)
            stream.push_back(0x00);
    }
}

// One gray component whose blocks are only entropy-decoded, with tables
// DC 1 and AC 2, reading `file`.
void prepare(DecoderState& state, const HuffmanCodes& dc, const HuffmanCodes& ac, FILE* file)
{
    state.request.name = "d.jpg";
    ASSERT_TRUE(define_table(state, 1, dc));
    ASSERT_TRUE(define_table(state, AC_TABLE_BASE + 2, ac));
    state.component_count = 1;
    state.components[0] = {1, 1, 1, 0, 1, false};
    state.scan_component_count = 1;
    state.scan_components[0] = {1, 0, 1, 2};
    state.input_file = file;
    ASSERT_TRUE(alloc_input_buffer(state));
    start_input(state);
    reset_predictors(state);
}

void expect_same_reader(const DecoderState& fast, const DecoderState& serial)
{
    ASSERT_EQ(fast.input_end - fast.input_buffer, serial.input_end - serial.input_buffer);
    EXPECT_EQ(fast.input_pos - fast.input_buffer, serial.input_pos - serial.input_buffer);
    EXPECT_EQ(fast.bit_mask, serial.bit_mask);
    EXPECT_EQ(fast.byte_checked, serial.byte_checked);
    EXPECT_EQ(fast.input_eof, serial.input_eof);
    EXPECT_EQ(fast.dc_predictors[0], serial.dc_predictors[0]);
    EXPECT_EQ(fast.error_flag, serial.error_flag);
    EXPECT_EQ(fast.error_kind, serial.error_kind);
    EXPECT_STREQ(fast.error_text, serial.error_text);
    // Both have turned the same stuffed pairs back into 0xFF.
    EXPECT_EQ(std::memcmp(fast.input_buffer, serial.input_buffer,
                          static_cast<size_t>(fast.input_end - fast.input_buffer)),
              0);
}

struct Tally {
    int blocks = 0;
    int restarts = 0;
    int refills_crossed = 0;
    int failed_intervals = 0;
};

void run_case(uint32_t seed, Tally& tally)
{
    std::mt19937 random(seed);
    HuffmanCodes dc = random_codes(random, true);
    HuffmanCodes ac = random_codes(random, false);

    // Intervals of random data, each closed by the next RST marker; the last
    // one runs to the end of the file. An interval's blocks may need more
    // bits than it holds, and then meet its marker or the end of the file.
    Bytes stream;
    // Stuffed bytes often, or seldom enough for long runs through the window.
    unsigned ff_one_in = random() % 2 == 0 ? 12 : 400;
    std::vector<int> blocks_per_interval;
    int intervals = 2 + static_cast<int>(random() % 8);
    for (int i = 0; i < intervals; ++i) {
        append_data(random, stream, 1 + random() % 700, ff_one_in);
        blocks_per_interval.push_back(1 + static_cast<int>(random() % 6));
        if (i + 1 < intervals)
            stream.insert(stream.end(), {0xFF, static_cast<uint8_t>(0xD0 + i % 8)});
    }
    TempFile file(stream);

    auto fast = std::make_unique<DecoderState>();
    auto serial = std::make_unique<DecoderState>();
    std::unique_ptr<FILE, int (*)(FILE*)> fast_file(std::fopen(file.path().c_str(), "rb"),
                                                    std::fclose);
    std::unique_ptr<FILE, int (*)(FILE*)> serial_file(std::fopen(file.path().c_str(), "rb"),
                                                      std::fclose);
    ASSERT_NE(fast_file, nullptr);
    ASSERT_NE(serial_file, nullptr);
    prepare(*fast, dc, ac, fast_file.get());
    prepare(*serial, dc, ac, serial_file.get());
    if (testing::Test::HasFailure())
        return;

    for (int i = 0; i < intervals; ++i) {
        for (int b = 0; b < blocks_per_interval[i]; ++b) {
            Block fast_block{};
            Block serial_block{};
            fast->block_pos = fast_block.data();
            serial->block_pos = serial_block.data();
            uint8_t* start = fast->input_pos;
            decode_block_coefficients_fast(*fast, 0, 0);
            decode_block_coefficients_reference(*serial, 0, 0);
            ASSERT_EQ(fast_block, serial_block) << "seed " << seed << " interval " << i;
            expect_same_reader(*fast, *serial);
            ASSERT_FALSE(testing::Test::HasFailure()) << "seed " << seed << " interval " << i;
            ++tally.blocks;
            tally.refills_crossed += fast->input_pos < start;
        }
        if (fast->error_flag != 0) {
            ++tally.failed_intervals;
            return;
        }
        // The restart, as the decode driver takes it.
        ASSERT_EQ(next_marker(*fast), next_marker(*serial)) << "seed " << seed;
        reset_predictors(*fast);
        reset_predictors(*serial);
        expect_same_reader(*fast, *serial);
        ++tally.restarts;
    }
}

TEST(BlockDecoderDifferential, WindowReadsExactlyWhatTheBitSerialReadersRead)
{
    Tally tally;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        run_case(seed, tally);
        ASSERT_FALSE(testing::Test::HasFailure());
    }
    // The cases reach what they are meant to: many blocks, restarts, refills
    // in the middle of a block, and failed intervals.
    EXPECT_GT(tally.blocks, 1000);
    EXPECT_GT(tally.restarts, 100);
    EXPECT_GT(tally.refills_crossed, 20);
    EXPECT_GT(tally.failed_intervals, 20);
}

}  // namespace
