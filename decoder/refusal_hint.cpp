/*
 * Turns the state left by a failed decode into a sentence on the kind of JPEG it met. refusal_hint
 * tells two causes apart by error_kind and frame_marker: a frame type other than SOF0, named from
 * FRAME_KINDS, or a baseline frame whose component entries frame_layout_hint puts into words.
 * Nothing is remembered here, so the question must be asked while the state still holds the failed
 * decode's values.
 */
#include "decoder/refusal_hint.h"

#include <cstdio>

#include "decoder/marker_codes.h"
#include "decoder/segment_parsers.h"

namespace {

// The kinds of frame by their SOFn code (T.81 Table B.1), SOF0 to SOF15.
constexpr const char* FRAME_KINDS[16] = {
    nullptr,                                             // SOF0, baseline
    "an extended sequential JPEG",                       // SOF1
    "a progressive JPEG",                                // SOF2
    "a lossless JPEG",                                   // SOF3
    nullptr,                                             // DHT
    "a hierarchical JPEG",                               // SOF5, differential sequential
    "a hierarchical progressive JPEG",                   // SOF6
    "a hierarchical lossless JPEG",                      // SOF7
    nullptr,                                             // JPG
    "an arithmetic-coded JPEG",                          // SOF9, extended sequential
    "an arithmetic-coded progressive JPEG",              // SOF10
    "an arithmetic-coded lossless JPEG",                 // SOF11
    nullptr,                                             // DAC
    "a hierarchical arithmetic-coded JPEG",              // SOF13
    "a hierarchical arithmetic-coded progressive JPEG",  // SOF14
    "a hierarchical arithmetic-coded lossless JPEG",     // SOF15
};

bool has_zero_sampling(const DecoderState& state)
{
    for (unsigned i = 0; i < state.component_count; ++i)
        if (state.components[i].h_samp == 0 || state.components[i].v_samp == 0)
            return true;
    return false;
}

bool frame_layout_hint(const DecoderState& state, char* text, size_t size)
{
    // A damaged header is no kind of file.
    if (state.component_count == 0 || state.component_count > 4 || has_zero_sampling(state))
        return false;
    const ComponentInfo* c = state.components;
    switch (state.component_count) {
    case 2:
        std::snprintf(text, size,
                      "this JPEG has two components; only gray and three-component "
                      "colour JPEG files are shown");
        return true;
    case 4:
        std::snprintf(text, size,
                      "this JPEG has four components (CMYK or YCCK); only gray and "
                      "three-component colour JPEG files are shown");
        return true;
    case 3:
        // A layout that image_type_of can place was refused for some other reason, so there is no
        // hint to give.
        if (image_type_of(state) != IMAGE_UNDECIDED)
            return false;
        std::snprintf(text, size,
                      "this JPEG is sampled %dx%d, %dx%d, %dx%d; only luma 1x1, 2x1 or 2x2 "
                      "with chroma 1x1 is shown",
                      c[0].h_samp, c[0].v_samp, c[1].h_samp, c[1].v_samp, c[2].h_samp, c[2].v_samp);
        return true;
    // Only a count of 1 gets here, as 0 and counts above 4 have returned before the switch.
    default:
        return false;
    }
}

}  // namespace

const char* frame_kind_name(uint8_t marker)
{
    // The check has to come before the lookup: a code below SOF0 would index in front of the
    // table. SOF2 gives index 2, the progressive entry.
    return is_frame_marker(marker) ? FRAME_KINDS[marker - SOF0] : nullptr;
}

bool refused_for_kind(const DecoderState& state)
{
    // With null and 0 snprintf writes nothing, while the decisions are the very ones that
    // refusal_hint makes for a real buffer, so the two answers agree.
    return refusal_hint(state, nullptr, 0);
}

bool refusal_hint(const DecoderState& state, char* text, size_t size)
{
    if (state.error_kind == DecodeError::MISPLACED_MARKER && state.frame_marker != 0 &&
        state.frame_marker != SOF0) {
        // The stream loop refuses any other frame as soon as it meets it.
        const char* kind = FRAME_KINDS[state.frame_marker - SOF0];
        // A sentence cut to the size still counts as a hint, since the result of snprintf does not
        // change the answer.
        std::snprintf(text, size, "this is %s; only baseline JPEG files are shown", kind);
        return true;
    }
    if (state.error_kind == DecodeError::BAD_VIDEO_FORMAT && state.frame_marker == SOF0)
        return frame_layout_hint(state, text, size);
    return false;
}
