// The vector output kernels against the reference routines: the same DIB
// bytes for every MCU, on every path the build and the processor offer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "image/colour_tables.h"
#include "mcu_source.h"
#include "output/cube_index_rule.h"
#include "output/output_kernels.h"
#include "test_picture.h"

namespace {

constexpr CodePath PATHS[] = {CodePath::reference, CodePath::sse2, CodePath::avx2,
                              CodePath::simd128};

// Paths that cannot run here are left out without a failure, so how much the tests below compare
// depends on the build and the processor.
std::vector<CodePath> available_paths()
{
    std::vector<CodePath> paths;
    for (CodePath path : PATHS) {
        if (code_path_available(path))
            paths.push_back(path);
    }
    return paths;
}

TEST(CubeIndexRule, EqualsTheStandardTableForEveryColour)
{
    uint16_t table[COLOUR_INDEX_TABLE_SIZE];
    fill_colour_index_table(table);
    // Differences are counted and checked once, because the loops try 256 * 256 * 256 = 16,777,216
    // colours.
    int differences = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                // The index of a colour is the sum of one entry from each part of the table, so
                // the three channels can be looked up independently.
                const int looked_up = table[COLOUR_INDEX_RED_PART + r] +
                                      table[COLOUR_INDEX_GREEN_PART + g] +
                                      table[COLOUR_INDEX_BLUE_PART + b];
                differences += looked_up != cube_index(r, g, b);
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// Kinds of MCU: each sample drawn from a range, with the samples that the
// routine does not read always hostile.
enum class Samples {
    nominal,      // -128..127
    lane_range,   // -256..255, the kernels' limits
    limits,       // only the values at and around the limits of both ranges
    one_outside,  // lane_range, but one sample that is read just or far outside
    hostile,      // anywhere in int16
};
constexpr Samples SAMPLE_KINDS[] = {Samples::nominal, Samples::lane_range, Samples::limits,
                                    Samples::one_outside, Samples::hostile};

// Luma blocks come first in the buffer and the two chroma blocks last, so gray output just reads
// fewer blocks: 420 reads 4 + 2 = 6, or 4 with gray output; 422 reads 2 + 2 = 4, or 2.
int read_blocks(const Layout& layout, bool gray_output)
{
    return layout.luma_cols * layout.luma_rows + (layout.colour() && !gray_output ? 2 : 0);
}

// Whether value `index` (0..63) of a block is read: all at full size, the
// 4 x 4 corner at half size.
bool read_by_routine(const Layout& layout, int index)
{
    // At half size index 27 (row 3, column 3) is read, but 4 (column 4) and 32 (row 4) are not.
    return index % BLOCK_SIDE < layout.block && index / BLOCK_SIDE < layout.block;
}

int16_t sample(Samples kind, std::mt19937& random)
{
    static constexpr int16_t LIMITS[] = {-32768, -257, -256, -255, -129, -128, -127, -1,   0,
                                         1,      126,  127,  128,  254,  255,  256,  32767};
    switch (kind) {
    case Samples::nominal:
        // The generator returns an unsigned number; the cast to int before the subtraction keeps
        // the result signed.
        return static_cast<int16_t>(static_cast<int>(random() % 256) - 128);
    case Samples::limits:
        return LIMITS[random() % std::size(LIMITS)];
    case Samples::hostile:
        return static_cast<int16_t>(random());
    case Samples::lane_range:
    // Starts out as lane_range; fill_random_mcu afterwards replaces one of the samples.
    case Samples::one_outside:
        break;
    }
    return static_cast<int16_t>(static_cast<int>(random() % 512) - 256);
}

// Fills a whole MCU buffer of six blocks: the blocks and values that the
// routine reads by `kind`, the rest hostile.
void fill_random_mcu(std::vector<int16_t>& mcu, const Layout& layout, bool gray_output,
                     Samples kind, std::mt19937& random)
{
    const int blocks = read_blocks(layout, gray_output);
    // Positions the routine reads, kept so that the one outside value is not wasted on a sample
    // that no kernel has to look at.
    std::vector<size_t> read;
    for (size_t i = 0; i < mcu.size(); ++i) {
        const bool is_read = static_cast<int>(i) < blocks * BLOCK_VALUES &&
                             read_by_routine(layout, static_cast<int>(i % BLOCK_VALUES));
        // With hostile values in the unread places, a kernel that uses one of them by mistake
        // gives other bytes than the reference.
        mcu[i] = sample(is_read ? kind : Samples::hostile, random);
        if (is_read)
            read.push_back(i);
    }
    if (kind == Samples::one_outside) {
        // -257 and 256 are the nearest values outside -256..255, so they catch a range check that
        // is off by one.
        static constexpr int16_t OUTSIDE[] = {-32768, -300, -257, 256, 300, 32767};
        mcu[read[random() % read.size()]] = OUTSIDE[random() % std::size(OUTSIDE)];
    }
}

struct Size {
    uint16_t width;
    uint16_t height;
};

// Whole pictures with MCUs of every kind, inside and at the edges; the MCU
// buffer as each store leaves it is kept too, since the luma blocks hold
// the indices afterwards.
struct Outcome {
    std::vector<uint8_t> memory;
    std::vector<int16_t> buffers;
    int32_t out_x;
    int32_t out_y;
    int mcus;
};

// Runs one picture on one path. MCU contents depend only on the seed, the layout and gray_output,
// never on the path, so two calls that differ only in path can be compared byte for byte.
Outcome store_random_picture(const Layout& layout, CodePath path, Size size, bool gray_output,
                             uint32_t seed)
{
    TestPicture picture(
        geometry_for(size.width, size.height, layout.mcu_width(), layout.mcu_height()));
    OutputState& state = picture.state();
    state.kernels = output_kernels(path);
    state.gray_output = gray_output;
    std::vector<int16_t> mcu(6 * BLOCK_VALUES);
    // The state keeps a bare pointer into this vector, which must therefore not be resized while
    // the picture is stored.
    state.mcu_buffer = mcu.data();
    std::mt19937 random(seed);
    std::vector<int16_t> buffers;
    int mcus = 0;
    while (!state.image_done) {
        const Samples kind = SAMPLE_KINDS[random() % std::size(SAMPLE_KINDS)];
        // Refills the whole buffer each time, because the previous store left indices in the luma
        // blocks.
        fill_random_mcu(mcu, layout, gray_output, kind, random);
        layout.store(state);
        // Copied after every store, so that a path that leaves other values in the buffer is found
        // even when the picture is the same.
        buffers.insert(buffers.end(), mcu.begin(), mcu.end());
        ++mcus;
    }
    EXPECT_TRUE(picture.outside_untouched());
    return {picture.memory(), buffers, state.out_x, state.out_y, mcus};
}

TEST(OutputPaths, EveryPathStoresThePicturesOfTheReference)
{
    // 64 x 48 holds whole MCUs of every layout, 37 x 29 cuts the last column and row of MCUs, and
    // 100 x 3 and 3 x 100 are smaller than any MCU in one direction.
    const Size sizes[] = {{64, 48}, {37, 29}, {16, 16}, {100, 3}, {3, 100}};
    uint32_t seed = 1;
    for (const Layout* layout : ALL_LAYOUTS) {
        for (bool gray_output : {false, true}) {
            // A gray layout has no chroma blocks to skip, so read_blocks gives the same count with
            // and without gray output.
            if (gray_output && !layout->colour())
                continue;
            for (Size size : sizes) {
                // A new seed for each picture, but the same one for the reference and all paths
                // that are compared with it.
                ++seed;
                const Outcome expected =
                    store_random_picture(*layout, CodePath::reference, size, gray_output, seed);
                for (CodePath path : available_paths()) {
                    const Outcome actual =
                        store_random_picture(*layout, path, size, gray_output, seed);
                    const std::string what =
                        std::string(layout->name) + (gray_output ? " gray " : " ") +
                        std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                        code_path_name(path);
                    EXPECT_EQ(actual.memory, expected.memory) << what;
                    EXPECT_EQ(actual.buffers, expected.buffers) << what;
                    EXPECT_EQ(actual.out_x, expected.out_x) << what;
                    EXPECT_EQ(actual.out_y, expected.out_y) << what;
                    EXPECT_EQ(actual.mcus, expected.mcus) << what;
                }
            }
        }
    }
}

// The kernels themselves, on one MCU that fills a picture: the bytes and the
// MCU buffer of the reference, or nothing at all when a sample is outside
// their range.
struct Kernel {
    // In each entry one of the two member pointers is null, and the test uses that to tell gray
    // kernels from colour kernels. They are kept apart because a colour kernel returns whether it
    // stored the MCU and a gray kernel returns nothing.
    const Layout* layout;
    ColourKernel OutputKernels::*colour;
    GrayKernel OutputKernels::*gray;
};
const Kernel KERNELS[] = {
    {&GRAY, nullptr, &OutputKernels::gray},
    {&GRAY_HALF, nullptr, &OutputKernels::gray_half},
    {&COLOUR_444, &OutputKernels::colour_444, nullptr},
    {&COLOUR_444_HALF, &OutputKernels::colour_444_half, nullptr},
    {&COLOUR_422, &OutputKernels::colour_422, nullptr},
    {&COLOUR_422_HALF, &OutputKernels::colour_422_half, nullptr},
    {&COLOUR_420, &OutputKernels::colour_420, nullptr},
    {&COLOUR_420_HALF, &OutputKernels::colour_420_half, nullptr},
};

// Looks only at samples the routine reads: the hostile values elsewhere must not make a kernel
// refuse an MCU. It has to be given the samples from before the store, as the buffer holds indices
// later.
bool lane_range_holds(const std::vector<int16_t>& mcu, const Layout& layout)
{
    for (int i = 0; i < read_blocks(layout, false) * BLOCK_VALUES; ++i) {
        if (read_by_routine(layout, i % BLOCK_VALUES) && (mcu[i] < -256 || mcu[i] > 255))
            return false;
    }
    return true;
}

TEST(OutputPaths, EachKernelGivesTheReferenceBytesOrLeavesTheMcuToIt)
{
    std::mt19937 random(7);
    for (CodePath path : available_paths()) {
        const OutputKernels* kernels = output_kernels(path);
        // A path without a kernel set has nothing to compare here.
        if (kernels == nullptr)
            continue;
        for (const Kernel& kernel : KERNELS) {
            const Layout& layout = *kernel.layout;
            const OutputGeometry geometry = geometry_for(static_cast<uint16_t>(layout.mcu_width()),
                                                         static_cast<uint16_t>(layout.mcu_height()),
                                                         layout.mcu_width(), layout.mcu_height());
            int taken = 0;
            int refused = 0;
            for (int n = 0; n < 400; ++n) {
                // Kinds take turns, so each gets 80 of the 400 MCUs. Nominal and lane_range MCUs
                // must be taken and one_outside MCUs must be refused by a colour kernel, which is
                // why both counts can be expected to exceed zero.
                const Samples kind = SAMPLE_KINDS[n % std::size(SAMPLE_KINDS)];
                std::vector<int16_t> mcu(6 * BLOCK_VALUES);
                fill_random_mcu(mcu, layout, false, kind, random);
                const std::vector<int16_t> samples = mcu;

                TestPicture fast(geometry);
                // Rows are stored bottom first, so the picture's top row is the last in memory:
                // for an 8 x 8 MCU with stride 8 it begins 8 * 7 = 56 bytes after the origin.
                uint8_t* top =
                    fast.origin() + size_t{fast.state().row_stride} * (geometry.out_height - 1);
                // Stays true for gray kernels, which have no way to refuse and must match the
                // reference for any int16 sample.
                bool stored = true;
                if (kernel.gray != nullptr)
                    (kernels->*kernel.gray)(mcu.data(), top, fast.state().row_stride);
                else
                    stored = (kernels->*kernel.colour)(mcu.data(), top, fast.state().row_stride);
                const std::string what = std::string(layout.name) + " " + code_path_name(path) +
                                         " MCU " + std::to_string(n);
                if (kernel.gray == nullptr && !lane_range_holds(samples, layout)) {
                    EXPECT_FALSE(stored) << what;
                    // A refused MCU must be left as it was, or the reference routine could not
                    // store it afterwards from the same samples.
                    EXPECT_EQ(mcu, samples) << what << ": the MCU buffer changed";
                    EXPECT_EQ(fast.written_count(), 0) << what;
                    EXPECT_TRUE(fast.outside_untouched()) << what;
                    ++refused;
                    continue;
                }
                ASSERT_TRUE(stored) << what;
                ++taken;
                TestPicture reference(geometry);
                // Starts from the copy made before the kernel ran, because mcu now holds the
                // kernel's indices.
                std::vector<int16_t> reference_mcu = samples;
                reference.state().mcu_buffer = reference_mcu.data();
                layout.store(reference.state());
                EXPECT_EQ(fast.memory(), reference.memory()) << what;
                EXPECT_EQ(mcu, reference_mcu) << what;
            }
            EXPECT_GT(taken, 0) << layout.name;
            if (kernel.colour != nullptr) {
                EXPECT_GT(refused, 0) << layout.name;
            }
        }
    }
}

// Any colour index table but the standard one is looked up on every path:
// the kernels compute only the standard table.
TEST(OutputPaths, AnotherColourIndexTableIsLookedUp)
{
    for (const Layout* layout : COLOUR_LAYOUTS) {
        std::vector<std::vector<uint8_t>> pictures;
        for (CodePath path : available_paths()) {
            // 32 x 32 is a whole number of MCUs for every layout.
            TestPicture picture(geometry_for(32, 32, layout->mcu_width(), layout->mcu_height()));
            OutputState& state = picture.state();
            state.kernels = output_kernels(path);
            // Each entry is at most 6, so a sum of three is at most 18, whichever entries are
            // picked. The standard table reaches 200 + 35 + 4 = 239, so a path that computes
            // indices instead of looking them up soon goes past 18.
            for (int i = 0; i < COLOUR_INDEX_TABLE_SIZE; ++i)
                state.colour_index_table[i] = static_cast<uint16_t>(i % 7);
            // TestPicture sets this flag along with the standard table, so whoever changes the
            // table must clear it too.
            state.standard_colour_index = false;
            decode_picture(picture, *layout);
            for (int y = 0; y < state.out_height; ++y) {
                for (int x = 0; x < state.out_width; ++x)
                    ASSERT_LT(picture.pixel(x, y), 19) << layout->name << " " << x << ", " << y;
            }
            pictures.push_back(picture.memory());
        }
        // The bound of 19 alone would miss a wrong lookup, so the paths must also agree with the
        // first one.
        for (const std::vector<uint8_t>& picture : pictures)
            EXPECT_EQ(picture, pictures.front()) << layout->name;
    }
}

}  // namespace
