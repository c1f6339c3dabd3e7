/*
 * Draws pictures from stored coefficients, one MCU row at a time. mcu_row_coefficients picks the
 * block rows that MCU row m needs, and draw_mcu_row takes them through preparation, inverse
 * transform and, where the layout asks for it, chroma repetition into output.mcu_buffer, from
 * which the store routine writes each MCU out.
 */
#include "kinds/coefficient_output.h"

#include <algorithm>
#include <cstring>

#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "output/mcu_layout.h"

namespace {

// Copies a block of coefficients into `block` and prepares it as the block
// decoder would have left it; true when its transform is still due.
bool take_block(const DecoderState& state, uint8_t component, const CoefficientBlock& source,
                int16_t* block)
{
    // The planes are const and preparation works in place, so it gets a copy. The OR over entries
    // 1 to 63 is non-zero exactly when some AC coefficient is.
    std::memcpy(block, source, sizeof source);
    int16_t any_ac = 0;
    for (int i = 1; i < BLOCK_VALUES; ++i)
        any_ac = static_cast<int16_t>(any_ac | block[i]);
    return prepare_block(state, component, block, any_ac != 0);
}

// The part (part_across, part_down) of a chroma block of samples that one
// drawn MCU shows, each sample repeated repeat_across x repeat_down times to
// fill the block's `side` x `side` samples.
void repeat_chroma(const int16_t* samples, int16_t* block, int side, const DrawnLayout& layout,
                   unsigned part_across, unsigned part_down)
{
    // With side 8, repeat_across 2 and part_across 1, columns 0 to 7 read samples 4, 4, 5, 5, 6,
    // 6, 7, 7. At half size only the 4 x 4 corner is filled, but rows stay BLOCK_SIDE apart.
    for (int r = 0; r < side; ++r) {
        const int16_t* source =
            samples + BLOCK_SIDE * ((part_down * side + r) / layout.repeat_down);
        for (int c = 0; c < side; ++c)
            block[BLOCK_SIDE * r + c] = source[(part_across * side + c) / layout.repeat_across];
    }
}

}  // namespace

// Rows past the end of a plane repeat its last row: with two luma rows per MCU and 7 in the plane,
// m = 3 asks for rows 6 and 7 and gets row 6 twice. Each plane used needs at least one row, as the
// clamp subtracts 1 from an unsigned count. With repeat_down 2, MCU row 5 shows part 1 of chroma
// row 2.
CoefficientRows mcu_row_coefficients(const CoefficientPlanes& planes, const DrawnLayout& layout,
                                     uint32_t m)
{
    const McuLayout& mcu = mcu_layout(layout.image_type);
    CoefficientRows rows = {};
    rows.luma_blocks = planes.row_blocks[0];
    for (uint8_t r = 0; r < mcu.luma_rows; ++r)
        rows.luma[r] = planes.rows[0][std::min(m * mcu.luma_rows + r, planes.row_count[0] - 1)];
    if (mcu.chroma_blocks > 0)
        rows.chroma_blocks = planes.row_blocks[1];
    for (uint8_t k = 0; k < mcu.chroma_blocks; ++k)
        rows.chroma[k] =
            planes.rows[1 + k][std::min(m / layout.repeat_down, planes.row_count[1 + k] - 1)];
    rows.chroma_part_down = static_cast<uint8_t>(m % layout.repeat_down);
    return rows;
}

void draw_mcu_row(const DecoderState& state, OutputState& output, const DrawnLayout& layout,
                  const CoefficientRows& rows)
{
    const McuLayout& mcu = mcu_layout(layout.image_type);
    const uint32_t mcu_cols = state.block_cols / mcu.luma_columns;
    const bool repeated = layout.repeat_across != 1 || layout.repeat_down != 1;
    const int side = state.size_mode == SIZE_HALF ? 4 : BLOCK_SIDE;
    const StoreMcu store = store_routine(state);
    // An MCU has at most four luma blocks and two chroma blocks.
    int16_t* due[6];
    int16_t samples[BLOCK_VALUES];
    for (uint32_t m = 0; m < mcu_cols && !output.image_done; ++m) {
        int16_t* block = output.mcu_buffer;
        size_t due_count = 0;
        for (uint8_t r = 0; r < mcu.luma_rows; ++r) {
            for (uint8_t c = 0; c < mcu.luma_columns; ++c, block += BLOCK_VALUES) {
                uint32_t col = std::min(m * mcu.luma_columns + c, rows.luma_blocks - 1);
                if (take_block(state, 0, rows.luma[r][col], block))
                    due[due_count++] = block;
            }
        }
        // The block pointer advances in the loop header, so a component skipped by continue still
        // keeps its place in the buffer and the next one lands in its own.
        for (uint8_t k = 0; k < mcu.chroma_blocks; ++k, block += BLOCK_VALUES) {
            uint8_t component = static_cast<uint8_t>(1 + k);
            if (!state.components[component].decode)
                continue;
            uint32_t col = std::min(m / layout.repeat_across, rows.chroma_blocks - 1);
            const CoefficientBlock& source = rows.chroma[k][col];
            if (!repeated) {
                if (take_block(state, component, source, block))
                    due[due_count++] = block;
                continue;
            }
            // Repetition works on samples, not coefficients, so this block is transformed at once
            // in the scratch array and never joins the due list.
            if (take_block(state, component, source, samples))
                transform_block(state, samples);
            repeat_chroma(samples, block, side, layout, m % layout.repeat_across,
                          rows.chroma_part_down);
        }
        // The due blocks are transformed together, and before the store, which needs finished
        // samples; the next MCU then reuses the same buffer.
        transform_blocks(state, due, due_count);
        store(output);
    }
}
