#include "tests/shell/scripted_decoder.h"

#include <cstdio>

#include "decoder/decoder.h"
#include "image/image_buffer.h"
#include "memory/memory.h"

std::deque<ScriptedDecode> scripted_decodes;
std::vector<DecodeRequest> decode_requests;
int deepest_decode_nesting = 0;

namespace {

int decode_nesting = 0;

uint8_t colour_index(int32_t x, int32_t y_from_top)
{
    return static_cast<uint8_t>(x * 7 + y_from_top * 13);
}

// Colour table entry i: red i, green 255 - i, blue i * 3.
uint32_t table_colour(uint8_t index)
{
    return uint32_t{index} << 16 | uint32_t(255 - index) << 8 | uint8_t(index * 3);
}

GlobalHandle make_picture(int32_t width, int32_t height)
{
    GlobalHandle dib = create_dib(width, height);
    if (dib == nullptr)
        return nullptr;
    uint8_t* header = global_lock(dib);
    for (int i = 0; i < 256; ++i) {
        uint32_t colour = table_colour(static_cast<uint8_t>(i));
        uint8_t* quad = header + DIB_HEADER_SIZE + 4 * i;
        quad[0] = static_cast<uint8_t>(colour);
        quad[1] = static_cast<uint8_t>(colour >> 8);
        quad[2] = static_cast<uint8_t>(colour >> 16);
        quad[3] = 0;
    }
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* pixels = dib_pixel_pointer(header, 0, row);
        for (int32_t x = 0; x < width; ++x)
            pixels[x] = colour_index(x, height - 1 - row);
    }
    global_unlock(dib);
    return dib;
}

}  // namespace

void reset_scripted_decoder()
{
    scripted_decodes.clear();
    decode_requests.clear();
    deepest_decode_nesting = 0;
    decode_nesting = 0;
}

uint32_t scripted_colour(int32_t x, int32_t y)
{
    return table_colour(colour_index(x, y));
}

GlobalHandle load_jpeg(DecoderState& state, ProgressWindow window, const char* file_name,
                       bool gray_only, SizeMode size_mode)
{
    decode_requests.push_back({file_name, gray_only, size_mode});
    state.error_text[0] = '\0';
    if (scripted_decodes.empty()) {
        std::snprintf(state.error_text, sizeof state.error_text, "Can't open %s...\n", file_name);
        return nullptr;
    }
    ScriptedDecode script = scripted_decodes.front();
    scripted_decodes.pop_front();

    ++decode_nesting;
    if (decode_nesting > deepest_decode_nesting)
        deepest_decode_nesting = decode_nesting;
    GlobalHandle dib = make_picture(script.width, script.height);
    int32_t rows = (script.height + script.band - 1) / script.band;
    for (int32_t row = 1; row < rows && !state.stop_requested; ++row) {
        if (state.output.show_progress != nullptr)
            state.output.show_progress(window, script.height - (row + 1) * script.band,
                                       script.height);
    }
    --decode_nesting;

    if (state.stop_requested || script.error != nullptr) {
        global_free(dib);
        if (!state.stop_requested)
            std::snprintf(state.error_text, sizeof state.error_text, "%s", script.error);
        return nullptr;
    }
    state.width = static_cast<uint16_t>(script.width);
    state.height = static_cast<uint16_t>(script.height);
    state.image_type = script.image_type;
    state.size_mode = script.resolved_mode;
    return dib;
}

void request_decode_stop(DecoderState& state)
{
    state.stop_requested = true;
}
