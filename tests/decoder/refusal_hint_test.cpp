// The hint line beside a refused decode: a sentence for each kind of file
// the decoder does not take, and none for damaged or good files.
#include <gtest/gtest.h>

#include "decode_helpers.h"

namespace {

// A frame segment of code `code`: 8-bit samples, 16 x 16 pixels, then the
// components.
Bytes frame_file(uint8_t code, std::initializer_list<FrameComponent> components)
{
    Bytes payload = {8, 0, 16, 0, 16, static_cast<uint8_t>(components.size())};
    for (const FrameComponent& c : components)
        payload.insert(payload.end(), {c.id, static_cast<uint8_t>(c.h << 4 | c.v), c.quant_table});
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 8).standard_tables().segment(code, payload).eoi();
    return jpeg.bytes();
}

// A baseline frame header that the file ends in.
Bytes cut_frame()
{
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 8).standard_tables().sof0(8, 8, {{1, 1, 1, 0}});
    return jpeg.bytes();
}

const FrameComponent Y11 = {1, 1, 1, 0};
const FrameComponent CB = {2, 1, 1, 0};
const FrameComponent CR = {3, 1, 1, 0};

struct HintCase {
    const char* name;
    Bytes file;
    const char* hint;  // nullptr: no hint
};

std::string hint_of(const Bytes& file)
{
    auto state = fresh_state();
    DecodedFile result = decode_bytes(*state, file);
    EXPECT_EQ(result.dib, nullptr);
    return result.hint;
}

TEST(RefusalHint, SaysWhatKindOfFileWasRefused)
{
    const HintCase cases[] = {
        {"extended", frame_file(0xC1, {Y11}),
         "this is an extended sequential JPEG; only baseline JPEG files are shown"},
        {"progressive", frame_file(0xC2, {Y11, CB, CR}),
         "this is a progressive JPEG; only baseline JPEG files are shown"},
        {"lossless", frame_file(0xC3, {Y11}),
         "this is a lossless JPEG; only baseline JPEG files are shown"},
        {"hierarchical", frame_file(0xC5, {Y11}),
         "this is a hierarchical JPEG; only baseline JPEG files are shown"},
        {"arithmetic", frame_file(0xC9, {Y11}),
         "this is an arithmetic-coded JPEG; only baseline JPEG files are shown"},
        {"arithmetic progressive", frame_file(0xCA, {Y11}),
         "this is an arithmetic-coded progressive JPEG; only baseline JPEG files are shown"},
        {"hierarchical arithmetic lossless", frame_file(0xCF, {Y11}),
         "this is a hierarchical arithmetic-coded lossless JPEG; only baseline JPEG files are "
         "shown"},
        {"four components", frame_file(0xC0, {Y11, CB, CR, {4, 1, 1, 0}}),
         "this JPEG has four components (CMYK or YCCK); only gray and three-component colour "
         "JPEG files are shown"},
        {"two components", frame_file(0xC0, {Y11, CB}),
         "this JPEG has two components; only gray and three-component colour JPEG files are "
         "shown"},
        {"4:4:0", frame_file(0xC0, {{1, 1, 2, 0}, CB, CR}),
         "this JPEG is sampled 1x2, 1x1, 1x1; only luma 1x1, 2x1 or 2x2 with chroma 1x1 is "
         "shown"},
        {"chroma 2x1", frame_file(0xC0, {{1, 2, 2, 0}, {2, 2, 1, 0}, CR}),
         "this JPEG is sampled 2x2, 2x1, 1x1; only luma 1x1, 2x1 or 2x2 with chroma 1x1 is "
         "shown"},
        // Damaged, not of another kind.
        {"zero sampling", frame_file(0xC0, {{1, 0, 1, 0}, CB, CR}), nullptr},
        {"table selector 7", frame_file(0xC0, {{1, 1, 1, 7}, CB, CR}), nullptr},
        {"no components", frame_file(0xC0, {}), nullptr},
        {"not a JPEG", Bytes{'B', 'M', 0, 0}, nullptr},
        {"frame cut short", cut_frame(), nullptr},
        {"misplaced marker before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xD3, 0xFF, 0xD9}, nullptr},
    };
    for (const HintCase& c : cases)
        EXPECT_EQ(hint_of(c.file), c.hint != nullptr ? c.hint : "") << c.name;
}

TEST(RefusalHint, NoneAfterALaterGoodFrameInTheSameState)
{
    auto state = fresh_state();
    DecodedFile progressive = decode_bytes(*state, frame_file(0xC2, {Y11}));
    ASSERT_NE(progressive.hint, "");
    DecodedFile truncated = decode_bytes(*state, cut_frame());
    EXPECT_EQ(truncated.hint, "");
}

}  // namespace
