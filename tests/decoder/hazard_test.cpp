/*
 * Builds malformed or extreme JPEG streams in memory and checks that the decoder refuses them with
 * a given error kind or still produces a picture. The helpers chain JpegBuilder calls into whole
 * streams. The header cases sit in one table and run through one loop, while the later tests
 * assemble their streams inline. Decoding starts from a new state for every stream, so tables and
 * errors of one case cannot decide the next. Where pixels are compared, the blocks are flat, so
 * the expected value follows from the DC term alone.
 */
#include <gtest/gtest.h>

#include "decode_helpers.h"

namespace {

// The expected result is a null DIB together with exactly this kind; the name only labels a failed
// check.
struct Hazard {
    const char* name;
    Bytes stream;
    DecodeError kind;
};

// Finishes a header with one scan. Most colour frames here need more than the single zero block
// sent by default, so a decoder that missed the bad header would go on into data that runs out,
// and the kind would differ from the one expected.
Bytes with_scan(JpegBuilder jpeg, std::initializer_list<ScanEntry> scan, int blocks = 1)
{
    jpeg.sos(scan).raw(zero_blocks(blocks)).eoi();
    return jpeg.bytes();
}

// A component is written as id, horizontal factor, vertical factor and quantisation table, so {1,
// 2, 2, 0} is component 1 with 2x2 sampling and table 0. Only quantisation table 0 is defined
// here, with every entry 8.
JpegBuilder colour_header(std::initializer_list<FrameComponent> comps, uint16_t w = 16,
                          uint16_t h = 16)
{
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 8).standard_tables().sof0(w, h, comps);
    return jpeg;
}

// A 16 x 16 4:4:4 frame (2 x 2 blocks a component) whose scans each carry
// the components named, with flat blocks coded with the luminance tables.
Bytes with_scans(std::initializer_list<std::initializer_list<uint8_t>> scans)
{
    JpegBuilder jpeg = colour_header({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
    for (const auto& components : scans) {
        std::vector<ScanEntry> entries;
        for (uint8_t id : components)
            entries.push_back({id, 0, 0});
        // The data grows with the scan: one naming components 2 and 3 gets 4 * 2 = 8 blocks, so
        // scans of valid components do not run short before the later, faulty one is reached.
        jpeg.sos(entries).raw(zero_blocks(4 * static_cast<int>(components.size())));
    }
    jpeg.eoi();
    return jpeg.bytes();
}

// No frame or scan follows the DHT, so a table error can only come from the segment itself. The
// two zero bytes keep EOI from being the last thing in the file, where the marker search already
// sets the end-of-file flag.
Bytes dht_then_picture(const Bytes& dht_payload)
{
    JpegBuilder jpeg;
    jpeg.soi().segment(0xC4, dht_payload).eoi().raw({0, 0});
    return jpeg.bytes();
}

// A DHT payload of one table: the table byte, the counts and the symbols.
Bytes huffman_payload(uint8_t table_byte, const HuffmanCodes& codes)
{
    // The counts go in first and the table byte is then put in front of them. For luminance_dc
    // that makes 1 + 16 + 12 = 29 bytes.
    Bytes payload(std::begin(codes.counts), std::end(codes.counts));
    payload.insert(payload.begin(), table_byte);
    payload.insert(payload.end(), codes.symbols.begin(), codes.symbols.end());
    return payload;
}

// A DQT payload of one table of 8-bit entries, all `value`.
Bytes quant_payload(uint8_t table_byte, uint8_t value)
{
    // One table byte and 64 entries. With 16-bit entries a table would need 1 + 128 = 129 bytes,
    // which is why the same 65 bytes are too few once the table byte announces the wider form.
    Bytes payload(65, value);
    payload[0] = table_byte;
    return payload;
}

// The first operand is a copy, so the caller's payload stays as it was.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A table segment, then a gray 8 x 8 picture that relies on it.
Bytes table_then_picture(uint8_t code, const Bytes& payload)
{
    JpegBuilder jpeg;
    // Working tables come before the segment under test. If a bad segment were merely skipped, the
    // picture would decode with them, so a null DIB shows that the segment itself was refused.
    jpeg.soi().dqt(0, 8).standard_tables().segment(code, payload).sof0(8, 8, {{1, 1, 1, 0}});
    jpeg.sos({{1, 0, 0}}).raw(flat_blocks({10})).eoi();
    return jpeg.bytes();
}

// Counts are padded with zeros to 16, and the number of symbols is given apart from them so that
// the two can be set freely. With {1} and one symbol the table is well formed; the class and
// destination cases start from that and spoil only the first byte.
Bytes bad_counts_table(std::initializer_list<uint8_t> counts, size_t symbols)
{
    Bytes payload{0x00};
    Bytes c(counts);
    c.resize(16, 0);
    payload.insert(payload.end(), c.begin(), c.end());
    payload.insert(payload.end(), symbols, 0x01);
    return payload;
}

TEST(Hazards, HostileHeadersAreRefusedWithAMessage)
{
    const DecodeError video = DecodeError::BAD_VIDEO_FORMAT;
    // A scan entry is component, DC selector, AC selector. The overfull scan names component 1
    // twice: 4 + 4 + 1 = 9 blocks, against the 6 that an MCU of its frame holds.
    const DecodeError scan = DecodeError::BAD_SCAN_COMPONENT;
    // The counts {1, 4} fail because one 1-bit code leaves room for two 2-bit codes, not four. The
    // 257 symbols do fit as codes, 2 of 15 bits and 255 of 16, but exceed the 256 values a byte
    // can have. A DHT remainder of 16 bytes is one short of a table byte and its counts.
    const DecodeError table = DecodeError::BAD_TABLE;
    // The block counts in the sampling names are the products of the two factors, reduced by a
    // common divisor: 2x2 with 2x1 twice gives 4, 2, 2 and so 2, 1, 1. Components of 2x2
    // throughout reduce to 1, 1, 1, the same as the 1x1 frames of with_scans that pass the frame
    // check, so the factors matter as written and not just their ratio.
    const Hazard cases[] = {
        {"five frame components",
         with_scan(
             colour_header({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 0}, {5, 1, 1, 0}}),
             {{1, 0, 0}}),
         video},
        {"four frame components",
         with_scan(colour_header({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 0}}),
                   {{1, 0, 0}}),
         video},
        {"two frame components",
         with_scan(colour_header({{1, 1, 1, 0}, {2, 1, 1, 0}}), {{1, 0, 0}}), video},
        {"sampling factor 0", with_scan(colour_header({{1, 0, 1, 0}}), {{1, 0, 0}}), video},
        {"vertical factor 0",
         with_scan(colour_header({{1, 2, 2, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}}), {{1, 0, 0}}), video},
        {"blocks 4, 2, 1",
         with_scan(colour_header({{1, 2, 2, 0}, {2, 2, 1, 0}, {3, 1, 1, 0}}), {{1, 0, 0}}), video},
        {"luma 1x2 (4:4:0)",
         with_scan(colour_header({{1, 1, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}), {{1, 0, 0}}), video},
        {"luma 4x1", with_scan(colour_header({{1, 4, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}), {{1, 0, 0}}),
         video},
        {"luma 1x4", with_scan(colour_header({{1, 1, 4, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}), {{1, 0, 0}}),
         video},
        {"chroma 2x1 beside luma 2x2 (blocks 2, 1, 1)",
         with_scan(colour_header({{1, 2, 2, 0}, {2, 2, 1, 0}, {3, 2, 1, 0}}), {{1, 0, 0}}), video},
        {"every component 2x2 (blocks 1, 1, 1)",
         with_scan(colour_header({{1, 2, 2, 0}, {2, 2, 2, 0}, {3, 2, 2, 0}}), {{1, 0, 0}}), video},
        {"quantisation selector 4", with_scan(colour_header({{1, 1, 1, 4}}), {{1, 0, 0}}), video},
        {"zero height", with_scan(colour_header({{1, 1, 1, 0}}, 8, 0), {{1, 0, 0}}), video},
        {"zero width", with_scan(colour_header({{1, 1, 1, 0}}, 0, 8), {{1, 0, 0}}), video},
        {"scan component not in frame", with_scan(gray_header(8, 8), {{7, 0, 0}}), scan},
        {"no scan components", with_scan(gray_header(8, 8), {}), scan},
        {"five scan components",
         with_scan(gray_header(8, 8), {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}),
         scan},
        {"DC selector 4", with_scan(gray_header(8, 8), {{1, 4, 0}}), scan},
        {"AC selector 15", with_scan(gray_header(8, 8), {{1, 0, 15}}), scan},
        {"table never defined", with_scan(gray_header(8, 8), {{1, 2, 0}}), scan},
        {"more blocks than the MCU holds",
         with_scan(colour_header({{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}),
                   {{1, 0, 0}, {1, 0, 0}, {2, 1, 1}}),
         scan},
        {"component sent in two scans", with_scans({{1}, {2, 3}, {1}}), scan},
        {"component twice in a scan", with_scans({{2, 2}, {1}, {3}}), scan},
        {"later scan naming a component not in the frame", with_scans({{1}, {4}}), scan},
        {"frame component that no scan carried", with_scans({{1}, {3}}), scan},
        {"frame without a scan", gray_header(8, 8).eoi().bytes(), DecodeError::UNEXPECTED_EOF},
        {"large colour frame without a scan",
         colour_header({{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}, 4096, 4096).eoi().bytes(),
         DecodeError::UNEXPECTED_EOF},
        {"DQT id 4", JpegBuilder().soi().dqt(4, 1).eoi().bytes(), table},
        {"DHT class 2", dht_then_picture([] {
             Bytes p = bad_counts_table({1}, 1);
             // The high half of the byte is the class and the low half the destination: 0x20 is
             // class 2, destination 0.
             p[0] = 0x20;
             return p;
         }()),
         table},
        {"DHT destination 4", dht_then_picture([] {
             Bytes p = bad_counts_table({1}, 1);
             // Class 1 is valid here, so destination 4 is the only fault.
             p[0] = 0x14;
             return p;
         }()),
         table},
        {"DHT counts no prefix code", dht_then_picture(bad_counts_table({1, 4}, 5)), table},
        {"DHT with 257 symbols",
         dht_then_picture(
             bad_counts_table({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 255}, 257)),
         table},
        {"DQT of length 3 before 64 values", [] {
             JpegBuilder jpeg;
             // Written raw to give a length that does not match the data. Length 3 covers its own
             // two bytes and the table byte, so the 64 values lie outside the segment; a reader
             // that ignored the length would find a complete table.
             jpeg.soi().raw({0xFF, 0xDB, 0x00, 0x03, 0x00}).raw(Bytes(64, 8)).eoi();
             return jpeg.bytes();
         }(),
         table},
        {"DQT of 16-bit entries in a segment sized for 8-bit ones",
         table_then_picture(0xDB, quant_payload(0x20, 8)), table},
        {"DQT remainder shorter than a table",
         table_then_picture(0xDB, concat(quant_payload(0x00, 8), {0x01, 0x02})), table},
        {"DHT symbols past the segment's end", table_then_picture(0xC4, [] {
             Bytes p = huffman_payload(0x00, luminance_dc);
             // The counts still promise 12 symbols but 9 remain, so reading on would take the
             // bytes of the next segment as symbols.
             p.resize(p.size() - 3);
             return p;
         }()),
         table},
        {"DHT remainder shorter than a table",
         table_then_picture(0xC4, concat(huffman_payload(0x00, luminance_dc), Bytes(16, 0))),
         table},
    };
    for (const Hazard& c : cases) {
        auto state = fresh_state();
        DecodedFile r = decode_bytes(*state, c.stream);
        EXPECT_EQ(r.dib, nullptr) << c.name;
        // The kind is compared as well, since a stream refused for some other reason would also
        // give a null DIB.
        EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.error;
    }
    // Counted once after all cases: a block that a refused decode had allocated and not released
    // would still be alive here.
    EXPECT_EQ(global_blocks_alive(), 0);
}

// A segment length counts its own two bytes, so 0 and 1 are impossible values that would go below
// zero when those two are subtracted.
TEST(Hazards, SegmentLengthsZeroAndOne)
{
    for (uint8_t length : {0, 1}) {
        for (uint8_t code : {0xFE, 0xE1}) {
            JpegBuilder jpeg;
            jpeg.soi().raw({0xFF, code, 0x00, length, 0xFF, 0xD9});
            auto state = fresh_state();
            DecodedFile r = decode_bytes(*state, jpeg.bytes());
            EXPECT_EQ(r.kind, DecodeError::UNEXPECTED_EOF) << int{code} << int{length};
        }
        // Table segments that short define nothing and are passed over.
        JpegBuilder tables;
        // The good tables come first and the picture uses them, so a decoded DIB also shows that
        // the short segments left them usable.
        tables.soi().dqt(0, 8).standard_tables().raw({0xFF, 0xDB, 0x00, length});
        tables.raw({0xFF, 0xC4, 0x00, length}).sof0(8, 8, {{1, 1, 1, 0}});
        tables.sos({{1, 0, 0}}).raw(zero_blocks(1)).eoi();
        auto state = fresh_state();
        DecodedFile r = decode_bytes(*state, tables.bytes());
        EXPECT_NE(r.dib, nullptr) << r.error;
    }
}

TEST(Hazards, TableSegmentsLongerThan32767BytesAreRead)
{
    // 505 DQT tables (32 KB), the last one for table 0 with every entry 8
    // after tables of 1s; 3602 DHT tables (65 KB), the last two the Annex K
    // luminance tables after DC tables of one code.
    Bytes quant;
    for (int i = 0; i < 504; ++i)
        quant = concat(quant, quant_payload(static_cast<uint8_t>(i % 4), 1));
    // Stopping before this last table would leave table 0 full of 1s. DC 10 would then add only
    // about 1 to the level, and the pixel would be near 64 instead of 69.
    quant = concat(quant, quant_payload(0x00, 8));
    Bytes huffman;
    // A table of 1 + 16 + 1 = 18 bytes, so 3600 of them and the two real ones make 64800 + 29 +
    // 179 = 65008 bytes, which still fits a 16-bit length.
    const HuffmanCodes one_code{{1}, {0x00}};
    for (int i = 0; i < 3600; ++i)
        huffman = concat(huffman, huffman_payload(static_cast<uint8_t>(i % 4), one_code));
    huffman = concat(huffman, huffman_payload(0x00, luminance_dc));
    huffman = concat(huffman, huffman_payload(0x10, luminance_ac));
    // Guards the premise: 505 * 65 = 32825 bytes, just past what a signed 16-bit length can hold.
    ASSERT_GT(quant.size(), 32767u);
    ASSERT_GT(huffman.size(), 65000u);

    JpegBuilder jpeg;
    jpeg.soi().segment(0xDB, quant).segment(0xC4, huffman).sof0(8, 8, {{1, 1, 1, 0}});
    jpeg.sos({{1, 0, 0}}).raw(flat_blocks({10})).eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    EXPECT_EQ(dib_pixel(r.dib, 0, 0), 69);  // DC 10 with q 8: (10 + 128) >> 1
}

TEST(Hazards, DamagedEntropyDataDecodesWithoutHarm)
{
    // Sixteen 1-bits match no DC code; a run beyond position 63; a DC
    // size of 11 far outside the picture's range.
    BitWriter bits;
    bits.put(0xFFFF, 16);
    bits.huffman(luminance_ac, 0x00);
    bits.huffman(luminance_dc, 0);
    // Three runs of 16 zeros move from position 1 to 49, and the run of 15 in 0xF1 then lands on
    // 64, one past the last coefficient.
    for (int i = 0; i < 3; ++i)
        bits.huffman(luminance_ac, 0xF0);
    bits.huffman(luminance_ac, 0xF1);
    bits.put(1, 1);
    // The frame has quantiser 255, so 2047 * 255 = 521985 lies far beyond 16 bits.
    bits.block(luminance_dc, luminance_ac, 2047, {{1, -1023}, {63, 1023}});
    bits.block(luminance_dc, luminance_ac, -2047);
    JpegBuilder jpeg = gray_header(32, 8, 255);
    jpeg.sos({{1, 0, 0}}).raw(bits.finish()).eoi();
    for (SizeMode size : {SIZE_FULL, SIZE_HALF}) {
        auto state = fresh_state();
        DecodedFile r = decode_bytes(*state, jpeg.bytes(), 0, size);
        // Only the presence of a picture is checked, as damaged data has no right pixel values.
        EXPECT_NE(r.dib, nullptr) << r.error;
    }
}

TEST(Hazards, MoreThan65535McusAllDecode)
{
    // 4096 x 1032: 512 x 129 = 66048 blocks, all flat at DC 10.
    JpegBuilder jpeg = gray_header(4096, 1032);
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 10);
    // The DC value is coded as a difference, so 0 repeats the 10 of the first block.
    for (int i = 1; i < 512 * 129; ++i)
        bits.block(luminance_dc, luminance_ac, 0);
    jpeg.sos({{1, 0, 0}}).raw(bits.finish()).eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes(), 0, SIZE_FULL);
    ASSERT_NE(r.dib, nullptr) << r.error;
    // A 16-bit count would wrap to 66048 - 65536 = 512, a single row of blocks.
    EXPECT_EQ(state->mcu_count, 66048u);
    EXPECT_EQ(dib_pixel(r.dib, 4095, 1031), 69);
    EXPECT_EQ(dib_pixel(r.dib, 0, 0), 69);
}

TEST(Hazards, GridWiderThan32767PixelsDecodes)
{
    // 40001 is 5000 * 8 + 1, so the last of the 5001 blocks shows one column only.
    constexpr uint16_t width = 40001;
    JpegBuilder jpeg = gray_header(width, 8);
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 10);
    // The difference of -20 takes the last block from 10 to -10, which sets column 40000 apart
    // from its neighbour.
    for (int i = 1; i < 5001; ++i)
        bits.block(luminance_dc, luminance_ac, i == 5000 ? -20 : 0);
    jpeg.sos({{1, 0, 0}}).raw(bits.finish()).eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes(), 0, SIZE_FULL);
    ASSERT_NE(r.dib, nullptr) << r.error;
    EXPECT_EQ(dib_pixel(r.dib, 39999, 7), 69);
    EXPECT_EQ(dib_pixel(r.dib, 40000, 7), 59);  // DC -10: (-10 + 128) >> 1
}

}  // namespace
