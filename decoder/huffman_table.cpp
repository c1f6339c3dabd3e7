#include "decoder/huffman_table.h"

#include "decoder/error_report.h"
#include "decoder/huffman_lookup.h"

namespace {

void clear_decoding_arrays(HuffmanTable& table)
{
    for (int L = 0; L < 16; ++L) {
        table.max_code[L] = -1;
        table.min_code[L] = -1;
        table.first_index[L] = -1;
    }
}

// Canonical codes in order of length (T.81 Figures C.1 and C.2). False when
// the counts are not a prefix code: some code does not fit in its length.
bool generate_codes(HuffmanTable& table, const uint16_t* counts, uint16_t total)
{
    uint16_t k = 0;
    for (uint16_t L = 1; L <= 16; ++L)
        for (uint16_t n = 0; n < counts[L - 1]; ++n)
            table.code_lengths[k++] = L;
    table.code_lengths[k] = 0;
    if (total == 0)
        return true;

    uint32_t code = 0;
    uint16_t size = table.code_lengths[0];
    k = 0;
    for (;;) {
        if (code >= (uint32_t{1} << size))
            return false;
        table.codes[k] = static_cast<uint16_t>(code);
        ++code;
        ++k;
        if (table.code_lengths[k] == size)
            continue;
        if (table.code_lengths[k] == 0)
            return true;
        while (size != table.code_lengths[k]) {
            code <<= 1;
            ++size;
        }
    }
}

}  // namespace

void forget_huffman_codes(HuffmanTable& table)
{
    table.total = 0;
    build_huffman_lookup(table);
    table.steps = NO_STEPS;
}

// Builds the decoding arrays of T.81 Figure F.15 from code_counts and the
// symbols already stored for the id. A table whose counts are no prefix code
// is refused and left without codes, so that nothing decodes with it.
bool build_huffman_table(DecoderState& state, uint8_t id, uint16_t total)
{
    HuffmanTable& table = state.huffman_tables[id];
    uint16_t list_bytes = static_cast<uint16_t>((total + 1) * 2);
    table.code_lengths = static_cast<uint16_t*>(local_block(table.length_slot, list_bytes));
    table.codes = static_cast<uint16_t*>(local_block(table.code_slot, list_bytes));
    if (table.code_lengths == nullptr || table.codes == nullptr) {
        forget_huffman_codes(table);
        report_out_of_memory(state);
        return false;
    }

    if (!generate_codes(table, state.code_counts, total)) {
        clear_decoding_arrays(table);
        forget_huffman_codes(table);
        report_bad_table(state);
        return false;
    }

    int16_t j = 0;
    for (int L = 0; L < 16; ++L) {
        uint16_t n = state.code_counts[L];
        if (n == 0) {
            table.max_code[L] = -1;
            table.min_code[L] = -1;
            table.first_index[L] = -1;
            continue;
        }
        table.first_index[L] = j;
        table.min_code[L] = static_cast<int16_t>(table.codes[j]);
        table.max_code[L] = static_cast<int16_t>(table.codes[j + n - 1]);
        j = static_cast<int16_t>(j + n);
    }
    table.total = total;
    build_huffman_lookup(table);
    if (id >= AC_TABLE_BASE) {
        auto* steps = static_cast<uint32_t*>(local_block(table.step_slot, STEP_TABLE_BYTES));
        if (steps == nullptr) {
            forget_huffman_codes(table);
            report_out_of_memory(state);
            return false;
        }
        build_huffman_steps(table, steps);
        table.steps = steps;
    }
    return true;
}
