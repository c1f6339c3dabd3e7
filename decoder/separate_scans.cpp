/*
 * Decodes frames whose components arrive in separate scans, by keeping their sample blocks in
 * state.scans until the whole frame can be drawn. plan_frame_scans sizes the planes, begin_scan
 * decides at the frame's first scan whether a store is needed and sets the cursor for each scan,
 * and decode_separate_run fills the planes. finish_frame then rebuilds interleaved MCUs from them
 * for the usual store routine. The calls must come in that order, with release_scan_store last; a
 * frame whose first scan holds all components gets no store.
 */
#include "decoder/separate_scans.h"

#include <cstring>

#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "decoder/error_report.h"
#include "output/mcu_layout.h"
#include "output/pixel_output.h"

namespace {

uint8_t every_component(const DecoderState& state)
{
    // One bit per frame component: three components give 7.
    return static_cast<uint8_t>((1u << state.component_count) - 1);
}

// The bits stand for positions in the frame, not for the identifiers in the file. A component
// named twice in the scan sets its bit once, so begin_scan has to look for such pairs itself.
uint8_t components_of_scan(const DecoderState& state)
{
    uint8_t held = 0;
    for (uint8_t i = 0; i < state.scan_component_count; ++i)
        held = static_cast<uint8_t>(held | 1u << state.scan_components[i].component);
    return held;
}

// One block of samples per stored block: the whole block at full size, the
// 4 x 4 corner that the half-size output reads at half size. Components that
// are not shown (gray only) get no plane. A 12 MP 4:2:0 picture (4000 x 3000)
// keeps 282000 blocks: 36 MB at full size, 9 MB at half size.
bool allocate_store(DecoderState& state)
{
    ScanStore& store = state.scans;
    store.block_values = state.size_mode == SIZE_HALF ? 16 : BLOCK_VALUES;
    uint64_t blocks = 0;
    for (unsigned c = 0; c < state.component_count; ++c) {
        ComponentPlane& plane = store.planes[c];
        // The planes lie one behind the other. In the 4000 x 3000 example the grid is 250 x 188
        // MCUs, so luma takes 500 x 376 = 188000 blocks from 0, and the chroma planes of 47000
        // start at 188000 and 235000. A component that is not shown adds nothing, so its
        // first_block is also that of the next plane and must not be written through.
        plane.first_block = static_cast<uint32_t>(blocks);
        if (state.components[c].decode)
            blocks += uint64_t{plane.cols} * plane.rows;
    }
    store.handle = global_alloc(blocks * store.block_values * sizeof(int16_t));
    if (store.handle == nullptr) {
        report_out_of_memory(state);
        return false;
    }
    store.blocks = reinterpret_cast<int16_t*>(global_lock(store.handle));
    return true;
}

int16_t* stored_block(DecoderState& state, uint8_t component, uint32_t col, uint32_t row)
{
    const ScanStore& store = state.scans;
    const ComponentPlane& plane = store.planes[component];
    // The row stride is the plane's padded width, also for a scan that covers fewer columns. The
    // index counts blocks; block 5 at half size starts at sample 80.
    size_t index = plane.first_block + size_t{row} * plane.cols + col;
    return store.blocks + index * store.block_values;
}

void keep_block(DecoderState& state, uint8_t component, uint32_t col, uint32_t row,
                const int16_t* block)
{
    int16_t* kept = stored_block(state, component, col, row);
    if (state.scans.block_values == BLOCK_VALUES) {
        std::memcpy(kept, block, BLOCK_VALUES * sizeof(int16_t));
        return;
    }
    for (int r = 0; r < 4; ++r)
        std::memcpy(kept + 4 * r, block + BLOCK_SIDE * r, 4 * sizeof(int16_t));
}

void fetch_block(DecoderState& state, uint8_t component, uint32_t col, uint32_t row, int16_t* block)
{
    const int16_t* kept = stored_block(state, component, col, row);
    if (state.scans.block_values == BLOCK_VALUES) {
        std::memcpy(block, kept, BLOCK_VALUES * sizeof(int16_t));
        return;
    }
    for (int r = 0; r < 4; ++r)
        std::memcpy(block + BLOCK_SIDE * r, kept + 4 * r, 4 * sizeof(int16_t));
}

}  // namespace

void plan_frame_scans(DecoderState& state, uint8_t h_max, uint8_t v_max)
{
    ScanStore& store = state.scans;
    store.scanned = false;
    store.separate = false;
    store.carried = 0;
    store.mcu_cols = static_cast<uint16_t>(state.block_cols / h_max);
    uint16_t mcu_rows = static_cast<uint16_t>(state.block_rows / v_max);
    for (unsigned c = 0; c < state.component_count; ++c) {
        const ComponentInfo& info = state.components[c];
        ComponentPlane& plane = store.planes[c];
        // These sizes are padded to whole MCUs, whereas scan_cols and scan_rows below stop at the
        // component's own edge. For a width of 17 with h_max 2, luma has 2 MCUs and so 4 columns
        // here, but its 17 samples span only 3 blocks.
        plane.cols = static_cast<uint16_t>(store.mcu_cols * info.h_samp);
        plane.rows = static_cast<uint16_t>(mcu_rows * info.v_samp);
        // The component's own size, in samples (T.81 A.1.1), then in blocks.
        plane.scan_cols = blocks_for((uint32_t{state.width} * info.h_samp + h_max - 1) / h_max);
        plane.scan_rows = blocks_for((uint32_t{state.height} * info.v_samp + v_max - 1) / v_max);
    }
}

bool begin_scan(DecoderState& state)
{
    ScanStore& store = state.scans;
    uint8_t held = components_of_scan(state);
    if (!store.scanned) {
        store.scanned = true;
        // Settled by the first scan alone and kept for the rest of the frame.
        store.separate = held != every_component(state);
        if (store.separate && !allocate_store(state))
            return false;
    }
    store.mcu_count = state.mcu_count;
    if (!store.separate)
        return true;

    // Each component once, in one scan of the frame.
    bool repeated = (store.carried & held) != 0;
    // The mask test above finds a component that an earlier scan carried; this finds one listed
    // twice within the present scan.
    for (uint8_t i = 0; i < state.scan_component_count; ++i)
        for (uint8_t j = 0; j < i; ++j)
            repeated |= state.scan_components[i].component == state.scan_components[j].component;
    if (repeated) {
        report_bad_scan_component(state);
        return false;
    }
    store.carried = static_cast<uint8_t>(store.carried | held);

    // A scan of one component covers that component's blocks, one per MCU;
    // a scan of several has the frame's MCU grid.
    store.next_mcu = 0;
    store.scan_cols = store.mcu_cols;
    if (state.scan_component_count == 1) {
        const ComponentPlane& plane = store.planes[state.scan_components[0].component];
        store.scan_cols = plane.scan_cols;
        store.mcu_count = uint32_t{plane.scan_cols} * plane.scan_rows;
    }
    return true;
}

bool decode_separate_run(DecoderState& state, uint32_t count)
{
    ScanStore& store = state.scans;
    bool one_component = state.scan_component_count == 1;
    // next_mcu lives in the store, so a run goes on where the one before it ended. In a lone luma
    // scan with scan_cols 3 and plane.cols 4, MCU 5 is column 2 of row 1 and goes to block 6 of
    // the plane.
    for (uint32_t n = 0; n < count; ++n, ++store.next_mcu) {
        uint32_t mcu_col = store.next_mcu % store.scan_cols;
        uint32_t mcu_row = store.next_mcu / store.scan_cols;
        for (uint8_t i = 0; i < state.scan_component_count; ++i) {
            uint8_t c = state.scan_components[i].component;
            const ComponentInfo& info = state.components[c];
            uint8_t cols = one_component ? 1 : info.h_samp;
            uint8_t rows = one_component ? 1 : info.v_samp;
            for (uint8_t row = 0; row < rows; ++row) {
                for (uint8_t col = 0; col < cols; ++col) {
                    // Each block is decoded at the start of the MCU buffer, from where keep_block
                    // copies it out, so one block's room serves the whole scan. Blocks of a
                    // component that is not shown are decoded too, because the next block's bits
                    // begin only where theirs end.
                    state.block_pos = state.output.mcu_buffer;
                    decode_block(state, c, i);
                    if (info.decode)
                        keep_block(state, c, mcu_col * cols + col, mcu_row * rows + row,
                                   state.output.mcu_buffer);
                }
            }
        }
        if (state.error_flag)
            return false;
    }
    return true;
}

bool finish_frame(DecoderState& state)
{
    ScanStore& store = state.scans;
    if (!store.scanned) {
        report_unexpected_eof(state);
        return false;
    }
    // Without a store there is nothing held back to draw.
    if (!store.separate)
        return true;
    if (store.carried != every_component(state)) {
        report_bad_scan_component(state);
        return false;
    }

    // The MCUs in the frame's order, their blocks in frame component order,
    // as an interleaved scan of the same frame lays them out.
    StoreMcu store_mcu = store_routine(state);
    for (uint32_t m = 0; m < state.mcu_count && !state.output.image_done; ++m) {
        uint32_t mcu_col = m % store.mcu_cols;
        uint32_t mcu_row = m / store.mcu_cols;
        int16_t* block = state.output.mcu_buffer;
        for (uint8_t c = 0; c < state.component_count; ++c) {
            const ComponentInfo& info = state.components[c];
            for (uint8_t row = 0; row < info.v_samp; ++row) {
                // The position moves on for components that are not shown as well, so that the
                // blocks behind them stay where the store routine expects them.
                for (uint8_t col = 0; col < info.h_samp; ++col, block += BLOCK_VALUES) {
                    if (info.decode)
                        fetch_block(state, c, mcu_col * info.h_samp + col,
                                    mcu_row * info.v_samp + row, block);
                }
            }
        }
        store_mcu(state.output);
        // A stop request gives false without a report, unlike the failures above.
        if (state.stop_requested)
            return false;
    }
    return true;
}

// Does nothing when no store was taken, and clearing the handle makes a second call harmless.
void release_scan_store(DecoderState& state)
{
    ScanStore& store = state.scans;
    if (store.handle != nullptr) {
        global_unlock(store.handle);
        global_free(store.handle);
    }
    store.handle = nullptr;
    store.blocks = nullptr;
}
