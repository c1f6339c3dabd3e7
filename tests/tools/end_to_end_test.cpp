// Decodes the committed fixtures as the converter does and checks each
// result twice: against a recorded digest of the whole BMP file, so that any
// change of a single byte shows, and against libjpeg's decode of the same
// file, so that a recorded digest cannot freeze a wrong picture.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "decoder/decoder.h"
#include "picture_check.h"
#include "tools/picture_file.h"

namespace {

std::string fixture(const char* name)
{
    return std::string(ORVANE_FIXTURE_DIR) + "/" + name + ".jpg";
}

// One state for every decode, as the viewer keeps it from file to file.
DecoderState* decoder_state()
{
    static OwnedDecoderState state = make_decoder_state();
    return state.get();
}

// The BMP file the converter writes for `path`, or an empty vector after a
// test failure; `half`, if given, tells whether it was drawn at half size.
std::vector<uint8_t> convert(const std::string& path, bool gray_only, SizeMode size_mode,
                             bool* half = nullptr)
{
    DecodeRequest request;
    request.path = path.c_str();
    request.name = request.path;
    request.gray_only = gray_only;
    request.size_mode = size_mode;
    // The code paths the converter takes from the environment: the table runs
    // once on the fast paths and once with ORVANE_REFERENCE=1.
    request.paths =
        chosen_code_paths(std::getenv("ORVANE_REFERENCE"), std::getenv("ORVANE_THREADS"), 0);
    DecodeResult decoded = load_jpeg(decoder_state(), request);
    GlobalHandle dib = decoded.dib;
    if (dib == nullptr) {
        ADD_FAILURE() << path << ": " << decoded.message;
        return {};
    }
    if (half != nullptr)
        *half = decoded.drawn_size == SIZE_HALF;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
    int fd = fileno(file.get());
    EXPECT_EQ(write_bmp(fd, dib), 0);
    global_free(dib);
    std::vector<uint8_t> bytes(static_cast<size_t>(lseek(fd, 0, SEEK_CUR)));
    EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

struct Case {
    const char* fixture;
    bool gray_only;
    SizeMode size_mode;
    int width;  // of the output
    int height;
    uint64_t digest;
};

const Case CASES[] = {
    {"gray_1x1", 0, SIZE_FULL, 1, 1, 0x7f86096b4ba76734},
    {"gray_1x1", 0, SIZE_HALF, 1, 1, 0x7f86096b4ba76734},
    {"gray_17x33", 0, SIZE_FULL, 17, 33, 0x2cd064f986a58cf7},
    {"gray_17x33", 0, SIZE_HALF, 9, 17, 0xd412cc3dadc1b834},
    {"gray_33x17", 0, SIZE_FULL, 33, 17, 0x00e6b956fc9e2e12},
    {"gray_33x17", 0, SIZE_HALF, 17, 9, 0x741b89f2d400abc1},
    {"gray_100x75", 0, SIZE_FULL, 100, 75, 0x3e59aba5cecd2038},
    {"gray_100x75", 0, SIZE_HALF, 50, 38, 0x2cbd823bac4497f0},
    {"gray_100x75_restart5", 0, SIZE_FULL, 100, 75, 0x3e59aba5cecd2038},
    {"gray_24x901", 0, SIZE_AUTO, 12, 451, 0xeb7887e45578deaf},
    {"420_1x1", 0, SIZE_FULL, 1, 1, 0x66ad80e0123b9b9e},
    {"420_1x1", 0, SIZE_HALF, 1, 1, 0x66ad80e0123b9b9e},
    {"420_17x33", 0, SIZE_FULL, 17, 33, 0x339c859d258eebdc},
    {"420_17x33", 0, SIZE_HALF, 9, 17, 0x2a755f3120c097cc},
    {"420_33x17", 0, SIZE_FULL, 33, 17, 0x8040368067d5f9bd},
    {"420_33x17", 0, SIZE_HALF, 17, 9, 0x08125d57f1a6568c},
    {"420_100x75", 0, SIZE_FULL, 100, 75, 0x790e90fed3dff497},
    {"420_100x75", 0, SIZE_HALF, 50, 38, 0xd76f74ec8ff9eb30},
    {"420_100x75_restart1row", 0, SIZE_FULL, 100, 75, 0x790e90fed3dff497},
    {"420_100x75_restart1row", 0, SIZE_HALF, 50, 38, 0xd76f74ec8ff9eb30},
    {"420_1101x41", 0, SIZE_AUTO, 551, 21, 0x838192feb0dbd375},
    {"422_1x1", 0, SIZE_FULL, 1, 1, 0x66ad80e0123b9b9e},
    {"422_1x1", 0, SIZE_HALF, 1, 1, 0x66ad80e0123b9b9e},
    {"422_17x33", 0, SIZE_FULL, 17, 33, 0x45b51718242ae9ab},
    {"422_17x33", 0, SIZE_HALF, 9, 17, 0x2a02150ae82a8a93},
    {"422_33x17", 0, SIZE_FULL, 33, 17, 0x6be59b154753f6d9},
    {"422_33x17", 0, SIZE_HALF, 17, 9, 0x0536d66d524e6c31},
    {"422_100x75", 0, SIZE_FULL, 100, 75, 0xd8dd0a0c03de806b},
    {"422_100x75", 0, SIZE_HALF, 50, 38, 0x4e30f9751d39d980},
    {"422_100x75_restart3", 0, SIZE_FULL, 100, 75, 0xd8dd0a0c03de806b},
    {"444_1x1", 0, SIZE_FULL, 1, 1, 0x66ad80e0123b9b9e},
    {"444_1x1", 0, SIZE_HALF, 1, 1, 0x66ad80e0123b9b9e},
    {"444_17x33", 0, SIZE_FULL, 17, 33, 0xc33a2e80ada13a2a},
    {"444_17x33", 0, SIZE_HALF, 9, 17, 0xd0bc1403c98a6693},
    {"444_33x17", 0, SIZE_FULL, 33, 17, 0x7974c51ed3c8c8e3},
    {"444_33x17", 0, SIZE_HALF, 17, 9, 0x44575eca42667a0d},
    {"444_33x17_restart1", 0, SIZE_FULL, 33, 17, 0x7974c51ed3c8c8e3},
    {"444_33x17_restart1", 0, SIZE_HALF, 17, 9, 0x44575eca42667a0d},
    {"444_100x75", 0, SIZE_FULL, 100, 75, 0xad27b38f41a7c71c},
    {"444_100x75", 0, SIZE_HALF, 50, 38, 0x57091a5f071d4138},
    {"420_100x75", 1, SIZE_FULL, 100, 75, 0x3e59aba5cecd2038},
    {"422_33x17", 1, SIZE_HALF, 17, 9, 0x741b89f2d400abc1},
};

std::string describe(const Case& c)
{
    const char* size = c.size_mode == SIZE_FULL   ? "full"
                       : c.size_mode == SIZE_HALF ? "half"
                                                  : "auto";
    return std::string(c.fixture) + (c.gray_only ? " gray " : " ") + size;
}

TEST(EndToEnd, MatchesLibjpegAndTheRecordedDigest)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(describe(c));
        bool half = false;
        std::vector<uint8_t> bmp = convert(fixture(c.fixture), c.gray_only, c.size_mode, &half);
        Picture ours = read_palette_bmp(bmp);
        ASSERT_EQ(ours.width, c.width);
        ASSERT_EQ(ours.height, c.height);

        Picture reference = libjpeg_decode(fixture(c.fixture), half, c.gray_only != 0);
        EXPECT_EQ(libjpeg_mismatch(ours, reference), "");

        char digest[24];
        std::snprintf(digest, sizeof digest, "0x%016" PRIx64, fnv1a_64(bmp));
        EXPECT_EQ(fnv1a_64(bmp), c.digest) << "digest " << digest;
    }
}

TEST(EndToEnd, GrayOnlyGivesTheBytesOfTheLumaAlone)
{
    // Each gray fixture holds exactly the luma of the colour ones of its size.
    const char* sizes[] = {"1x1", "17x33", "33x17", "100x75"};
    const char* layouts[] = {"420", "422", "444"};
    for (const char* size : sizes) {
        for (SizeMode size_mode : {SIZE_FULL, SIZE_HALF}) {
            std::string gray = "gray_" + std::string(size);
            std::vector<uint8_t> expected = convert(fixture(gray.c_str()), 0, size_mode);
            for (const char* layout : layouts) {
                std::string colour = std::string(layout) + "_" + size;
                SCOPED_TRACE(colour + (size_mode == SIZE_FULL ? " full" : " half"));
                EXPECT_TRUE(convert(fixture(colour.c_str()), 1, size_mode) == expected);
            }
        }
    }
}

TEST(EndToEnd, AutoSizeKeepsSmallPicturesWhole)
{
    for (const char* name : {"gray_100x75", "420_33x17", "444_17x33"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> full = convert(fixture(name), 0, SIZE_FULL);
        EXPECT_TRUE(convert(fixture(name), 0, SIZE_AUTO) == full);
    }
}

TEST(EndToEnd, TheLibjpegCheckCatchesMisplacedBlocksAndSwappedChroma)
{
    Picture good = read_palette_bmp(convert(fixture("420_100x75"), 0, SIZE_FULL));
    Picture reference = libjpeg_decode(fixture("420_100x75"), false, false);
    ASSERT_EQ(libjpeg_mismatch(good, reference), "");

    Picture swapped = good;
    for (Rgb& pixel : swapped.pixels)
        std::swap(pixel.red, pixel.blue);
    EXPECT_NE(libjpeg_mismatch(swapped, reference), "");

    // The 16 x 16 MCU at the top left traded with one in the middle.
    Picture misplaced = good;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::swap(misplaced.pixels[y * 100 + x], misplaced.pixels[(y + 32) * 100 + x + 48]);
    EXPECT_NE(libjpeg_mismatch(misplaced, reference), "");
}

}  // namespace
