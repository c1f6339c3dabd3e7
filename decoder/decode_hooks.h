// The request's hooks as the decode calls them: after each progress or idle
// call, the stop hook is asked whether the decode is to end.
#pragma once

#include "decoder/decoder_state.h"

// Points the output's progress hook at the request's, through the decoder,
// when the request has one.
void install_progress_relay(DecoderState& state);

// Calls the request's idle hook, if any, and asks the stop hook.
void call_idle_hook(DecoderState& state);
