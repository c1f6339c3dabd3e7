// Control flow of a decode: stream, frame and scan levels, restart intervals
// and MCUs. The routines with a result give true for success.
#pragma once

#include "decoder/decoder_state.h"

bool decode_stream(DecoderState& state);
bool decode_frame(DecoderState& state);
bool decode_scan(DecoderState& state);
bool decode_mcu_run(DecoderState& state, uint32_t count);
void decode_mcu(DecoderState& state);
bool dispatch_marker(DecoderState& state, uint8_t code);
void reset_predictors(DecoderState& state);
