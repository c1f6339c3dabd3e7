// Restart intervals decoded side by side. A scan's entropy-coded segments
// are found in the file read ahead (a byte scan for the markers after them);
// threads decode and store runs of them, each from its first byte, while the
// decoding thread runs its plain loop of intervals as ever and, at each
// interval a thread has decoded without a report, takes that decode over
// instead of decoding: it moves the reader and the cursor over the MCUs, the
// cursor's progress calls included, and reads the restart marker after them
// itself. Where no thread's decode fits (a damaged or missing segment, an
// interval the window cannot hold) the interval is decoded here, so that
// every report, and where the decode ends, is the plain loop's.
#pragma once

#include "decoder/decoder_state.h"
#include "decoder/mcu_batch.h"

struct ParallelIntervals;

// Sets up `threads` threads for the frame's scans, or null when the memory
// or the threads cannot be had.
ParallelIntervals* start_parallel_intervals(DecoderState& state, unsigned threads,
                                            const BatchFormat& format, uint32_t batch_capacity);
// Ends them, after the file position is given back what was read ahead.
void stop_parallel_intervals(DecoderState& state, ParallelIntervals* intervals);

// The scan's intervals go to the threads until end_parallel_scan.
void begin_parallel_scan(ParallelIntervals& intervals);
// Waits for the threads' work of the scan.
void end_parallel_scan(ParallelIntervals& intervals);

// In decode_mcu_run of interval `index` of `count` MCUs (the scan, without
// restart intervals), `done` of them decoded: the MCUs that the decoding
// thread has taken over next from the threads, reader, predictors and cursor
// as if it had decoded and stored them; 0 when it must decode the rest
// itself. An interval is taken whole, or up to a stop request or the
// picture's end; a scan without restart intervals (decoder/speculative_scan.h)
// piece by piece.
uint32_t take_decoded_mcus(DecoderState& state, ParallelIntervals& intervals, uint32_t index,
                           uint32_t done, uint32_t count);
