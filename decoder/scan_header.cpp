#include "decoder/error_report.h"
#include "decoder/input_buffer.h"
#include "decoder/segment_parsers.h"

namespace {

// The first frame component with the given identifier, or -1.
int find_component(const DecoderState& state, uint8_t selector)
{
    for (unsigned c = 0; c < state.component_count; ++c)
        if (state.components[c].id == selector)
            return static_cast<int>(c);
    return -1;
}

bool table_defined(const DecoderState& state, unsigned id)
{
    return state.huffman_tables[id].symbols != nullptr;
}

}  // namespace

// Scan header (T.81 B.2.3). Besides components missing from the frame it
// refuses what the block decoder cannot serve: no components or more than
// four, table selectors above 3 or naming a table never defined, and more
// blocks per MCU than the frame's MCU buffer holds.
bool parse_scan_header(DecoderState& state)
{
    read_word(state);
    state.scan_component_count = read_byte(state);
    if (state.error_flag)
        return false;
    if (state.scan_component_count == 0 || state.scan_component_count > 4) {
        state.scan_component_count = 0;
        report_bad_scan_component(state);
        return false;
    }

    unsigned blocks = 0;
    for (unsigned i = 0; i < state.scan_component_count; ++i) {
        ScanComponent& sc = state.scan_components[i];
        sc.selector = read_byte(state);
        if (state.error_flag)
            return false;
        int component = find_component(state, sc.selector);
        if (component < 0) {
            report_bad_scan_component(state);
            return false;
        }
        sc.component = static_cast<uint8_t>(component);
        read_nibbles(state, sc.dc_table, sc.ac_table);
        blocks += state.components[component].blocks;
        if (sc.dc_table > 3 || sc.ac_table > 3 || !table_defined(state, sc.dc_table) ||
            !table_defined(state, AC_TABLE_BASE + sc.ac_table) || blocks > state.blocks_per_mcu) {
            state.scan_component_count = 0;
            report_bad_scan_component(state);
            return false;
        }
    }

    // Spectral selection and successive approximation: fixed in baseline
    // scans, so passed over.
    read_byte(state);
    read_byte(state);
    read_byte(state);
    return state.error_flag == 0;
}

// Restart interval definition (T.81 B.2.4.4).
bool parse_restart_interval(DecoderState& state)
{
    read_word(state);
    state.restart_interval = read_word(state);
    return state.error_flag == 0;
}
