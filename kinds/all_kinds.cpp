/*
 * Decodes with load_jpeg first and, when the mode is on and the file's kind is refused, decodes it
 * again through libjpeg from the replayed input. With the mode off, a refusal that the mode would
 * lift only gains a mention in its hint. Both ways judge the refusal by what load_jpeg left in the
 * state.
 */
#include "kinds/all_kinds.h"

#include <cstdio>

#include "decoder/decoder_state.h"
#include "decoder/error_report.h"
#include "decoder/marker_codes.h"
#include "decoder/refusal_hint.h"
#include "kinds/drawn_layout.h"
#include "kinds/kind_messages.h"
#include "kinds/libjpeg_decode.h"
#include "kinds/replayable_input.h"

namespace {

// Added to the hint of a refusal that the mode lifts.
constexpr const char* ALL_KINDS_MENTION = " (--all-kinds shows it)";

// Whether the libjpeg path draws the kind that load_jpeg just refused:
// extended and progressive frames, Huffman or arithmetic-coded, and three
// components whose chroma is 1x1 against their luma in lowest terms.
bool shown_with_all_kinds(const DecoderState& state)
{
    // SOF1, SOF2, SOF9 and SOF10 (T.81 Table B.1).
    constexpr uint8_t READ_BY_LIBJPEG[] = {SOF0 + 1, SOF0 + 2, SOF0 + 9, SOF0 + 10};
    for (uint8_t code : READ_BY_LIBJPEG)
        if (state.frame_marker == code)
            return true;
    // Only a baseline frame of three components goes on to the sampling test; other markers and
    // counts get no mention.
    if (state.frame_marker != SOF0 || state.component_count != 3)
        return false;
    ComponentSampling sampling[3];
    for (unsigned i = 0; i < 3; ++i)
        sampling[i] = {state.components[i].h_samp, state.components[i].v_samp};
    reduce_sampling(sampling, 3);
    DrawnLayout layout;
    return choose_drawn_layout(sampling, 3, layout);
}

DecodeResult replay_refused(const DecodeRequest& request)
{
    char detail[160];
    std::snprintf(detail, sizeof detail, kind_message_format(KindMessage::REPLAY_TOO_LONG),
                  static_cast<unsigned long long>(REPLAY_LIMIT >> 20));
    char text[ERROR_TEXT_SIZE];
    DecodeError failure = kind_message_error(KindMessage::REPLAY_TOO_LONG);
    std::snprintf(text, sizeof text, error_format(failure), request.name, detail);
    DecodeResult result;
    result.error = failure;
    result.message = text;
    return result;
}

}  // namespace

bool all_kinds_available()
{
    return true;
}

DecodeResult load_jpeg_of_any_kind(DecoderState* state, const DecodeRequest& request,
                                   bool all_kinds)
{
    // A null state also goes this way, because the code below reads the state after load_jpeg.
    if (!all_kinds || state == nullptr) {
        DecodeResult result = load_jpeg(state, request);
        if (state != nullptr && result.dib == nullptr && refused_for_kind(*state) &&
            shown_with_all_kinds(*state))
            result.hint += ALL_KINDS_MENTION;
        return result;
    }
    ReplayableInput input;
    DecodeRequest first = request;
    // The first pass has to read through the replayable stream, so the path is cleared, but only
    // in this copy: the second decode and the replay message take the caller's own request.
    first.path = nullptr;
    first.stream = start_replayable_input(request, input);
    DecodeResult result = load_jpeg(state, first);
    // A stopped decode, or a failure that is not a refusal of the kind, keeps load_jpeg's result.
    if (result.dib == nullptr && !result.stopped && refused_for_kind(*state)) {
        SecondReading reading;
        if (replay_input(input, reading))
            result = decode_through_libjpeg(*state, request, reading);
        else
            result = replay_refused(request);
    }
    // Closed only now, because the second decode works on a reading made from this input.
    close_replayable_input(input);
    return result;
}
