// The pipelined MCU loop beside the decode driver's plain one: a scan's MCUs
// are entropy-decoded and dequantised into a batch of at most one MCU row,
// the batch's blocks go through the inverse transform together, and then its
// MCUs are stored in order. A batch is handed on at the MCU that ends a row,
// so progress calls, stop requests and image_done fall where the plain loop
// has them; the DIB, the cursor and every state field end as it leaves them.
#pragma once

#include "decoder/decoder_state.h"

// Sets the pipeline up for a frame whose header has been read and whose DIB
// is locked, unless the paths ask for the plain loop or its memory cannot be
// had: the plain loop then serves the frame.
void start_pipeline(DecoderState& state);
// Releases it at the end of the frame.
void stop_pipeline(DecoderState& state);

// Called after each scan header: decides whether the scan's MCUs go through
// the pipeline. Scans that leave blocks of the MCU buffer to earlier data,
// and those after the last MCU row, take the plain loop.
void begin_pipelined_scan(DecoderState& state);
bool pipelined_scan(const DecoderState& state);
// decode_mcu_run of a pipelined scan, the predictors already reset. The MCUs
// of an unfinished row may still wait in the batch when it returns.
bool decode_pipelined_run(DecoderState& state, uint32_t count);
// In decode_mcu_run of restart interval `index` (0 without them), `done` of
// its `count` MCUs decoded: the MCUs that the threads decoding the scan's
// intervals or chunks side by side (decoder/parallel_intervals.h) hand over
// next, 0 when the decoding thread must decode the rest. Scans take them
// where the picture gains, at either size, instead of the batches.
uint32_t take_pipelined_mcus(DecoderState& state, uint32_t index, uint32_t done, uint32_t count);
// Stores the MCUs still waiting; ends every pipelined scan, a failed one too.
void end_pipelined_scan(DecoderState& state);
