// Samplings that no layout draws as they are: their luma is the luma of the
// same picture at 4:4:4, their chroma is repeated over the layout that draws
// them, and every component at 2x2 is 4:4:4.
#include <gtest/gtest.h>

#include "kinds_helpers.h"
#include "support/temp_file.h"

namespace {

struct OddSampling {
    const char* name;
    std::vector<Sampling> sampling;
    ImageType drawn;
};

const OddSampling ODD_SAMPLINGS[] = {
    {"4:4:0 (1x2)", {{1, 2}, {1, 1}, {1, 1}}, IMAGE_444},
    {"4x1", {{4, 1}, {1, 1}, {1, 1}}, IMAGE_422},
    {"4x2", {{4, 2}, {1, 1}, {1, 1}}, IMAGE_420},
    {"3x1", {{3, 1}, {1, 1}, {1, 1}}, IMAGE_444},
    {"2x4", {{2, 4}, {1, 1}, {1, 1}}, IMAGE_420},
    {"4x4", {{4, 4}, {1, 1}, {1, 1}}, IMAGE_420},
    {"1x4", {{1, 4}, {1, 1}, {1, 1}}, IMAGE_444},
    {"2x2, 2x1, 2x1 (1x2 in lowest terms)", {{2, 2}, {2, 1}, {2, 1}}, IMAGE_444},
};

// The sampling of each layout as the decoder draws it.
std::vector<Sampling> layout_sampling(ImageType type)
{
    Sampling luma = type == IMAGE_420   ? Sampling{2, 2}
                    : type == IMAGE_422 ? Sampling{2, 1}
                                        : Sampling{1, 1};
    return {luma, {1, 1}, {1, 1}};
}

const std::vector<Sampling> SAMPLED_444 = {{1, 1}, {1, 1}, {1, 1}};

// The pattern of the 227 x 149 fixtures: 29 x 19 blocks, partial MCUs of
// every layout on both edges.
Picture pattern()
{
    return libjpeg_decode(std::string(ORVANE_FIXTURE_DIR) + "/444_227x149.jpg", false, false);
}

// The same picture with red, green and blue equal: its chroma is exactly
// constant, so only its luma shows.
Picture without_chroma(Picture picture)
{
    for (Rgb& p : picture.pixels) {
        uint8_t y = static_cast<uint8_t>((p.red * 77 + p.green * 150 + p.blue * 29) >> 8);
        p = {y, y, y};
    }
    return picture;
}

TEST(Sampling, GrayOnlyOfEachOddSamplingIsTheLumaOfTheSamePictureAt444)
{
    Picture picture = pattern();
    Bytes at_444 = encode_ycbcr(picture, SAMPLED_444);
    for (const OddSampling& odd : ODD_SAMPLINGS) {
        Bytes jpeg = encode_ycbcr(picture, odd.sampling);
        for (SizeMode size : {SIZE_FULL, SIZE_HALF}) {
            Decoded expected = decode(at_444, Route::FAITHFUL, true, size);
            Decoded shown = decode(jpeg, Route::ALL_KINDS, true, size);
            ASSERT_FALSE(shown.dib.empty()) << odd.name << ": " << shown.result.message;
            EXPECT_TRUE(shown.dib == expected.dib) << odd.name << ", size " << int{size};
            EXPECT_EQ(shown.result.image_type, odd.drawn) << odd.name;
        }
    }
}

TEST(Sampling, ConstantChromaOfEachOddSamplingDrawsAsTheLayoutThatDrawsIt)
{
    Picture picture = without_chroma(pattern());
    for (const OddSampling& odd : ODD_SAMPLINGS) {
        Bytes jpeg = encode_ycbcr(picture, odd.sampling);
        Bytes nearest = encode_ycbcr(picture, layout_sampling(odd.drawn));
        for (SizeMode size : {SIZE_FULL, SIZE_HALF}) {
            Decoded expected = decode(nearest, Route::FAITHFUL, false, size);
            Decoded shown = decode(jpeg, Route::ALL_KINDS, false, size);
            ASSERT_FALSE(shown.dib.empty()) << odd.name << ": " << shown.result.message;
            EXPECT_TRUE(shown.dib == expected.dib) << odd.name << ", size " << int{size};
        }
    }
}

// Flat tiles of colour, 96 x 32 pixels: every chroma block of every sampling
// here (up to 4 x 4 luma blocks, 3 across) is flat, so each holds the
// colour exactly and a chroma sample drawn in the wrong place shows.
Picture tiles()
{
    const Rgb colours[] = {{200, 40, 40},  {40, 180, 60},  {50, 60, 210},  {230, 210, 30},
                           {160, 40, 190}, {30, 190, 200}, {120, 120, 120}};
    Picture picture{227, 149, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(colours[(x / 96 + 3 * (y / 32)) % 7]);
    return picture;
}

TEST(Sampling, EachChromaSampleIsDrawnWhereItStands)
{
    Picture picture = tiles();
    for (const OddSampling& odd : ODD_SAMPLINGS) {
        Bytes jpeg = encode_ycbcr(picture, odd.sampling);
        Bytes nearest = encode_ycbcr(picture, layout_sampling(odd.drawn));
        for (const Mode& mode : FIVE_MODES) {
            Decoded expected = decode(nearest, Route::FAITHFUL, mode.gray_only, mode.size_mode);
            Decoded shown = decode(jpeg, Route::ALL_KINDS, mode.gray_only, mode.size_mode);
            ASSERT_FALSE(shown.dib.empty()) << odd.name << ": " << shown.result.message;
            EXPECT_TRUE(shown.dib == expected.dib) << odd.name << ", " << mode.name;
        }
    }
}

TEST(Sampling, EveryComponentAt2x2IsDrawnAs444)
{
    Picture picture = pattern();
    Bytes at_444 = encode_ycbcr(picture, SAMPLED_444);
    Bytes at_2x2 = encode_ycbcr(picture, {{2, 2}, {2, 2}, {2, 2}});
    for (const Mode& mode : FIVE_MODES) {
        Decoded expected = decode(at_444, Route::FAITHFUL, mode.gray_only, mode.size_mode);
        Decoded shown = decode(at_2x2, Route::ALL_KINDS, mode.gray_only, mode.size_mode);
        ASSERT_FALSE(shown.dib.empty()) << mode.name << ": " << shown.result.message;
        EXPECT_TRUE(shown.dib == expected.dib) << mode.name;
        EXPECT_EQ(shown.result.image_type, IMAGE_444);
    }
}

}  // namespace

namespace {

// Colour within the chroma blocks, at full size, where libjpeg repeats each
// chroma sample as the drawing does: each part of a chroma block lands on
// the pixels it stands for. At 4x4 the steps of its 32 x 32 chroma blocks
// leave single areas beyond what the dither averages out; its parts across
// and down are those of 4x2 and 2x4, and its blocks the tiles' test's.
TEST(Sampling, EachOddSamplingMatchesLibjpegsDecodeWithRepeatedChroma)
{
    Picture picture = pattern();
    for (const OddSampling& odd : ODD_SAMPLINGS) {
        if (odd.sampling[0].h == 4 && odd.sampling[0].v == 4)
            continue;
        TempFile jpeg(encode_ycbcr(picture, odd.sampling));
        Decoded shown = decode(file_bytes(jpeg.path()), Route::ALL_KINDS, false, SIZE_FULL);
        ASSERT_FALSE(shown.bmp.empty()) << odd.name << ": " << shown.result.message;
        EXPECT_EQ(libjpeg_mismatch(read_palette_bmp(shown.bmp),
                                   libjpeg_decode(jpeg.path(), false, false)),
                  "")
            << odd.name;
    }
}

}  // namespace
