// The fast block decoder against the bit-serial reference. Two states, set
// up alike, decode the same stream block by block, again an MCU at a time,
// and again in runs of MCUs; after every step the blocks, the transforms due, the predictors, the
// reader's state, the input buffer (stuffed bytes are rewritten in it) and
// the error report must be the same. The streams are encoded pictures,
// damaged ones and random bytes, read from any position of the 1000-byte
// buffer, with restart marker searches between MCUs, in every output mode.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "decode_helpers.h"
#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "decoder/huffman_table.h"
#include "decoder/input_buffer.h"

namespace {

using Random = std::mt19937;

int uniform(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(Random& random, int percent)
{
    return uniform(random, 0, 99) < percent;
}

// The output modes as the block decoder sees them: the size and whether the
// chroma blocks are decoded (gray only leaves them as coefficients).
// SIZE_AUTO stands for a size the picture set-up has not resolved.
struct Mode {
    const char* name;
    SizeMode size_mode;
    bool gray_only;
};
constexpr Mode modes[] = {
    {"full", SIZE_FULL, false},     {"half", SIZE_HALF, false},     {"auto", SIZE_AUTO, false},
    {"gray full", SIZE_FULL, true}, {"gray half", SIZE_HALF, true},
};

// A prefix code of random lengths over random symbols; now and then one
// that leaves strings without a code, or whose codes fill every 16-bit
// string (the all-ones code then reads as no code at all).
HuffmanCodes random_table(Random& random, bool ac)
{
    HuffmanCodes codes{};
    int symbols = ac ? uniform(random, 1, 200) : uniform(random, 1, 16);
    uint32_t free_codes = 1;
    int placed = 0;
    int longest = chance(random, 30) ? 16 : uniform(random, 4, 16);
    for (int L = 1; L <= longest && placed < symbols; ++L) {
        free_codes *= 2;
        int wanted = uniform(random, 0, static_cast<int>(std::min<uint32_t>(free_codes, 255)));
        if (L == longest)
            wanted = static_cast<int>(std::min<uint32_t>(free_codes, 255));
        int n = std::min({wanted, symbols - placed, static_cast<int>(free_codes) - 1 + (L == 16)});
        codes.counts[L - 1] = static_cast<uint8_t>(n);
        free_codes -= n;
        placed += n;
    }
    for (int i = 0; i < placed; ++i) {
        int symbol = ac                   ? uniform(random, 0, 255)
                     : chance(random, 90) ? uniform(random, 0, 15)
                                          : uniform(random, 0, 255);
        codes.symbols.push_back(static_cast<uint8_t>(symbol));
    }
    return codes;
}

// Blocks written with the given tables (their symbols must exist there):
// DC differences and AC runs of random sizes, some up to position 63.
Bytes encoded_blocks(Random& random, const HuffmanCodes& dc, const HuffmanCodes& ac, int blocks)
{
    BitWriter bits;
    for (int b = 0; b < blocks; ++b) {
        int dc_size = uniform(random, 0, 11);
        int16_t dc_diff = static_cast<int16_t>(dc_size == 0 ? 0 : (1 << (dc_size - 1)));
        if (chance(random, 50))
            dc_diff = static_cast<int16_t>(-dc_diff);
        uint8_t size = magnitude_category(dc_diff);
        bits.huffman(dc, size);
        bits.magnitude(dc_diff, size);
        int position = 1;
        int coefficients = chance(random, 20) ? 0 : uniform(random, 1, 30);
        for (int c = 0; c < coefficients && position < 64; ++c) {
            int run = chance(random, 70) ? uniform(random, 0, 2) : uniform(random, 0, 20);
            while (run > 15 && position + 16 < 64) {
                bits.huffman(ac, 0xF0);
                run -= 16;
                position += 16;
            }
            run = std::min(run, std::min(15, 63 - position));
            int s = chance(random, 80) ? uniform(random, 1, 4) : uniform(random, 1, 10);
            int16_t value = static_cast<int16_t>(uniform(random, 1 << (s - 1), (1 << s) - 1));
            if (chance(random, 50))
                value = static_cast<int16_t>(-value);
            bits.huffman(ac, static_cast<uint8_t>(run << 4 | s));
            bits.magnitude(value, static_cast<uint8_t>(s));
            position += run + 1;
        }
        if (position < 64)
            bits.huffman(ac, 0x00);
    }
    return bits.finish();
}

// Damage: bits flipped, markers and 0xFF runs put in, the end cut off.
void damage(Random& random, Bytes& data)
{
    static constexpr uint8_t codes[] = {0xD0, 0xD1, 0xD7, 0xD9, 0xDC, 0xFF, 0x00, 0xC4, 0x01};
    int changes = uniform(random, 1, 6);
    for (int i = 0; i < changes && !data.empty(); ++i) {
        size_t at = static_cast<size_t>(uniform(random, 0, static_cast<int>(data.size()) - 1));
        switch (uniform(random, 0, 3)) {
        case 0:
            data[at] ^= static_cast<uint8_t>(1 << uniform(random, 0, 7));
            break;
        case 1:
            data.insert(data.begin() + static_cast<long>(at),
                        {0xFF, codes[uniform(random, 0, std::size(codes) - 1)]});
            break;
        case 2:
            data.insert(data.begin() + static_cast<long>(at), uniform(random, 1, 4), 0xFF);
            break;
        default:
            data.resize(at);
        }
    }
}

Bytes random_bytes(Random& random, int count)
{
    Bytes data;
    int ff_percent = uniform(random, 0, 12);
    for (int i = 0; i < count; ++i) {
        if (chance(random, ff_percent)) {
            data.push_back(0xFF);
            if (chance(random, 70))
                data.push_back(0x00);
        } else {
            data.push_back(static_cast<uint8_t>(uniform(random, 0, 255)));
        }
    }
    return data;
}

struct Picture {
    HuffmanCodes dc[2];
    HuffmanCodes ac[2];
    bool colour = true;
    bool forget_ac = false;  // table 5 keeps its arrays but no symbols
    uint16_t quant[2][64] = {};
};

// One side of the comparison: a state reading the stream from a file.
class Side {
public:
    Side(const Picture& picture, const Mode& mode, const std::string& path, int lead)
    {
        s->request.name = "d.jpg";
        for (int t = 0; t < 2; ++t) {
            EXPECT_TRUE(define_table(*s, static_cast<uint8_t>(t), picture.dc[t]));
            EXPECT_TRUE(define_table(*s, static_cast<uint8_t>(AC_TABLE_BASE + t), picture.ac[t]));
            std::memcpy(s->quant_tables[t].values, picture.quant[t], sizeof picture.quant[t]);
        }
        if (picture.forget_ac)
            forget_huffman_codes(s->huffman_tables[AC_TABLE_BASE + 1]);
        s->size_mode = mode.size_mode;
        s->component_count = picture.colour ? 3 : 1;
        s->scan_component_count = s->component_count;
        for (uint8_t c = 0; c < s->component_count; ++c) {
            uint8_t chroma = c > 0;
            uint8_t blocks = picture.colour && c == 0 ? 4 : 1;
            s->components[c] = {static_cast<uint8_t>(c + 1), 1, 1, chroma, blocks,
                                !(chroma && mode.gray_only)};
            s->scan_components[c] = {static_cast<uint8_t>(c + 1), c, chroma, chroma};
        }
        s->input_file = std::fopen(path.c_str(), "rb");
        EXPECT_TRUE(alloc_input_buffer(*s));
        start_input(*s);
        s->input_pos += lead;
        reset_predictors(*s);
    }
    ~Side() { std::fclose(s->input_file); }

    std::unique_ptr<DecoderState> s = std::make_unique<DecoderState>();
    static constexpr int RUN_MCUS = 40;  // the longest run compare_decodes asks for
    std::array<int16_t, RUN_MCUS * 6 * 64> blocks{};
};

// Everything of the two states that a block decode may change.
::testing::AssertionResult same_state(const Side& a, const Side& b)
{
    const DecoderState& x = *a.s;
    const DecoderState& y = *b.s;
    if (a.blocks != b.blocks)
        return ::testing::AssertionFailure() << "block values differ";
    if (x.block_pos - a.blocks.data() != y.block_pos - b.blocks.data())
        return ::testing::AssertionFailure() << "block positions differ";
    if (x.input_pos - x.input_buffer != y.input_pos - y.input_buffer ||
        x.input_end - x.input_buffer != y.input_end - y.input_buffer)
        return ::testing::AssertionFailure() << "position " << x.input_pos - x.input_buffer
                                             << " vs " << y.input_pos - y.input_buffer;
    if (x.bit_mask != y.bit_mask || x.byte_checked != y.byte_checked || x.input_eof != y.input_eof)
        return ::testing::AssertionFailure() << "bit reader state differs";
    if (std::memcmp(x.input_buffer, y.input_buffer, INPUT_BUFFER_SIZE) != 0)
        return ::testing::AssertionFailure() << "input buffers differ";
    if (std::memcmp(x.dc_predictors, y.dc_predictors, sizeof x.dc_predictors) != 0)
        return ::testing::AssertionFailure() << "predictors differ";
    if (x.error_flag != y.error_flag || std::strcmp(x.error_text, y.error_text) != 0)
        return ::testing::AssertionFailure()
               << "errors differ: " << x.error_text << " / " << y.error_text;
    return ::testing::AssertionSuccess();
}

// How compare_decodes steps through the stream.
enum class Step { BLOCK, MCU, RUN };

// Decodes MCUs on both sides until the stream is used up or has failed,
// looking for a restart marker between some of them as the scan loop does;
// block by block, a whole MCU at a time, or in runs of MCUs of random
// lengths, compared after each step.
void compare_decodes(const Picture& picture, const Mode& mode, const Bytes& data, int lead,
                     const std::string& what, Step step)
{
    Bytes file_bytes(static_cast<size_t>(lead), 0x00);
    file_bytes.insert(file_bytes.end(), data.begin(), data.end());
    TempFile file(file_bytes);
    Side reference(picture, mode, file.path(), lead);
    Side fast(picture, mode, file.path(), lead);
    Random random(static_cast<uint32_t>(data.size() * 31 + static_cast<size_t>(lead)));
    // Encoded blocks take 10 to 20 bytes; a few MCUs more meet the end of
    // the file, where every bit costs an end-of-file report.
    int mcus = static_cast<int>(data.size()) / (picture.colour ? 60 : 10) + 3;
    int steps_after_error = 0;
    for (int m = 0; m < mcus;) {
        reference.s->block_pos = reference.blocks.data();
        fast.s->block_pos = fast.blocks.data();
        if (step != Step::BLOCK) {
            uint32_t count =
                step == Step::MCU ? 1 : static_cast<uint32_t>(uniform(random, 1, Side::RUN_MCUS));
            int16_t* reference_due[Side::RUN_MCUS * 6];
            int16_t* fast_due[Side::RUN_MCUS * 6];
            McuRun expected =
                decode_mcu_run_coefficients_reference(*reference.s, count, reference_due);
            McuRun run = decode_mcu_run_coefficients_fast(*fast.s, count, fast_due);
            ASSERT_EQ(run.mcus, expected.mcus) << what;
            ASSERT_EQ(run.due, expected.due) << what;
            for (size_t d = 0; d < expected.due; ++d)
                ASSERT_EQ(fast_due[d] - fast.blocks.data(),
                          reference_due[d] - reference.blocks.data());
            ASSERT_TRUE(same_state(reference, fast))
                << what << ", mode " << mode.name << ", MCU " << m << ", run of " << count;
            m += static_cast<int>(count);
        } else {
            for (uint8_t i = 0; i < reference.s->scan_component_count; ++i) {
                uint8_t c = reference.s->scan_components[i].component;
                for (int b = 0; b < reference.s->components[c].blocks; ++b) {
                    bool reference_due = decode_block_coefficients_reference(*reference.s, c, i);
                    bool fast_due = decode_block_coefficients_fast(*fast.s, c, i);
                    ASSERT_EQ(reference_due, fast_due) << what << ", mode " << mode.name;
                    ASSERT_TRUE(same_state(reference, fast))
                        << what << ", mode " << mode.name << ", MCU " << m << ", component "
                        << int{c};
                }
            }
            ++m;
        }
        // The scan loop stops after an MCU that failed; one more step shows
        // that both readers go on alike past the failure.
        if (reference.s->error_flag && ++steps_after_error > 1)
            return;
        if (chance(random, 10)) {
            ASSERT_EQ(next_marker(*reference.s), next_marker(*fast.s)) << what;
            reset_predictors(*reference.s);
            reset_predictors(*fast.s);
        }
    }
}

void compare_decodes(const Picture& picture, const Mode& mode, const Bytes& data, int lead,
                     const std::string& what)
{
    for (Step step : {Step::BLOCK, Step::MCU, Step::RUN})
        compare_decodes(picture, mode, data, lead, what, step);
}

void fill_quant(Random& random, Picture& picture)
{
    bool extreme = chance(random, 30);
    for (auto& table : picture.quant)
        for (uint16_t& q : table)
            q = static_cast<uint16_t>(extreme ? uniform(random, 0, 65535) : uniform(random, 1, 40));
}

TEST(FastBlockDecoder, EncodedPicturesWithTheStandardTables)
{
    Random random(1);
    for (int n = 0; n < 60; ++n) {
        Picture picture{{luminance_dc, luminance_dc}, {luminance_ac, luminance_ac}};
        picture.colour = n % 3 != 0;
        fill_quant(random, picture);
        Bytes data = encoded_blocks(random, luminance_dc, luminance_ac, uniform(random, 1, 400));
        int lead = uniform(random, 0, 999);
        for (const Mode& mode : modes)
            compare_decodes(picture, mode, data, lead, "picture " + std::to_string(n));
    }
}

TEST(FastBlockDecoder, DamagedPictures)
{
    Random random(2);
    for (int n = 0; n < 120; ++n) {
        Picture picture{{luminance_dc, chrominance_dc}, {luminance_ac, chrominance_ac}};
        picture.colour = n % 2 == 0;
        fill_quant(random, picture);
        Bytes data = encoded_blocks(random, luminance_dc, luminance_ac, uniform(random, 1, 300));
        damage(random, data);
        int lead = uniform(random, 0, 999);
        for (const Mode& mode : modes)
            compare_decodes(picture, mode, data, lead, "damaged " + std::to_string(n));
    }
}

TEST(FastBlockDecoder, RandomBytesWithRandomTables)
{
    Random random(3);
    for (int n = 0; n < 150; ++n) {
        Picture picture{{random_table(random, false), random_table(random, false)},
                        {random_table(random, true), random_table(random, true)}};
        picture.colour = n % 2 == 0;
        picture.forget_ac = n % 7 == 0;
        fill_quant(random, picture);
        Bytes data = random_bytes(random, uniform(random, 0, 3000));
        int lead = chance(random, 20) ? 1000 - static_cast<int>(data.size() % 1000)
                                      : uniform(random, 0, 999);
        lead %= 1000;
        for (const Mode& mode : modes)
            compare_decodes(picture, mode, data, lead, "random " + std::to_string(n));
    }
}

}  // namespace
