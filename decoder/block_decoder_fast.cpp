// decode_block_coefficients through a bit window and the combined lookup
// tables, the dequantisation once per block. Wherever the window cannot
// serve a read exactly (a marker, the buffer's end, a reader not yet on
// checked data) the bit-serial reader does that read, from the same place.
#include <cstring>
#include <type_traits>

#include "decoder/bit_window.h"
#include "decoder/block_decoder.h"
#include "decoder/huffman_lookup.h"
#include "decoder/zigzag.h"

namespace {

// What a block holds once decoded, by the component and the output size.
enum class BlockKind {
    FULL,          // dequantised for the 8x8 transform
    HALF,          // the top-left 4x4 dequantised and shifted for the reduced transform
    COEFFICIENTS,  // a component not shown: quantised coefficients only
    DROPPED,       // decoded for the reader and the predictors alone
};

// Rows of eight values in the compiler's vectors: products wrap as unsigned
// 16-bit values, and shifts are arithmetic on the same bits taken signed, as
// the scalar steps of the reference do. The alignment is lowered to a
// value's on the alias itself: given beside vector_size, clang applies it to
// the element and keeps 16 bytes, and the blocks need not be so aligned.
using EightWords __attribute__((aligned(2), may_alias)) = uint16_t __attribute__((vector_size(16)));
using EightValues __attribute__((aligned(2), may_alias)) = int16_t __attribute__((vector_size(16)));
using FourWords __attribute__((aligned(2), may_alias)) = uint16_t __attribute__((vector_size(8)));
using FourValues __attribute__((aligned(2), may_alias)) = int16_t __attribute__((vector_size(8)));

// Whether any AC value of the block is set. The values are as decoded, and
// a decoded coefficient is never 0; value 0 is still clear.
bool any_ac_value(const int16_t* block)
{
    const EightWords* rows = reinterpret_cast<const EightWords*>(block);
    EightWords any = rows[0] | rows[1] | rows[2] | rows[3] | rows[4] | rows[5] | rows[6] | rows[7];
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Every value times its quantisation step.
void dequantise_all(int16_t* block, const uint16_t* q)
{
    EightWords* rows = reinterpret_cast<EightWords*>(block);
    const EightWords* steps = reinterpret_cast<const EightWords*>(q);
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r)
        rows[r] = rows[r] * steps[r];
}

// The top-left 4x4 times its steps and shifted right by 3; the rest stays as
// decoded.
void dequantise_top_left(int16_t* block, const uint16_t* q)
{
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
        FourWords* row = reinterpret_cast<FourWords*>(block + 8 * r);
        const FourWords* steps = reinterpret_cast<const FourWords*>(q + 8 * r);
        *reinterpret_cast<FourValues*>(row) = reinterpret_cast<FourValues>(*row * *steps) >> 3;
    }
}

// Eight stores of eight zero values, written out: as a loop or a memset the
// clear becomes a string instruction whose start-up costs more.
void clear_block(int16_t* block)
{
    EightValues* rows = reinterpret_cast<EightValues*>(block);
    rows[0] = rows[1] = rows[2] = rows[3] = rows[4] = rows[5] = rows[6] = rows[7] = EightValues{};
}

}  // namespace

BitWindow refill_bytewise(DecoderState& state, BitWindow window)
{
    const uint8_t* end = state.input_end;
    while (window.count < 56 && window.next < end) {
        uint8_t byte = *window.next;
        if (byte == MARKER_PREFIX) {
            if (end - window.next < 2 || window.next[1] != STUFFED_ZERO) {
                window.blocked = window.next;
                break;
            }
            if (window.stuffed != nullptr) {
                int64_t first_pair = (window.stuffed - state.input_pos) * 8;
                if (window_position(state, window) <= first_pair)
                    break;
                move_reader(state, window);
                window = open_window(state);
                continue;
            }
            window.stuffed = window.next;
            window.next += 2;
        } else {
            ++window.next;
        }
        window.bits |= uint64_t{byte} << (56 - window.count);
        window.count += 8;
    }
    if (window.next == end)
        window.blocked = end;
    return window;
}

namespace {

[[gnu::noinline]] uint8_t decode_huffman_at(DecoderState& state, const HuffmanTable& table,
                                            BitWindow window)
{
    move_reader(state, window);
    return decode_huffman(state, table);
}

[[gnu::noinline]] uint16_t receive_bits_at(DecoderState& state, uint8_t count, BitWindow window)
{
    move_reader(state, window);
    return receive_bits(state, count);
}

// The symbol whose lookup entry is `entry`: from the entry, from the
// per-length arrays for a code longer than the lookup, or bit by bit.
[[gnu::always_inline]] inline uint8_t decode_symbol(DecoderState& state, BitWindow& window,
                                                    const HuffmanTable& table, uint32_t entry)
{
    int length = lookup_code_length(entry);
    if (length != 0 && length <= window.count) {
        take(window, length);
        return lookup_symbol(entry);
    }
    if (length == 0 && window.count >= 16) {
        for (int L = HUFFMAN_LOOKUP_BITS; L < 16; ++L) {
            uint16_t code = static_cast<uint16_t>(peek(window, L + 1));
            if (table.max_code[L] != -1 && code <= static_cast<uint16_t>(table.max_code[L])) {
                take(window, L + 1);
                int32_t index =
                    table.first_index[L] + code - static_cast<uint16_t>(table.min_code[L]);
                return index >= 0 && index < table.total ? table.symbols[index] : 0;
            }
        }
        take(window, 16);
        return 0;
    }
    uint8_t symbol = decode_huffman_at(state, table, window);
    window = open_window(state);
    refill(state, window);
    return symbol;
}

[[gnu::always_inline]] inline uint16_t receive_value(DecoderState& state, BitWindow& window,
                                                     uint8_t count)
{
    if (count == 0)
        return 0;
    if (count <= 16 && count <= window.count) {
        uint16_t value = static_cast<uint16_t>(peek(window, count));
        take(window, count);
        return value;
    }
    uint16_t value = receive_bits_at(state, count, window);
    window = open_window(state);
    refill(state, window);
    return value;
}

// What the blocks of one scan component take, looked up once for a run.
struct BlockPlan {
    const HuffmanTable* dc_table;
    const HuffmanTable* ac_table;
    const uint16_t* q;
    int16_t* predictor;
    uint8_t blocks;  // in one MCU
    BlockKind kind;
};

// The block kind of a component at the output size.
BlockKind block_kind(const DecoderState& state, uint8_t component)
{
    if (!state.components[component].decode)
        return BlockKind::COEFFICIENTS;
    return state.size_mode == SIZE_HALF ? BlockKind::HALF : BlockKind::FULL;
}

BlockPlan block_plan(DecoderState& state, uint8_t component, uint8_t scan_index)
{
    const ScanComponent& scan = state.scan_components[scan_index];
    const ComponentInfo& info = state.components[component];
    return {&state.huffman_tables[scan.dc_table],
            &state.huffman_tables[AC_TABLE_BASE + scan.ac_table],
            state.quant_tables[info.quant_table].values,
            &state.dc_predictors[component],
            info.blocks,
            block_kind(state, component)};
}

// One block at block_pos through the window, which the reader's state does
// not follow: the caller moves the reader at the end.
template <BlockKind KIND>
[[gnu::always_inline]] inline bool decode_block_in(DecoderState& state, BitWindow& window,
                                                   const BlockPlan& plan)
{
    // A dropped block's values go to block_pos's block, uncleared, again
    // and again.
    int16_t* block = state.block_pos;
    if constexpr (KIND != BlockKind::DROPPED) {
        state.block_pos += BLOCK_VALUES;
        clear_block(block);
    }
    const uint16_t* q = plan.q;
    refill(state, window);

    // DC: a size below 16 is taken whole with its magnitude bits where they
    // lie in the lookup's string.
    const HuffmanTable& dc_table = *plan.dc_table;
    uint32_t entry = dc_table.lookup[peek(window, HUFFMAN_LOOKUP_BITS)];
    uint8_t size = lookup_symbol(entry);
    uint32_t whole = lookup_take(entry);
    int16_t diff;
    if (size < 16 && whole - 1 < static_cast<uint32_t>(window.count)) [[likely]] {
        take(window, static_cast<int>(whole));
        diff = lookup_value(entry);
    } else {
        size = decode_symbol(state, window, dc_table, entry);
        uint16_t dc_bits = receive_value(state, window, size);
        diff = size != 0 ? extend(dc_bits, size) : static_cast<int16_t>(dc_bits);
    }
    int16_t dc = static_cast<int16_t>(*plan.predictor + diff);
    *plan.predictor = dc;

    const HuffmanTable& ac_table = *plan.ac_table;
    const uint32_t* ac_lookup = ac_table.lookup;
    const uint32_t* ac_steps = ac_table.steps;
    for (unsigned k = 1;;) {
        if (window.count < 32)
            refill(state, window);
        const uint32_t string = peek(window, HUFFMAN_LOOKUP_BITS);
        // One or two symbols in one step, unless they reach the block's last
        // position, which the symbol by symbol path below treats. The second
        // value is stored first: a step of one symbol stores its 0 where the
        // first value then goes.
        const uint32_t step = ac_steps[string];
        const unsigned first = k + step_first_run(step);
        const unsigned second = first + step_second_gap(step);
        if (step_take(step) - 1 < static_cast<uint32_t>(window.count) && second < 63) [[likely]] {
            take(window, static_cast<int>(step_take(step)));
            block[zigzag_order[second]] = step_second_value(step);
            block[zigzag_order[first]] = step_first_value(step);
            if (step_ends_block(step))
                break;
            k = second + 1;
            continue;
        }
        entry = ac_lookup[string];
        whole = lookup_take(entry);
        unsigned position;
        int16_t value;
        if (whole - 1 < static_cast<uint32_t>(window.count)) [[likely]] {
            take(window, static_cast<int>(whole));
            unsigned run = lookup_symbol(entry) >> 4;
            position = k + run;
            value = lookup_value(entry);
            // Size 0: the end of the block, unless a run of 16 zeros, which
            // stores a zero 15 on and goes on after it.
            if (value == 0 && run != 15) [[unlikely]]
                break;
        } else {
            uint8_t rs = decode_symbol(state, window, ac_table, entry);
            uint8_t run = rs >> 4;
            uint8_t s = rs & 0x0F;
            if (s == 0) {
                if (run != 15)
                    break;
                k += 16;
                if (k > 63)
                    break;
                continue;
            }
            position = k + run;
            value = extend(receive_value(state, window, s), s);
        }
        // Position 63 is the last; a run past it ends the damaged block.
        if (position >= 63) [[unlikely]] {
            if (position == 63)
                block[63] = value;
            break;
        }
        block[zigzag_order[position]] = value;
        k = position + 1;
    }

    if constexpr (KIND == BlockKind::DROPPED)
        return false;
    if constexpr (KIND == BlockKind::COEFFICIENTS) {
        block[0] = dc;
        return false;
    }
    bool any_ac = any_ac_value(block);
    int16_t dequantised = static_cast<int16_t>(dc * static_cast<int16_t>(q[0]));
    int16_t flat = static_cast<int16_t>(dequantised >> 3);
    if constexpr (KIND == BlockKind::FULL) {
        if (any_ac) {
            dequantise_all(block, q);
            block[0] = dequantised;
            return true;
        }
        for (int i = 0; i < BLOCK_VALUES; ++i)
            block[i] = flat;
        return false;
    }
    if (any_ac) {
        block[0] = dc;
        dequantise_top_left(block, q);
        return true;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            block[8 * r + c] = flat;
    return false;
}

[[gnu::always_inline]] inline bool decode_block_in(DecoderState& state, BitWindow& window,
                                                   const BlockPlan& plan)
{
    switch (plan.kind) {
    case BlockKind::FULL:
        return decode_block_in<BlockKind::FULL>(state, window, plan);
    case BlockKind::HALF:
        return decode_block_in<BlockKind::HALF>(state, window, plan);
    case BlockKind::COEFFICIENTS:
    case BlockKind::DROPPED:
        break;
    }
    return decode_block_in<BlockKind::COEFFICIENTS>(state, window, plan);
}

}  // namespace

bool decode_block_coefficients_fast(DecoderState& state, uint8_t component, uint8_t scan_index)
{
    BitWindow window = open_window(state);
    bool due = decode_block_in(state, window, block_plan(state, component, scan_index));
    move_reader(state, window);
    return due;
}

namespace {

// A run of one-block MCUs (a gray scan) of one block kind. The window is
// local to the loop, so that it stays in registers.
template <BlockKind KIND>
McuRun decode_block_run(DecoderState& state, uint32_t count, int16_t** due)
{
    const BlockPlan plan = block_plan(state, state.scan_components[0].component, 0);
    McuRun run = {0, 0};
    BitWindow window = open_window(state);
    while (run.mcus < count) {
        int16_t* block = state.block_pos;
        bool transform = decode_block_in<KIND>(state, window, plan);
        if (state.error_flag) [[unlikely]]
            break;
        due[run.due] = block;
        run.due += transform;
        ++run.mcus;
    }
    move_reader(state, window);
    return run;
}

using ScanPlans = BlockPlan[std::extent_v<decltype(DecoderState::scan_components)>];

// The block plan of each of the scan's components; returns their count.
uint8_t plan_scan_blocks(DecoderState& state, ScanPlans& plans)
{
    const uint8_t components = state.scan_component_count;
    for (uint8_t i = 0; i < components; ++i)
        plans[i] = block_plan(state, state.scan_components[i].component, i);
    return components;
}

// A run of MCUs whose blocks are dropped.
McuRun drop_mcu_run(DecoderState& state, uint32_t count)
{
    ScanPlans plans;
    const uint8_t components = plan_scan_blocks(state, plans);
    McuRun run = {0, 0};
    BitWindow window = open_window(state);
    while (run.mcus < count) {
        for (uint8_t i = 0; i < components; ++i)
            for (uint8_t b = 0; b < plans[i].blocks; ++b)
                decode_block_in<BlockKind::DROPPED>(state, window, plans[i]);
        if (state.error_flag) [[unlikely]]
            break;
        ++run.mcus;
    }
    move_reader(state, window);
    return run;
}

// A run of MCUs of several blocks.
McuRun decode_mcu_run(DecoderState& state, uint32_t count, int16_t** due)
{
    ScanPlans plans;
    const uint8_t components = plan_scan_blocks(state, plans);
    McuRun run = {0, 0};
    BitWindow window = open_window(state);
    while (run.mcus < count) {
        size_t listed = 0;
        for (uint8_t i = 0; i < components; ++i) {
            for (uint8_t b = 0; b < plans[i].blocks; ++b) {
                int16_t* block = state.block_pos;
                if (decode_block_in(state, window, plans[i]))
                    due[run.due + listed++] = block;
            }
        }
        if (state.error_flag) [[unlikely]]
            break;
        run.due += listed;
        ++run.mcus;
    }
    move_reader(state, window);
    return run;
}

}  // namespace

McuRun decode_mcu_run_coefficients_fast(DecoderState& state, uint32_t count, int16_t** due)
{
    const uint8_t first = state.scan_components[0].component;
    if (state.scan_component_count > 1 || state.components[first].blocks > 1)
        return decode_mcu_run(state, count, due);
    switch (block_kind(state, first)) {
    case BlockKind::FULL:
        return decode_block_run<BlockKind::FULL>(state, count, due);
    case BlockKind::HALF:
        return decode_block_run<BlockKind::HALF>(state, count, due);
    case BlockKind::COEFFICIENTS:
    case BlockKind::DROPPED:
        break;
    }
    return decode_block_run<BlockKind::COEFFICIENTS>(state, count, due);
}

McuRun drop_mcu_run_fast(DecoderState& state, uint32_t count)
{
    return drop_mcu_run(state, count);
}
