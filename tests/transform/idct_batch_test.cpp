#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dct_reference.h"
#include "transform/idct.h"
#include "transform/idct_batch.h"

namespace {

// Picture-like blocks, then blocks no encoder makes: uniform noise over all
// 16-bit values, extremes that wrap every sum, and values at the byte borders
// where the limited tables saturate.
std::vector<Block> differential_inputs()
{
    std::vector<Block> blocks = dequantised_blocks(300, 21);
    std::mt19937 random(22);
    for (int b = 0; b < 200; ++b) {
        Block block;
        for (int16_t& value : block)
            value = static_cast<int16_t>(random());
        blocks.push_back(block);
    }
    const int16_t extremes[] = {-32768, -32767, -25088, -19200, -12800, -5120, -257,
                                -256,   -255,   -1,     0,      1,      255,   256,
                                5119,   12799,  19199,  25087,  32512,  32767};
    std::uniform_int_distribution<int> pick(0, std::size(extremes) - 1);
    for (int b = 0; b < 200; ++b) {
        Block block;
        for (int16_t& value : block)
            value = extremes[pick(random)];
        blocks.push_back(block);
    }
    for (int16_t fill : {int16_t{32767}, int16_t{-32768}}) {
        Block block;
        block.fill(fill);
        blocks.push_back(block);
    }
    return blocks;
}

std::vector<int16_t> flattened(const std::vector<Block>& blocks)
{
    std::vector<int16_t> values;
    for (const Block& block : blocks)
        values.insert(values.end(), block.begin(), block.end());
    return values;
}

struct Entries {
    void (*consecutive)(const TransformKernels*, int16_t*, size_t);
    void (*listed)(const TransformKernels*, int16_t* const*, size_t);
    void (*reference)(int16_t*);
};

// Each path on runs of every length up to three batches of the widest kernel,
// so that full batches, short runs and single blocks are all taken: runs of
// consecutive blocks, and lists of the same blocks in reverse order.
void expect_batches_equal_reference(const Entries& entries)
{
    const std::vector<Block> inputs = differential_inputs();
    std::vector<int16_t> expected = flattened(inputs);
    for (size_t b = 0; b < inputs.size(); ++b)
        entries.reference(expected.data() + 64 * b);

    for (CodePath path : {CodePath::reference, CodePath::sse2, CodePath::avx2, CodePath::simd128}) {
        if (!code_path_available(path))
            continue;
        const TransformKernels* kernels = transform_kernels(path);
        for (bool listed : {false, true}) {
            std::vector<int16_t> values = flattened(inputs);
            size_t done = 0;
            for (size_t run = 1; done < inputs.size(); run = run % 48 + 1) {
                const size_t count = std::min(run, inputs.size() - done);
                int16_t* first = values.data() + 64 * done;
                if (listed) {
                    std::vector<int16_t*> blocks;
                    for (size_t b = count; b-- > 0;)
                        blocks.push_back(first + 64 * b);
                    entries.listed(kernels, blocks.data(), count);
                } else {
                    entries.consecutive(kernels, first, count);
                }
                done += count;
            }
            for (size_t b = 0; b < inputs.size(); ++b) {
                for (int i = 0; i < 64; ++i) {
                    ASSERT_EQ(values[64 * b + i], expected[64 * b + i])
                        << code_path_name(path) << (listed ? ", listed" : ", consecutive")
                        << ", block " << b << ", value " << i;
                }
            }
        }
    }
}

TEST(Idct8x8Batch, EveryPathEqualsTheReferenceOnEveryBlock)
{
    expect_batches_equal_reference({idct_8x8_batch, idct_8x8_listed, idct_8x8});
}

// Including the 48 values outside the top-left quarter, which stay as they were.
TEST(Idct4x4ReducedBatch, EveryPathEqualsTheReferenceOnEveryBlock)
{
    expect_batches_equal_reference(
        {idct_4x4_reduced_batch, idct_4x4_reduced_listed, idct_4x4_reduced});
}

}  // namespace
