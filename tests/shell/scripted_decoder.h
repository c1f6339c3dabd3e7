// A stand-in for the decoder, for the shell's tests: each load_jpeg plays
// the next script, making a DIB of the planned size and calling the
// progress and stop hooks as the decoder does, after every MCU row but the
// last.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "decoder/decoder.h"

struct ScriptedDecode {
    int32_t width = 16;
    int32_t height = 16;
    ImageType image_type = IMAGE_GRAY;
    SizeMode resolved_mode = SIZE_FULL;
    int32_t band = 8;                          // output rows per MCU row
    const char* error = nullptr;               // fails with this text after the last row,
    DecodeError kind = DecodeError::NOT_JPEG;  // as this kind,
    const char* hint = nullptr;                // with this hint
};

struct RecordedRequest {
    std::string file_name;
    bool gray_only;
    SizeMode size_mode;
    bool all_kinds;  // through load_jpeg_of_any_kind with the mode on
};

extern std::deque<ScriptedDecode> scripted_decodes;
extern std::vector<RecordedRequest> decode_requests;
// Decodes under way at once, at most; the shell must keep it at 1.
extern int deepest_decode_nesting;

void reset_scripted_decoder();

// The colour of DIB pixel (x, y), y counted from the top, as the scripted
// decodes paint it: every pixel its own, within 256 of them.
uint32_t scripted_colour(int32_t x, int32_t y);
