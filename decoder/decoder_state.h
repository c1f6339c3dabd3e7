// The one record of decoder state shared by every stage of a decode, and the
// types of its parts. The record is not cleared between decodes: tables and
// local blocks carry over from file to file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "decoder/decode_error.h"
#include "memory/memory.h"

enum ImageType : uint8_t {
    IMAGE_GRAY = 0,
    IMAGE_422 = 1,
    IMAGE_411 = 2,
    IMAGE_444 = 3,
    IMAGE_UNDECIDED = 255,
};

enum SizeMode : uint8_t {
    SIZE_FULL = 0,
    SIZE_HALF = 1,
    SIZE_AUTO = 255,
};

// Bytes read from the file at a time.
constexpr uint16_t INPUT_BUFFER_SIZE = 1000;

// Room for the longest message (the RST one, 35 characters of its own) with
// the longest path Linux accepts (PATH_MAX, 4096); longer texts are cut.
constexpr unsigned ERROR_TEXT_SIZE = 4096 + 64;

constexpr int BLOCK_VALUES = 64;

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

// A Huffman decoding table (T.81 Annex C and F.2.2.3). The three lists live
// in local blocks of their own; `symbols` is null until the id is defined.
struct HuffmanTable {
    LocalSlot symbol_slot;
    LocalSlot length_slot;
    LocalSlot code_slot;
    uint8_t* symbols = nullptr;
    uint16_t* code_lengths = nullptr;
    uint16_t* codes = nullptr;
    uint16_t total = 0;  // symbols held in `symbols`
    int16_t max_code[16];
    int16_t min_code[16];
    int16_t first_index[16];
    // Codes of up to LOOKAHEAD_BITS bits by their leading bits: the code's
    // length << 8 | its symbol, or 0 for a longer code. It only speeds up the
    // decoding; every code decodes as through the arrays above.
    uint16_t lookahead[1 << 9];
};

constexpr int LOOKAHEAD_BITS = 9;

using WindowHandle = void*;

// Called after every MCU row but the last: the window, out_y after the row,
// and out_height. The decoder itself never needs one.
using ProgressHook = void (*)(WindowHandle window, int32_t y, int32_t height);

struct DecoderState {
    // Request.
    WindowHandle window = nullptr;
    bool gray_only = false;
    SizeMode size_mode = SIZE_AUTO;
    const char* file_name = "";  // the path being decoded, for messages
    ProgressHook show_progress = nullptr;
    bool stop_requested = false;  // set by request_decode_stop

    // Status.
    int16_t error_flag = 0;
    char error_text[ERROR_TEXT_SIZE] = {};
    DecodeError error_kind = DecodeError::NONE;  // the report whose text is in error_text
    uint8_t image_done = 0;

    // Buffered input.
    FILE* input_file = nullptr;
    LocalSlot input_slot;
    uint8_t* input_buffer = nullptr;
    uint8_t* input_pos = nullptr;
    uint8_t* input_end = nullptr;
    bool input_eof = false;

    // Frame.
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t component_count = 0;
    ComponentInfo components[4] = {};
    ImageType image_type = IMAGE_UNDECIDED;
    uint8_t gray_output = 0;
    uint16_t block_cols = 0;
    uint16_t block_rows = 0;
    uint32_t mcu_count = 0;  // wider than 16 bits so that every frame size fits
    uint16_t blocks_per_mcu = 0;
    LocalSlot mcu_slot;
    int16_t* mcu_buffer = nullptr;

    // Tables.
    QuantTable quant_tables[4] = {};
    HuffmanTable huffman_tables[HUFFMAN_TABLE_IDS];
    uint16_t code_counts[16] = {};

    // Scan.
    uint8_t scan_component_count = 0;
    ScanComponent scan_components[4] = {};
    uint16_t restart_interval = 0;

    // Entropy decoding.
    int16_t dc_predictors[4] = {};
    uint8_t bit_mask = 0;
    bool byte_checked = false;  // the current byte has had its marker check
    int16_t* block_pos = nullptr;

    // Image and output. Grid and cursor fields are 32-bit so that frames up
    // to 65535 x 65535 keep exact positions.
    GlobalHandle dib_handle = nullptr;
    uint8_t* pixel_origin = nullptr;
    uint16_t out_width = 0;
    uint16_t out_height = 0;
    uint32_t row_stride = 0;
    int32_t grid_width = 0;
    int32_t grid_height = 0;
    int32_t out_x = 0;
    int32_t out_y = 0;
    uint16_t colour_index_table[768] = {};
};
