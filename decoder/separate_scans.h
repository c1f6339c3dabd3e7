// Frames whose components come in separate scans (T.81 A.2.2): a frame
// whose first scan holds every frame component is drawn MCU by MCU as it is
// decoded; any other keeps its decoded blocks until EOI and is drawn then,
// MCU by MCU in the usual order, to the same bytes.
#pragma once

#include "decoder/decoder_state.h"

// At the frame header, once the MCU geometry and the largest sampling
// factors are known: no scan yet, and the block grid of each component.
void plan_frame_scans(DecoderState& state, uint8_t h_max, uint8_t v_max);
// After each scan header: decides at the frame's first scan whether the
// components come separately, and then gets the block store; refuses a
// component sent a second time. Sets the scan's MCU count.
bool begin_scan(DecoderState& state);
// Decodes `count` MCUs of a scan of a frame sent separately into the store.
bool decode_separate_run(DecoderState& state, uint32_t count);
// At EOI: refuses a frame without a scan, or one with a component that no
// scan carried; draws a frame sent separately.
bool finish_frame(DecoderState& state);
// Frees the block store, whatever the frame's outcome.
void release_scan_store(DecoderState& state);
