/*
 * Builds an output state with its own pixel memory for the tests and reports what a store wrote.
 * The memory is filled with a marker and has a guard area on both sides of the rows, so writes
 * outside the picture can be found afterwards.
 */
#include "test_picture.h"

OutputGeometry geometry_for(uint16_t width, uint16_t height, int32_t mcu_width, int32_t mcu_height)
{
    // Rounds up to whole MCUs: 37 wide with MCUs of 16 gives 52 / 16 * 16 = 48. The first out_y is
    // negative for a picture lower than one MCU.
    const int32_t grid_width = (width + mcu_width - 1) / mcu_width * mcu_width;
    const int32_t grid_height = (height + mcu_height - 1) / mcu_height * mcu_height;
    return {width, height, grid_width, grid_height, height - mcu_height};
}

void fill_colour_index_table(OutputState& state)
{
    for (int v = 0; v < 256; ++v) {
        uint16_t* table = state.colour_index_table;
        // For 128 in all channels: 2 + 20 + 120 = 142.
        table[COLOUR_INDEX_BLUE_PART + v] = static_cast<uint16_t>(5 * v / 256);
        table[COLOUR_INDEX_GREEN_PART + v] = static_cast<uint16_t>(5 * (v / 32));
        table[COLOUR_INDEX_RED_PART + v] = static_cast<uint16_t>(40 * (3 * v / 128));
    }
    state.standard_colour_index = true;
}

TestPicture::TestPicture(const OutputGeometry& geometry)
    : state_(std::make_unique<OutputState>())
{
    OutputState& s = *state_;
    s.out_width = geometry.out_width;
    s.out_height = geometry.out_height;
    s.row_stride = (geometry.out_width + 3u) / 4u * 4u;
    s.grid_width = geometry.grid_width;
    s.grid_height = geometry.grid_height;
    s.out_x = 0;
    s.out_y = geometry.out_y;
    fill_colour_index_table(s);
    memory_.assign(GUARD + size_t{s.row_stride} * s.out_height + GUARD, UNTOUCHED);
    // Must follow the assignment of memory_, which allocates the buffer this pointer refers to.
    s.pixel_origin = origin();
}

uint8_t TestPicture::pixel(int x, int dib_row) const
{
    return memory_[GUARD + static_cast<size_t>(dib_row) * state_->row_stride + x];
}

bool TestPicture::outside_untouched() const
{
    const OutputState& s = *state_;
    for (size_t i = 0; i < memory_.size(); ++i) {
        const bool in_bits = i >= GUARD && i < memory_.size() - GUARD;
        // Padding counts as outside: at width 9 and stride 12, bytes 9 to 11 of each row.
        const bool in_picture = in_bits && (i - GUARD) % s.row_stride < s.out_width;
        if (!in_picture && memory_[i] != UNTOUCHED) {
            return false;
        }
    }
    return true;
}

int TestPicture::written_count() const
{
    int count = 0;
    for (int row = 0; row < state_->out_height; ++row) {
        for (int x = 0; x < state_->out_width; ++x) {
            // A pixel stored with the marker's own value is not counted.
            count += pixel(x, row) != UNTOUCHED;
        }
    }
    return count;
}
