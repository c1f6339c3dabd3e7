#include "decoder/decode_hooks.h"

namespace {

// A stop ends the decode at its next MCU or marker, as a failure without a
// message.
void ask_stop(DecoderState& state)
{
    const DecodeRequest& request = state.request;
    if (request.stop != nullptr && request.stop(request.window)) {
        state.stop_requested = true;
        state.error_flag = -1;
    }
}

// The output calls back with the record it was given as its window.
void relay_progress(ProgressWindow record, int32_t y, int32_t height)
{
    DecoderState& state = *static_cast<DecoderState*>(record);
    state.request.show_progress(state.request.window, y, height);
    ask_stop(state);
}

}  // namespace

void install_progress_relay(DecoderState& state)
{
    bool relayed = state.request.show_progress != nullptr;
    state.output.window = relayed ? &state : nullptr;
    state.output.show_progress = relayed ? relay_progress : nullptr;
}

void call_idle_hook(DecoderState& state)
{
    if (state.request.idle == nullptr)
        return;
    state.request.idle(state.request.window);
    ask_stop(state);
}
