#include "decoder/block_decoder.h"

#include "decoder/error_report.h"
#include "decoder/input_buffer.h"
#include "decoder/marker_codes.h"
#include "decoder/zigzag.h"
#include "transform/idct.h"
#include "transform/idct_batch.h"

namespace {

constexpr int MARKER_MET = -1;

// Moves the reader on to the next byte of the buffer, refilling it when the
// end is reached. False when no byte is left in the file.
bool advance_byte(DecoderState& state)
{
    ++state.input_pos;
    if (state.input_pos == state.input_end)
        refill_input(state);
    return state.input_pos != state.input_end;
}

// Marker check of a new current byte (T.81 F.1.2.3): FF 00 is a stuffed data
// byte 0xFF; any other FF xx is a marker, which has no place in the data.
// DNL is not supported and counts as such a marker.
int check_current_byte(DecoderState& state)
{
    if (*state.input_pos != MARKER_PREFIX)
        return 0;
    if (!advance_byte(state))
        return 0;
    uint8_t code = *state.input_pos;
    if (code == STUFFED_ZERO) {
        *state.input_pos = MARKER_PREFIX;
        return 0;
    }
    report_misplaced_marker(state, code);
    state.bit_mask = 0x80;
    return MARKER_MET;
}

// The next bit, or MARKER_MET. Past the end of the file the reader yields
// 0 bits without moving; the decode has failed by then.
int read_bit(DecoderState& state)
{
    if (state.bit_mask == 0) {
        state.bit_mask = 0x80;
        state.byte_checked = false;
        if (!advance_byte(state))
            return 0;
    }
    if (!input_available(state))
        return 0;
    if (!state.byte_checked) {
        state.byte_checked = true;
        if (check_current_byte(state) == MARKER_MET)
            return MARKER_MET;
        if (state.input_pos == state.input_end)
            return 0;
    }
    int bit = (*state.input_pos & state.bit_mask) != 0;
    state.bit_mask >>= 1;
    return bit;
}

}  // namespace

// DECODE of T.81 Figure F.16. A string that matches no code within 16 bits,
// or a table without codes, yields symbol 0, as does a marker.
uint8_t decode_huffman(DecoderState& state, const HuffmanTable& table)
{
    uint16_t code = 0;
    for (int L = 0; L < 16; ++L) {
        int bit = read_bit(state);
        if (bit == MARKER_MET)
            return 0;
        code = static_cast<uint16_t>(code << 1 | bit);
        if (table.max_code[L] != -1 && code <= static_cast<uint16_t>(table.max_code[L])) {
            int32_t index = table.first_index[L] + code - static_cast<uint16_t>(table.min_code[L]);
            return index >= 0 && index < table.total ? table.symbols[index] : 0;
        }
    }
    return 0;
}

// RECEIVE of T.81 Figure F.17; a marker ends it with 0.
uint16_t receive_bits(DecoderState& state, uint8_t count)
{
    uint16_t value = 0;
    for (uint8_t i = 0; i < count; ++i) {
        int bit = read_bit(state);
        if (bit == MARKER_MET)
            return 0;
        value = static_cast<uint16_t>(value << 1 | bit);
    }
    return value;
}

namespace {

int16_t dequantise(int16_t value, uint16_t q)
{
    return static_cast<int16_t>(value * static_cast<int16_t>(q));
}

}  // namespace

// One block of baseline Huffman data (T.81 F.2.2), every bit through the
// bit-serial readers, dequantised: everything of decode_block but the
// inverse transform.
bool decode_block_coefficients_reference(DecoderState& state, uint8_t component, uint8_t scan_index)
{
    int16_t* block = state.block_pos;
    const ScanComponent& scan = state.scan_components[scan_index];

    uint8_t size = decode_huffman(state, state.huffman_tables[scan.dc_table]);
    uint16_t dc_bits = receive_bits(state, size);
    int16_t diff = size != 0 ? extend(dc_bits, size) : static_cast<int16_t>(dc_bits);
    state.dc_predictors[component] = static_cast<int16_t>(state.dc_predictors[component] + diff);
    block[0] = state.dc_predictors[component];

    for (int i = 1; i < BLOCK_VALUES; ++i)
        block[i] = 0;
    bool any_ac = false;
    const HuffmanTable& ac_table = state.huffman_tables[AC_TABLE_BASE + scan.ac_table];
    for (int k = 1; k < 64;) {
        uint8_t rs = decode_huffman(state, ac_table);
        uint8_t run = rs >> 4;
        uint8_t s = rs & 0x0F;
        if (s == 0) {
            if (run != 15)
                break;
            k += 16;
            continue;
        }
        k += run;
        uint16_t magnitude = receive_bits(state, s);
        // A run past the last coefficient has no place in the block: the
        // data is damaged, and the block ends there.
        if (k > 63)
            break;
        block[zigzag_order[k]] = extend(magnitude, s);
        any_ac = true;
        ++k;
    }

    state.block_pos += BLOCK_VALUES;
    return prepare_block(state, component, block, any_ac);
}

bool prepare_block(const DecoderState& state, uint8_t component, int16_t* block, bool any_ac)
{
    const ComponentInfo& info = state.components[component];
    if (!info.decode)
        return false;
    const uint16_t* q = state.quant_tables[info.quant_table].values;
    bool half = state.size_mode == SIZE_HALF;
    if (!any_ac) {
        int16_t flat = static_cast<int16_t>(dequantise(block[0], q[0]) >> 3);
        if (half) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    block[8 * r + c] = flat;
        } else {
            for (int i = 0; i < BLOCK_VALUES; ++i)
                block[i] = flat;
        }
        return false;
    }
    if (half) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                block[8 * r + c] =
                    static_cast<int16_t>(dequantise(block[8 * r + c], q[8 * r + c]) >> 3);
    } else {
        for (int i = 0; i < BLOCK_VALUES; ++i)
            block[i] = dequantise(block[i], q[i]);
    }
    return true;
}

bool decode_block_coefficients(DecoderState& state, uint8_t component, uint8_t scan_index)
{
    if (state.request.paths.fast_entropy)
        return decode_block_coefficients_fast(state, component, scan_index);
    return decode_block_coefficients_reference(state, component, scan_index);
}

size_t decode_mcu_coefficients_reference(DecoderState& state, int16_t** due)
{
    size_t count = 0;
    for (uint8_t i = 0; i < state.scan_component_count; ++i) {
        uint8_t c = state.scan_components[i].component;
        for (uint8_t b = 0; b < state.components[c].blocks; ++b) {
            int16_t* block = state.block_pos;
            if (decode_block_coefficients_reference(state, c, i))
                due[count++] = block;
        }
    }
    return count;
}

McuRun decode_mcu_run_coefficients_reference(DecoderState& state, uint32_t count, int16_t** due)
{
    McuRun run = {0, 0};
    while (run.mcus < count) {
        size_t listed = decode_mcu_coefficients_reference(state, due + run.due);
        if (state.error_flag)
            break;
        run.due += listed;
        ++run.mcus;
    }
    return run;
}

McuRun decode_mcu_run_coefficients(DecoderState& state, uint32_t count, int16_t** due)
{
    if (state.request.paths.fast_entropy)
        return decode_mcu_run_coefficients_fast(state, count, due);
    return decode_mcu_run_coefficients_reference(state, count, due);
}

McuRun drop_mcu_run(DecoderState& state, uint32_t count, int16_t** due)
{
    if (state.request.paths.fast_entropy)
        return drop_mcu_run_fast(state, count);
    return decode_mcu_run_coefficients_reference(state, count, due);
}

void transform_block(const DecoderState& state, int16_t* block)
{
    if (state.size_mode == SIZE_HALF)
        idct_4x4_reduced(block);
    else
        idct_8x8(block);
}

void transform_blocks(const DecoderState& state, int16_t* const* blocks, size_t count)
{
    if (state.size_mode == SIZE_HALF)
        idct_4x4_reduced_listed(state.transform_kernels, blocks, count);
    else
        idct_8x8_listed(state.transform_kernels, blocks, count);
}

void decode_block(DecoderState& state, uint8_t component, uint8_t scan_index)
{
    int16_t* block = state.block_pos;
    if (decode_block_coefficients(state, component, scan_index))
        transform_block(state, block);
}
