// What the mode still refuses, each with its message, and what it says
// when it is off.
#include <gtest/gtest.h>

#include "kinds_helpers.h"
#include "support/jpeg_builder.h"

namespace {

Bytes with_precision_12(Bytes jpeg)
{
    // A baseline frame allows 8 bits only, so the frame becomes an extended one (SOF1) before its
    // precision is changed.
    jpeg = relabel_frame(jpeg, 0xC1);
    for (size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC1) {
            // The precision follows the two marker bytes and the two length bytes. The scan data
            // stay 8-bit; the header alone makes this a 12-bit file.
            jpeg[i + 4] = 12;
            break;
        }
    }
    return jpeg;
}

Bytes cut(Bytes jpeg, size_t keep)
{
    // Keep must not exceed the size, as resize would then append zeros instead of cutting.
    jpeg.resize(keep);
    return jpeg;
}

// Bytes in the middle of the arithmetic-coded scan changed, so that its
// decoding ends far from where the data does. Arithmetic coding has no
// redundancy to find most damage by; this is damage that libjpeg finds.
Bytes damaged(Bytes jpeg)
{
    size_t scan = 0;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        ++scan;
    // Halfway between the first SOS marker and the end of the file, so the headers stay intact.
    size_t middle = scan + (jpeg.size() - scan) / 2;
    // Changes every seventh byte of a stretch of 200, 29 bytes at most, and stops short of the
    // last two bytes, where the EOI marker stands.
    for (size_t i = middle; i < middle + 200 && i + 2 < jpeg.size(); i += 7)
        jpeg[i] ^= 0x5A;
    return jpeg;
}

// A 16-bit step of 40000 in place of the first 32767 of the table.
Bytes with_step_40000(Bytes jpeg)
{
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        // DQT steps of 16 bits are stored high byte first: 32767 is 7F FF and 40000 is 9C 40. The
        // change is made in the bytes because libjpeg's encoder caps steps at 32767.
        if (jpeg[i] == 0x7F && jpeg[i + 1] == 0xFF) {
            jpeg[i] = 0x9C;
            jpeg[i + 1] = 0x40;
            break;
        }
    }
    return jpeg;
}

// A progressive frame header of 65500 x 65500 (libjpeg's largest) at 4:4:4
// and a first scan.
Bytes huge_progressive()
{
    // 65500 samples take 8188 blocks each way. At 64 coefficients of 2 bytes that is 8188 * 8188 *
    // 128 bytes per component, and for three components just over 24552 MiB, which the message
    // rounds up to 24553. The scan needs no real data, as the refusal follows from the frame's
    // size.
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 8).standard_tables();
    jpeg.sof0(65500, 65500, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
    jpeg.sos({{1, 0, 0}}).raw({0x00, 0x00}).eoi();
    return relabel_frame(jpeg.bytes(), 0xC2);
}

TEST(Refusal, KindsThatNoModeShowsAreNamed)
{
    Bytes baseline = fixture_bytes("420_227x149");
    Bytes progressive = jpegtran(baseline, {"-progressive"});
    // Each file is built to meet one refusal, and the whole message is compared, including the
    // file name that the decode helper gives and the final line break.
    const struct {
        const char* name;
        Bytes jpeg;
        DecodeError error;
        std::string message;
    } cases[] = {
        {"CMYK", encode_four_components(false), DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this is a CMYK JPEG, which is not shown in any mode\n"},
        {"YCCK", encode_four_components(true), DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this is a YCCK JPEG, which is not shown in any mode\n"},
        {"12-bit", with_precision_12(fixture_bytes("444_33x17")), DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this is a 12-bit JPEG, which is not shown in any mode; only 8-bit ones are\n"},
        {"lossless", relabel_frame(baseline, 0xC3), DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this is a lossless JPEG, which is not shown in any mode\n"},
        {"chroma 2x1",
         encode_ycbcr(
             libjpeg_decode(std::string(ORVANE_FIXTURE_DIR) + "/444_33x17.jpg", false, false),
             {{2, 2}, {2, 1}, {1, 1}}),
         DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this JPEG is sampled 2x2, 2x1, 1x1, which is not shown in any mode; its "
         "chroma must be 1x1 against its luma\n"},
        {"step above 32767", with_step_40000(encode_gray_steps(32767)),
         DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this JPEG has a quantisation step of 40000, which is not shown in any mode; "
         "the 16-bit dequantisation takes steps up to 32767\n"},
        {"too large", huge_progressive(), DecodeError::UNSUPPORTED_KIND,
         "test.jpg: this JPEG's coefficients would take 24553 MiB, more than the 512 MiB "
         "allowed\n"},
        {"truncated progressive", cut(progressive, progressive.size() * 2 / 3),
         DecodeError::UNEXPECTED_EOF, "Unexpected EOF test.jpg...\n"},
    };
    for (const auto& c : cases) {
        // jpegtran returns no bytes when it fails; an empty input would otherwise be refused for
        // the wrong reason.
        ASSERT_FALSE(c.jpeg.empty()) << c.name;
        Decoded shown = decode(c.jpeg, Route::ALL_KINDS, false, SIZE_FULL);
        EXPECT_TRUE(shown.dib.empty()) << c.name;
        EXPECT_EQ(shown.result.error, c.error) << c.name;
        EXPECT_EQ(shown.result.message, c.message) << c.name;
    }
}

TEST(Refusal, DamagedArithmeticDataIsAFailureNotAPicture)
{
    // The fixture is transcoded without loss to arithmetic coding, so the damage lands in data
    // that only the libjpeg route decodes.
    Bytes arithmetic = jpegtran(fixture_bytes("420_227x149"), {"-arithmetic"});
    Decoded shown = decode(damaged(arithmetic), Route::ALL_KINDS, false, SIZE_FULL);
    EXPECT_TRUE(shown.dib.empty());
    EXPECT_EQ(shown.result.error, DecodeError::DAMAGED_DATA);
    // rfind from position 0 can match at the start alone, so this compares the beginning of the
    // message and leaves the rest of libjpeg's wording open.
    EXPECT_EQ(
        shown.result.message.rfind("test.jpg: damaged JPEG data (libjpeg: Corrupt JPEG data", 0),
        0u)
        << shown.result.message;
}

// Damage is judged by the decoder: a cut baseline file fails as it always
// has, with the mode on as well.
TEST(Refusal, DamagedBaselineFilesFailAsWithoutTheMode)
{
    // The expected error and message are taken from the faithful route on the same bytes, not
    // written out here, so the two routes are held to each other.
    Bytes baseline = fixture_bytes("420_227x149");
    Bytes truncated = cut(baseline, baseline.size() / 2);
    Decoded off = decode(truncated, Route::FAITHFUL, false, SIZE_FULL);
    Decoded on = decode(truncated, Route::ALL_KINDS, false, SIZE_FULL);
    EXPECT_TRUE(on.dib.empty());
    EXPECT_EQ(on.result.error, off.result.error);
    EXPECT_EQ(on.result.message, off.result.message);
}

// The message has to equal that of the faithful route, and the explanation goes into the separate
// hint. The hint names --all-kinds for the progressive and the arithmetic file, which the mode can
// show, and leaves it out for the lossless and the CMYK one, which it refuses too.
TEST(Refusal, WithTheModeOffTheHintNamesItWhereItWouldShowTheFile)
{
    Bytes baseline = fixture_bytes("420_227x149");
    const struct {
        const char* name;
        Bytes jpeg;
        std::string hint;
    } cases[] = {
        {"progressive", jpegtran(baseline, {"-progressive"}),
         "this is a progressive JPEG; only baseline JPEG files are shown (--all-kinds shows it)"},
        {"arithmetic", jpegtran(baseline, {"-arithmetic"}),
         "this is an arithmetic-coded JPEG; only baseline JPEG files are shown (--all-kinds "
         "shows it)"},
        {"lossless", relabel_frame(baseline, 0xC3),
         "this is a lossless JPEG; only baseline JPEG files are shown"},
        {"CMYK", encode_four_components(false),
         "this JPEG has four components (CMYK or YCCK); only gray and three-component colour "
         "JPEG files are shown"},
    };
    for (const auto& c : cases) {
        Decoded faithful = decode(c.jpeg, Route::FAITHFUL, false, SIZE_FULL);
        Decoded off = decode(c.jpeg, Route::MODE_OFF, false, SIZE_FULL);
        EXPECT_TRUE(off.dib.empty()) << c.name;
        EXPECT_EQ(off.result.message, faithful.result.message) << c.name;
        EXPECT_EQ(off.result.hint, c.hint) << c.name;
    }
}

}  // namespace
