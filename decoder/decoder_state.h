// The one record of decoder state shared by every stage of a decode, and the
// types of its parts. The record is not cleared between decodes: tables and
// local blocks carry over from file to file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "decoder/code_paths.h"
#include "decoder/decode_error.h"
#include "decoder/decoder.h"
#include "decoder/scan_store.h"
#include "memory/memory.h"
#include "output/output_state.h"
#include "transform/idct_batch.h"

// Bytes read from the file at a time.
constexpr uint16_t INPUT_BUFFER_SIZE = 1000;

// Room for the longest message (the RST one, 35 characters of its own) with
// the longest path Linux accepts (PATH_MAX, 4096); longer texts are cut.
constexpr unsigned ERROR_TEXT_SIZE = 4096 + 64;

// One frame component (T.81 B.2.2).
struct ComponentInfo {
    uint8_t id;
    uint8_t h_samp;
    uint8_t v_samp;
    uint8_t quant_table;
    uint8_t blocks;  // 8x8 blocks of this component in one MCU
    bool decode;     // dequantise and transform, or only entropy-decode
};

// One component of the current scan (T.81 B.2.3).
struct ScanComponent {
    uint8_t selector;
    uint8_t component;  // index into DecoderState::components
    uint8_t dc_table;   // Huffman id dc_table
    uint8_t ac_table;   // Huffman id AC_TABLE_BASE + ac_table
};

// Huffman tables by id: the four DC destinations, then the four AC ones.
constexpr uint8_t AC_TABLE_BASE = 4;
constexpr int HUFFMAN_TABLE_IDS = 2 * AC_TABLE_BASE;

// Quantisation values in natural (row-major) order.
struct QuantTable {
    uint16_t values[BLOCK_VALUES];
};

constexpr int HUFFMAN_LOOKUP_BITS = 11;

// The step table of a table without one: no string holds a step.
inline constexpr uint32_t NO_STEPS[1 << HUFFMAN_LOOKUP_BITS] = {};

// A Huffman decoding table (T.81 Annex C and F.2.2.3). The three lists live
// in local blocks of their own; `symbols` is null until the id is defined.
struct HuffmanTable {
    LocalSlot symbol_slot;
    LocalSlot length_slot;
    LocalSlot code_slot;
    LocalSlot step_slot;
    uint8_t* symbols = nullptr;
    uint16_t* code_lengths = nullptr;
    uint16_t* codes = nullptr;
    uint16_t total = 0;  // symbols held in `symbols`
    int16_t max_code[16] = {};
    int16_t min_code[16] = {};
    int16_t first_index[16] = {};
    // What the decoding arrays give for each string of HUFFMAN_LOOKUP_BITS
    // bits (decoder/huffman_lookup.h); it only speeds up the decoding.
    uint32_t lookup[1 << HUFFMAN_LOOKUP_BITS] = {};
    // For an AC table: the one or two symbols that each string begins with,
    // taken in one step (decoder/huffman_lookup.h), in a local block of its
    // own that the threads' copies share as they share the symbols.
    const uint32_t* steps = NO_STEPS;
};

struct McuPipeline;

// Input bytes between two calls of the request's idle hook.
constexpr uint32_t IDLE_HOOK_BYTES = 65536;

struct DecoderState {
    // The decode under way: what was asked (its code paths among it), and
    // the size drawn (SIZE_FULL until the frame header has resolved the
    // request's).
    DecodeRequest request;
    SizeMode size_mode = SIZE_FULL;
    bool stop_requested = false;  // the request's stop hook answered true

    // Status.
    int16_t error_flag = 0;
    char error_text[ERROR_TEXT_SIZE] = {};
    DecodeError error_kind = DecodeError::NONE;  // the report whose text is in error_text

    // Buffered input.
    FILE* input_file = nullptr;
    LocalSlot input_slot;
    uint8_t* input_buffer = nullptr;
    uint8_t* input_pos = nullptr;
    uint8_t* input_end = nullptr;
    bool input_eof = false;
    uint64_t input_offset = 0;  // bytes read from the file so far
    uint64_t idle_offset = 0;   // IDLE_HOOK_BYTES times the idle hooks run
    // Bytes of the file read ahead of the input buffer (by the parallel
    // decoding of restart intervals), which the next fills take before the
    // file's own; none when equal.
    const uint8_t* ahead_pos = nullptr;
    const uint8_t* ahead_end = nullptr;

    // Frame.
    uint8_t frame_marker = 0;  // the stream's first SOFn code, 0 before one
    uint16_t width = 0;        // the frame's size in samples
    uint16_t height = 0;
    uint8_t component_count = 0;
    ComponentInfo components[4] = {};
    ImageType image_type = IMAGE_UNDECIDED;
    uint16_t block_cols = 0;
    uint16_t block_rows = 0;
    uint32_t mcu_count = 0;  // wider than 16 bits so that every frame size fits
    uint16_t blocks_per_mcu = 0;
    LocalSlot mcu_slot;  // holds output.mcu_buffer
    // The kernels of paths.transforms (null: the reference), taken when the
    // frame starts as output.kernels are.
    const TransformKernels* transform_kernels = nullptr;

    // Tables.
    QuantTable quant_tables[4] = {};
    HuffmanTable huffman_tables[HUFFMAN_TABLE_IDS];
    uint16_t code_counts[16] = {};

    // Scan.
    uint8_t scan_component_count = 0;
    ScanComponent scan_components[4] = {};
    uint16_t restart_interval = 0;
    ScanStore scans;

    // Entropy decoding.
    int16_t dc_predictors[4] = {};
    uint8_t bit_mask = 0;
    bool byte_checked = false;  // the current byte has had its marker check
    int16_t* block_pos = nullptr;

    // The batches (and threads) of the pipelined MCU loop during a frame.
    McuPipeline* pipeline = nullptr;

    // The picture and its output: the MCU buffer, the DIB, the cursor, the
    // progress hook and image_done.
    OutputState output;
};
