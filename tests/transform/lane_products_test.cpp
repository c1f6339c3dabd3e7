/*
 * Checks the multiply of each vector kernel in the build exhaustively against table_multiply, for
 * every pair index and all 65536 inputs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "transform/idct.h"
#include "transform/idct_batch.h"
#include "transform/idct_kernels.h"
#include "transform/idct_tables.h"

namespace {

// The closed form as each vector kernel computes it, for every pair and every
// 16-bit value, against the tables themselves.
TEST(LaneProducts, EveryKernelEqualsTheTablesOnEveryValue)
{
    std::vector<int16_t> all_values(65536);
    // Index 0 holds -32768 and index 65535 holds 32767, so an index gives its input directly.
    for (int i = 0; i < 65536; ++i)
        all_values[i] = static_cast<int16_t>(i - 32768);
    int kernels_tried = 0;
    for (CodePath path : {CodePath::sse2, CodePath::avx2, CodePath::simd128}) {
        const TransformKernels* kernels = transform_kernels(path);
        if (kernels == nullptr)
            continue;
        ++kernels_tried;
        for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair) {
            // A fresh copy for each pair, because multiply overwrites its input with the products.
            std::vector<int16_t> products = all_values;
            kernels->multiply(pair, products.data(), products.size());
            int wrong = 0;
            // Stops after five mismatches per pair, so a broken kernel does not flood the log.
            for (int i = 0; i < 65536 && wrong < 5; ++i) {
                const int16_t expected = table_multiply(pair, all_values[i]);
                if (products[i] != expected) {
                    ADD_FAILURE() << code_path_name(path) << " pair " << pair << " v "
                                  << all_values[i] << ": " << products[i] << " for " << expected;
                    ++wrong;
                }
            }
        }
    }
    // Reports a skip, since a pass would suggest that something had been compared.
    if (kernels_tried == 0)
        GTEST_SKIP() << "this build has no vector kernels";
}

}  // namespace
