// Cost of one block through each inverse transform, on coefficient blocks
// whose magnitudes fall off with frequency as in photographs: one block at a
// time through the reference routines, and runs of 48 blocks through the
// batch routines on every path the processor offers.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "transform/idct.h"
#include "transform/idct_batch.h"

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

constexpr size_t run_length = 48;

// Runs of blocks, copied in and transformed; items are blocks.
void transform_runs(benchmark::State& state, CodePath path,
                    void (*batch)(const TransformKernels*, int16_t*, size_t))
{
    const std::vector<Block> blocks = coefficient_blocks();
    std::vector<Block> work(run_length);
    const TransformKernels* kernels = transform_kernels(path);
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), blocks.data() + next, run_length * sizeof(Block));
        batch(kernels, work.front().data(), run_length);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
        next = (next + run_length) % (blocks.size() - run_length);
    }
    state.SetItemsProcessed(state.iterations() * run_length);
}

void copy_runs(benchmark::State& state)
{
    transform_runs(state, CodePath::reference, [](const TransformKernels*, int16_t*, size_t) {});
}

int register_batch_benchmarks()
{
    for (CodePath path : {CodePath::reference, CodePath::sse2, CodePath::avx2}) {
        if (!code_path_available(path))
            continue;
        const std::string name = code_path_name(path);
        benchmark::RegisterBenchmark(("idct_8x8_batch/" + name).c_str(), transform_runs, path,
                                     idct_8x8_batch);
        benchmark::RegisterBenchmark(("idct_4x4_reduced_batch/" + name).c_str(), transform_runs,
                                     path, idct_4x4_reduced_batch);
    }
    return 0;
}

const int batch_benchmarks = register_batch_benchmarks();

}  // namespace

BENCHMARK(transform_blocks<idct_8x8>)->Name("idct_8x8");
BENCHMARK(transform_blocks<idct_4x4_reduced>)->Name("idct_4x4_reduced");
// The block copy that the two above include.
BENCHMARK(transform_blocks<copy_only>)->Name("block_copy");
// The copy of a run that the batch benchmarks include.
BENCHMARK(copy_runs)->Name("run_copy");

BENCHMARK_MAIN();
