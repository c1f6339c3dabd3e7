// Cost of the MCU output routines: one whole 1024 x 768 output picture per
// iteration, each MCU copied into the MCU buffer, converted and stored as
// the decoder hands it over, with samples a little beyond -128..127.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "image/colour_tables.h"
#include "image/image_buffer.h"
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

// range(0): 1 for gray output of a colour layout.
template <StoreMcu store, int MCU_WIDTH, int MCU_HEIGHT>
void store_picture(benchmark::State& state)
{
    const std::vector<int16_t> samples = sample_mcus();
    std::vector<uint8_t> pixels(size_t{WIDTH} * HEIGHT);
    std::vector<int16_t> mcu(MCU_VALUES);
    OutputState output;
    output.gray_output = state.range(0) != 0;
    output.out_width = WIDTH;
    output.out_height = HEIGHT;
    output.row_stride = dib_row_stride(WIDTH);
    output.grid_width = WIDTH;
    output.grid_height = HEIGHT;
    output.pixel_origin = pixels.data();
    output.mcu_buffer = mcu.data();
    fill_colour_index_table(output.colour_index_table);
    for (auto _ : state) {
        output.out_x = 0;
        output.out_y = HEIGHT - MCU_HEIGHT;
        output.image_done = false;
        for (int n = 0; !output.image_done; n = (n + 1) % SAMPLE_MCUS) {
            std::memcpy(mcu.data(), samples.data() + n * MCU_VALUES, sizeof(int16_t) * MCU_VALUES);
            store(output);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

}  // namespace

BENCHMARK(store_picture<store_mcu_gray, 8, 8>)->Name("gray")->Arg(1);
BENCHMARK(store_picture<store_mcu_gray_half, 4, 4>)->Name("gray_half")->Arg(1);
BENCHMARK(store_picture<store_mcu_444, 8, 8>)->Name("444")->Arg(0)->Arg(1);
BENCHMARK(store_picture<store_mcu_444_half, 4, 4>)->Name("444_half")->Arg(0)->Arg(1);
BENCHMARK(store_picture<store_mcu_422, 16, 8>)->Name("422")->Arg(0)->Arg(1);
BENCHMARK(store_picture<store_mcu_422_half, 8, 4>)->Name("422_half")->Arg(0)->Arg(1);
BENCHMARK(store_picture<store_mcu_411, 16, 16>)->Name("411")->Arg(0)->Arg(1);
BENCHMARK(store_picture<store_mcu_411_half, 8, 8>)->Name("411_half")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
