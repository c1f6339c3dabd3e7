// A DIB's pixel bits for output tests: the bits sit between guard bytes and
// start out as UNTOUCHED, so a write outside the picture (guards or row
// padding) shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "output/output_state.h"

// No output routine writes 255: gray indices stop at 127, cube indices at 239.
constexpr uint8_t UNTOUCHED = 0xFF;

struct OutputGeometry {
    uint16_t out_width;
    uint16_t out_height;
    int32_t grid_width;
    int32_t grid_height;
    int32_t out_y;  // starting cursor row
};

// The geometry of a picture whose grid is the picture rounded up to whole
// MCUs of mcu_width x mcu_height, with the cursor on its top MCU row.
OutputGeometry geometry_for(uint16_t width, uint16_t height, int32_t mcu_width, int32_t mcu_height);

// The standard colour_index_table: blue part floor(5v / 256), green part
// 5 * floor(v / 32), red part 40 * floor(3v / 128).
void fill_colour_index_table(OutputState& state);

class TestPicture {
public:
    explicit TestPicture(const OutputGeometry& geometry);

    OutputState& state() { return *state_; }
    uint8_t* origin() { return memory_.data() + GUARD; }
    // Byte at picture column x of DIB row (0 = bottom).
    uint8_t pixel(int x, int dib_row) const;
    // True when no byte outside the picture (guards, row padding) was written.
    bool outside_untouched() const;
    // Pixels of the picture that have been written.
    int written_count() const;
    const std::vector<uint8_t>& memory() const { return memory_; }

private:
    static constexpr size_t GUARD = 64;
    std::unique_ptr<OutputState> state_;
    std::vector<uint8_t> memory_;
};
