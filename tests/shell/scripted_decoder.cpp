/*
 * Plays decodes from a queue instead of reading files. load_jpeg records the request, takes the
 * next script, builds a DIB and calls the progress and stop hooks, then either hands the DIB over
 * or frees it. The picture's colours come from the same two functions as scripted_colour, so tests
 * can work out what each painted pixel should be.
 */
#include "tests/shell/scripted_decoder.h"

#include <cstdio>

#include "decoder/decoder.h"
#include "image/image_buffer.h"
#include "kinds/all_kinds.h"
#include "memory/memory.h"

std::deque<ScriptedDecode> scripted_decodes;
std::vector<RecordedRequest> decode_requests;
int deepest_decode_nesting = 0;

namespace {

// Rises above 1 when a hook starts another decode before the first has returned.
int decode_nesting = 0;

uint8_t colour_index(int32_t x, int32_t y_from_top)
{
    // Wraps at 256: x 10, y 20 gives 70 + 260 = 330, stored as 74.
    return static_cast<uint8_t>(x * 7 + y_from_top * 13);
}

// Colour table entry i: red i, green 255 - i, blue i * 3.
uint32_t table_colour(uint8_t index)
{
    // Index 100 gives red 100, green 155 and blue 300 - 256 = 44, that is 0x649B2C.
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
    // Rows are stored from the bottom, while colour_index counts from the top, hence height - 1 -
    // row.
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

DecodeResult load_jpeg(DecoderState*, const DecodeRequest& request)
{
    decode_requests.push_back({request.name, request.gray_only, request.size_mode, false});
    DecodeResult result;
    // A decode that no test planned fails as a file that can't be opened.
    if (scripted_decodes.empty()) {
        result.error = DecodeError::CANNOT_OPEN;
        result.message = std::string("Can't open ") + request.name + "...\n";
        return result;
    }
    // Copied and removed before any hook runs, so a nested decode takes the following script.
    ScriptedDecode script = scripted_decodes.front();
    scripted_decodes.pop_front();

    ++decode_nesting;
    if (decode_nesting > deepest_decode_nesting)
        deepest_decode_nesting = decode_nesting;
    GlobalHandle dib = make_picture(script.width, script.height);
    // Rounded up: a height of 20 in bands of 8 gives 27 / 8 = 3 rows. `band` must not be 0.
    int32_t rows = (script.height + script.band - 1) / script.band;
    for (int32_t row = 1; row < rows && !result.stopped; ++row) {
        // Without a progress hook the stop hook is not asked either.
        if (request.show_progress == nullptr)
            continue;
        request.show_progress(request.window, script.height - (row + 1) * script.band,
                              script.height);
        result.stopped = request.stop != nullptr && request.stop(request.window);
    }
    --decode_nesting;

    result.image_type = script.image_type;
    // A stop takes precedence over a scripted error and leaves the error fields as they were.
    // Either way the DIB is freed here and the caller gets none.
    if (result.stopped || script.error != nullptr) {
        global_free(dib);
        if (!result.stopped) {
            result.error = script.kind;
            result.message = script.error;
            result.hint = script.hint != nullptr ? script.hint : "";
        }
        return result;
    }
    // From here the caller owns the DIB and must free it.
    result.dib = dib;
    result.width = static_cast<uint16_t>(script.width);
    result.height = static_cast<uint16_t>(script.height);
    result.drawn_size = script.resolved_mode;
    return result;
}

// The shell keeps a record for the real decoder; the stand-in needs none.
OwnedDecoderState make_decoder_state()
{
    return nullptr;
}

void DecoderStateDeleter::operator()(DecoderState*) const {}

bool all_kinds_available()
{
    return true;
}

DecodeResult load_jpeg_of_any_kind(DecoderState* state, const DecodeRequest& request,
                                   bool all_kinds)
{
    DecodeResult result = load_jpeg(state, request);
    // load_jpeg records the request before it can fail, so there is an entry to mark.
    decode_requests.back().all_kinds = all_kinds;
    return result;
}
