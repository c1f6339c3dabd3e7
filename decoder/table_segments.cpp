#include "decoder/error_report.h"
#include "decoder/huffman_table.h"
#include "decoder/input_buffer.h"
#include "decoder/segment_parsers.h"
#include "decoder/zigzag.h"

// The bytes of a table segment behind its length field: the length less 2,
// or none for a length below 2. False when the file ended.
static bool read_segment_length(DecoderState& state, uint16_t& remainder)
{
    uint16_t length = read_word(state);
    if (state.error_flag)
        return false;
    remainder = length < 2 ? 0 : static_cast<uint16_t>(length - 2);
    return true;
}

// Quantisation tables (T.81 B.2.4.1), stored in natural order. A table that
// runs past the segment's end is refused, and so is a remainder too short
// for a whole table.
bool parse_quant_tables(DecoderState& state)
{
    uint16_t remainder = 0;
    if (!read_segment_length(state, remainder))
        return false;
    while (remainder > 0) {
        uint8_t precision = 0;
        uint8_t id = 0;
        read_nibbles(state, precision, id);
        if (state.error_flag)
            return false;
        // The table byte and 64 entries of one or two bytes.
        uint16_t table_size = precision != 0 ? 129 : 65;
        if (id > 3 || remainder < table_size) {
            report_bad_table(state);
            return false;
        }
        uint16_t* values = state.quant_tables[id].values;
        if (precision != 0) {
            for (int k = 0; k < 64; ++k)
                values[zigzag_order[k]] = read_word(state);
        } else {
            for (int k = 0; k < 64; ++k)
                values[zigzag_order[k]] = read_byte(state);
        }
        remainder = static_cast<uint16_t>(remainder - table_size);
        if (state.error_flag)
            return false;
    }
    return true;
}

// Huffman tables (T.81 B.2.4.2). The table byte holds the class (0 DC, 1 AC)
// and the destination (0 to 3); DC tables take ids 0 to 3, AC tables
// AC_TABLE_BASE on. Tables must fit the segment as quantisation tables do.
bool parse_huffman_tables(DecoderState& state)
{
    uint16_t remainder = 0;
    if (!read_segment_length(state, remainder))
        return false;
    while (remainder > 0) {
        uint8_t table_byte = read_byte(state);
        if (state.error_flag)
            return false;
        uint8_t table_class = table_byte >> 4;
        uint8_t destination = table_byte & 0x0F;
        if (table_class > 1 || destination > 3) {
            report_bad_table(state);
            return false;
        }
        uint8_t id =
            table_class == 0 ? destination : static_cast<uint8_t>(AC_TABLE_BASE + destination);

        uint16_t total = 0;
        for (uint16_t& count : state.code_counts) {
            count = read_byte(state);
            total = static_cast<uint16_t>(total + count);
        }
        if (state.error_flag)
            return false;
        // Symbols are bytes, so a table never needs more than 256 codes. The
        // table byte, the counts and the symbols must lie inside the segment.
        if (total > 256 || remainder < total + 17) {
            report_bad_table(state);
            return false;
        }

        // The table has no symbols until it is built; its lookup is made
        // once, by the build or, when the segment fails first, to match.
        HuffmanTable& table = state.huffman_tables[id];
        table.total = 0;
        table.symbols = static_cast<uint8_t*>(local_block(table.symbol_slot, total));
        if (table.symbols == nullptr) {
            forget_huffman_codes(table);
            report_out_of_memory(state);
            return false;
        }
        for (uint16_t i = 0; i < total; ++i)
            table.symbols[i] = read_byte(state);
        if (state.error_flag) {
            forget_huffman_codes(table);
            return false;
        }

        remainder = static_cast<uint16_t>(remainder - (total + 17));
        if (!build_huffman_table(state, id, total))
            return false;
    }
    return true;
}

// Stops at the end of the file, where the readers yield 0 without moving
// and would report the end again for every byte left.
static void skip_bytes(DecoderState& state, uint16_t count)
{
    for (uint16_t i = 0; i < count && state.error_flag == 0; ++i)
        read_byte(state);
}

// Comment (T.81 B.2.4.5): passed over by its length.
bool skip_comment(DecoderState& state)
{
    uint16_t length = read_word(state);
    if (state.error_flag)
        return false;
    skip_bytes(state, static_cast<uint16_t>(length - 2));
    return state.error_flag == 0;
}

// Application segment (T.81 B.2.4.6): passed over by its length.
bool skip_app_segment(DecoderState& state)
{
    uint16_t length = read_word(state);
    skip_bytes(state, static_cast<uint16_t>(length - 2));
    return state.error_flag == 0;
}
