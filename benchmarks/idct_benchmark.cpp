// Cost of one block through each inverse transform, on coefficient blocks
// whose magnitudes fall off with frequency as in photographs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "transform/idct.h"

namespace {

using Block = std::array<int16_t, 64>;

std::vector<Block> coefficient_blocks()
{
    std::mt19937 random(1);
    std::vector<Block> blocks(256);
    for (Block& block : blocks) {
        for (int i = 0; i < 64; ++i) {
            const int range = 1024 / (1 + i % 8 + i / 8);
            block[i] = static_cast<int16_t>(static_cast<int>(random() % (2 * range + 1)) - range);
        }
    }
    return blocks;
}

template <void (*transform)(int16_t*)>
void transform_blocks(benchmark::State& state)
{
    const std::vector<Block> blocks = coefficient_blocks();
    Block work;
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), blocks[next].data(), sizeof work);
        transform(work.data());
        benchmark::DoNotOptimize(work);
        next = (next + 1) % blocks.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void copy_only(int16_t*) {}

}  // namespace

BENCHMARK(transform_blocks<idct_8x8>)->Name("idct_8x8");
BENCHMARK(transform_blocks<idct_4x4_reduced>)->Name("idct_4x4_reduced");
// The block copy that the two above include.
BENCHMARK(transform_blocks<copy_only>)->Name("block_copy");

BENCHMARK_MAIN();
