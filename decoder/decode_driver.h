// Control flow of a decode: stream, frame and scan levels, restart intervals
// and MCUs.
#pragma once

#include "decoder/decoder_state.h"

int16_t decode_stream(DecoderState& state);
int16_t decode_frame(DecoderState& state);
int16_t decode_scan(DecoderState& state);
int16_t decode_mcu_run(DecoderState& state, uint32_t count);
void decode_mcu(DecoderState& state);
int16_t dispatch_marker(DecoderState& state, uint8_t code);
void reset_predictors(DecoderState& state);
