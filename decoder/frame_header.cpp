#include <algorithm>

#include "decoder/error_report.h"
#include "decoder/input_buffer.h"
#include "decoder/segment_parsers.h"
#include "decoder/separate_scans.h"
#include "output/mcu_layout.h"
#include "output/setup_image.h"

namespace {

// Reads the component entries (T.81 B.2.2). False for an entry the decoder
// cannot use: a sampling factor of 0 or a quantisation table above 3.
bool read_components(DecoderState& state)
{
    bool usable = true;
    for (unsigned i = 0; i < state.component_count; ++i) {
        ComponentInfo& c = state.components[i];
        c.id = read_byte(state);
        read_nibbles(state, c.h_samp, c.v_samp);
        c.quant_table = read_byte(state);
        if (c.h_samp == 0 || c.v_samp == 0 || c.quant_table > 3)
            usable = false;
    }
    return usable;
}

struct SamplingRange {
    uint8_t h_min = 255, v_min = 255, h_max = 0, v_max = 0;
};

SamplingRange sampling_range(const DecoderState& state)
{
    SamplingRange range;
    for (unsigned i = 0; i < state.component_count; ++i) {
        const ComponentInfo& c = state.components[i];
        range.h_min = std::min(range.h_min, c.h_samp);
        range.v_min = std::min(range.v_min, c.v_samp);
        range.h_max = std::max(range.h_max, c.h_samp);
        range.v_max = std::max(range.v_max, c.v_samp);
    }
    return range;
}

bool sampled(const ComponentInfo& component, uint8_t h, uint8_t v)
{
    return component.h_samp == h && component.v_samp == v;
}

}  // namespace

// The layouts the colour output draws: chroma sampled 1 x 1 each, and luma
// 2 x 1 (two blocks side by side), 2 x 2 or 1 x 1. Any one component is one
// block per MCU, whatever its sampling factors.
ImageType image_type_of(const DecoderState& state)
{
    if (state.component_count == 1)
        return IMAGE_GRAY;
    const ComponentInfo* c = state.components;
    if (state.component_count != 3 || !sampled(c[1], 1, 1) || !sampled(c[2], 1, 1))
        return IMAGE_UNDECIDED;
    if (sampled(c[0], 2, 2))
        return IMAGE_420;
    if (sampled(c[0], 2, 1))
        return IMAGE_422;
    if (sampled(c[0], 1, 1))
        return IMAGE_444;
    return IMAGE_UNDECIDED;
}

// Frame header, baseline DCT (T.81 B.2.2). Refuses what the pixel output
// cannot lay out: component counts other than 1 and 3, unknown block counts,
// zero sampling factors or picture sizes, table selectors above 3.
bool parse_frame_header(DecoderState& state)
{
    read_word(state);
    read_byte(state);
    state.height = read_word(state);
    state.width = read_word(state);
    state.component_count = read_byte(state);
    if (state.error_flag)
        return false;
    if (state.component_count > 4) {
        report_bad_video_format(state);
        return false;
    }

    bool usable = read_components(state);
    if (state.error_flag)
        return false;
    if (!usable || state.component_count == 0 || state.width == 0 || state.height == 0) {
        report_bad_video_format(state);
        return false;
    }
    return lay_out_frame(state);
}

bool lay_out_frame(DecoderState& state)
{
    // A frame of one component has one block per MCU over its own block
    // grid, whatever its sampling factors say (T.81 A.2.2).
    if (state.component_count == 1) {
        state.components[0].h_samp = 1;
        state.components[0].v_samp = 1;
    }
    const SamplingRange range = sampling_range(state);
    for (unsigned i = 0; i < state.component_count; ++i) {
        ComponentInfo& c = state.components[i];
        c.blocks = static_cast<uint8_t>((c.h_samp / range.h_min) * c.v_samp / range.v_min);
        c.decode = !state.request.gray_only || i == 0;
    }

    state.output.gray_output = state.component_count == 1 || state.request.gray_only;
    state.image_type = image_type_of(state);
    if (state.image_type == IMAGE_UNDECIDED) {
        report_bad_video_format(state);
        return false;
    }

    const McuLayout& layout = mcu_layout(state.image_type);
    state.block_cols = whole_mcu_blocks(blocks_for(state.width), layout.luma_columns);
    state.block_rows = whole_mcu_blocks(blocks_for(state.height), layout.luma_rows);
    state.mcu_count = uint32_t{state.block_cols} / range.h_max * (state.block_rows / range.v_max) *
                      range.h_min * range.v_min;

    state.blocks_per_mcu = 0;
    for (unsigned i = 0; i < state.component_count; ++i)
        state.blocks_per_mcu =
            static_cast<uint16_t>(state.blocks_per_mcu + state.components[i].blocks);

    state.output.mcu_buffer = static_cast<int16_t*>(local_block(
        state.mcu_slot, static_cast<uint16_t>(state.blocks_per_mcu * BLOCK_VALUES * 2)));
    if (state.output.mcu_buffer == nullptr) {
        report_out_of_memory(state);
        return false;
    }
    plan_frame_scans(state, range.h_max, range.v_max);
    const FrameLayout frame = {state.width, state.height, state.block_cols, state.block_rows,
                               state.image_type};
    SizeMode drawn = state.request.size_mode;
    if (!setup_image(state.output, frame, drawn)) {
        report_out_of_memory(state);
        return false;
    }
    state.size_mode = drawn;
    return true;
}
