// Cost of the MCU output routines: one whole 1024 x 768 output picture per
// iteration, each MCU copied into the MCU buffer (only the blocks that the
// routine reads), converted and stored as the decoder hands it over, with
// samples a little beyond -128..127; on every path the processor offers.
// Items are output pixels. Also the cost of filling a large DIB, page faults
// included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/colour_tables.h"
#include "image/image_buffer.h"
#include "output/output_kernels.h"
#include "output/pixel_output.h"

namespace {

constexpr uint16_t WIDTH = 1024;
constexpr uint16_t HEIGHT = 768;
constexpr int MCU_VALUES = 6 * BLOCK_VALUES;
constexpr int SAMPLE_MCUS = 64;

std::vector<int16_t> sample_mcus()
{
    std::mt19937 random(1);
    std::vector<int16_t> mcus(size_t{SAMPLE_MCUS} * MCU_VALUES);
    for (int16_t& value : mcus)
        value = static_cast<int16_t>(static_cast<int>(random() % 281) - 140);
    return mcus;
}

struct Routine {
    const char* name;
    StoreMcu store;
    int mcu_width;
    int mcu_height;
    int luma_blocks;
    bool colour;
};

const Routine ROUTINES[] = {
    {"gray", store_mcu_gray, 8, 8, 1, false}, {"gray_half", store_mcu_gray_half, 4, 4, 1, false},
    {"444", store_mcu_444, 8, 8, 1, true},    {"444_half", store_mcu_444_half, 4, 4, 1, true},
    {"422", store_mcu_422, 16, 8, 2, true},   {"422_half", store_mcu_422_half, 8, 4, 2, true},
    {"420", store_mcu_420, 16, 16, 4, true},  {"420_half", store_mcu_420_half, 8, 8, 4, true},
};

void store_picture(benchmark::State& state, CodePath path, Routine routine, bool gray_output)
{
    const std::vector<int16_t> samples = sample_mcus();
    std::vector<uint8_t> pixels(size_t{WIDTH} * HEIGHT);
    std::vector<int16_t> mcu(MCU_VALUES);
    const size_t copied = sizeof(int16_t) * BLOCK_VALUES *
                          (routine.luma_blocks + (routine.colour && !gray_output ? 2 : 0));
    OutputState output;
    output.gray_output = gray_output;
    output.out_width = WIDTH;
    output.out_height = HEIGHT;
    output.row_stride = dib_row_stride(WIDTH);
    output.grid_width = WIDTH;
    output.grid_height = HEIGHT;
    output.pixel_origin = pixels.data();
    output.mcu_buffer = mcu.data();
    fill_colour_index_table(output.colour_index_table);
    output.standard_colour_index = true;
    output.kernels = output_kernels(path);
    for (auto _ : state) {
        output.out_x = 0;
        output.out_y = HEIGHT - routine.mcu_height;
        output.image_done = false;
        for (int n = 0; !output.image_done; n = (n + 1) % SAMPLE_MCUS) {
            std::memcpy(mcu.data(), samples.data() + n * MCU_VALUES, copied);
            routine.store(output);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

// A 48 MP DIB created, every row of it written once as the output does, and
// freed; the counter is the page faults that this takes.
void write_dib(benchmark::State& state)
{
    constexpr int32_t width = 8000;
    constexpr int32_t height = 6000;
    const size_t stride = dib_row_stride(width);
    long faults = 0;
    for (auto _ : state) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        GlobalHandle dib = create_dib(width, height);
        uint8_t* bits = lock_dib_pixels(dib, 0, 0);
        for (int32_t row = height - 1; row >= 0; --row)
            std::memset(bits + size_t(row) * stride, row & 0x7F, width);
        benchmark::DoNotOptimize(bits);
        unlock_dib(dib);
        global_free(dib);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        faults += after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
    }
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(write_dib)->Name("dib_48mp")->Unit(benchmark::kMillisecond);

// Names: routine, /gray for gray output of a colour layout, /path.
int register_output_benchmarks()
{
    for (const Routine& routine : ROUTINES) {
        for (bool gray_output : {false, true}) {
            if (gray_output && !routine.colour)
                continue;
            for (CodePath path : {CodePath::reference, CodePath::sse2, CodePath::avx2}) {
                if (!code_path_available(path))
                    continue;
                const std::string name = std::string(routine.name) +
                                         (gray_output ? "/gray/" : "/") + code_path_name(path);
                benchmark::RegisterBenchmark(name.c_str(), store_picture, path, routine,
                                             gray_output);
            }
        }
    }
    return 0;
}

const int output_benchmarks = register_output_benchmarks();

}  // namespace

BENCHMARK_MAIN();
