// The web page's way into the decoder: a JPEG file's bytes, its name and the
// display choices in; the BMP file that orvane-convert would write, or the
// lines that it would print on standard error, out. One decode at a time, on
// the page's worker; the accessors read the last decode.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cpu/code_path.h"
#include "decoder/decoder.h"
#include "image/image_buffer.h"
#include "web/rgba_pixels.h"

// Implemented in JavaScript by web_library.js: told the output rows done so
// far and the output height after every MCU row but the last.
extern "C" void web_show_progress(int32_t rows_done, int32_t height);

namespace {

struct LastDecode {
    OwnedDecoderState state;
    DecodeResult result;
    uint8_t file_header[BMP_FILE_HEADER_SIZE] = {};
    // The converter's lines on standard error after a failure.
    char* failure = nullptr;
    size_t failure_size = 0;
    uint8_t* rgba = nullptr;  // the picture's canvas pixels, once asked for
};

LastDecode last;

void report_progress(ProgressWindow, int32_t y, int32_t height)
{
    web_show_progress(height - y, height);
}

void release_last()
{
    global_free(last.result.dib);
    last.result = DecodeResult{};
    std::free(last.failure);
    last.failure = nullptr;
    last.failure_size = 0;
    std::free(last.rgba);
    last.rgba = nullptr;
}

// A stream over the bytes; fmemopen refuses an empty buffer, which /dev/null
// reads as well. Null when there is no memory for it: the decoder then
// reports the name as a file it cannot open.
FILE* open_bytes(const uint8_t* bytes, uint32_t size)
{
    return size > 0 ? fmemopen(const_cast<uint8_t*>(bytes), size, "rb")
                    : std::fopen("/dev/null", "rb");
}

// The lines exactly as orvane-convert prints them, the page taking off its
// name; a failure to make them leaves them empty.
void keep_failure_lines()
{
    FILE* lines = open_memstream(&last.failure, &last.failure_size);
    if (lines == nullptr)
        return;
    print_decode_failure(lines, "orvane-convert", last.result);
    std::fclose(lines);
}

}  // namespace

extern "C" {

// Decodes `size` bytes at `bytes`, named `name` in messages, with gray only
// (0 or 1) and the size mode (0 full, 1 half, any other auto) as the
// viewer's Display menu has them. 1 when a picture was made, 0 after a
// failure.
EMSCRIPTEN_KEEPALIVE int orvane_decode(const uint8_t* bytes, uint32_t size, const char* name,
                                       int gray_only, int size_mode)
{
    release_last();
    if (!last.state)
        last.state = make_decoder_state();
    DecodeRequest request;
    request.stream = open_bytes(bytes, size);
    request.name = name != nullptr ? name : "";
    request.gray_only = gray_only != 0;
    request.size_mode = size_mode == SIZE_FULL   ? SIZE_FULL
                        : size_mode == SIZE_HALF ? SIZE_HALF
                                                 : SIZE_AUTO;
    // As orvane-convert --threads=1 decodes: the page's worker is one thread.
    request.paths = fastest_code_paths(1);
    request.show_progress = report_progress;
    last.result = load_jpeg(last.state.get(), request);
    if (request.stream != nullptr)
        std::fclose(request.stream);
    if (last.result.dib == nullptr) {
        keep_failure_lines();
        return 0;
    }
    // create_dib keeps every DIB small enough for the file's 32-bit size.
    bmp_file_header(static_cast<uint32_t>(global_size(last.result.dib)), DIB_BITS_OFFSET,
                    last.file_header);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* orvane_file_header()
{
    return last.file_header;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* orvane_dib()
{
    return last.result.dib != nullptr ? global_lock(last.result.dib) : nullptr;
}

// The picture's pixels for a canvas (4 x width x height bytes), or null when
// there is no picture or no memory for them.
EMSCRIPTEN_KEEPALIVE const uint8_t* orvane_rgba()
{
    if (last.rgba == nullptr && last.result.dib != nullptr) {
        uint8_t* header = global_lock(last.result.dib);
        last.rgba = static_cast<uint8_t*>(std::malloc(rgba_size(header)));
        if (last.rgba != nullptr)
            dib_to_rgba(header, last.rgba);
    }
    return last.rgba;
}

EMSCRIPTEN_KEEPALIVE uint32_t orvane_dib_size()
{
    return last.result.dib != nullptr ? static_cast<uint32_t>(global_size(last.result.dib)) : 0;
}

EMSCRIPTEN_KEEPALIVE int orvane_width()
{
    return last.result.width;
}

EMSCRIPTEN_KEEPALIVE int orvane_height()
{
    return last.result.height;
}

// The picture's ImageType: 0 gray, 1 4:2:2, 2 4:2:0, 3 4:4:4.
EMSCRIPTEN_KEEPALIVE int orvane_image_type()
{
    return last.result.image_type;
}

EMSCRIPTEN_KEEPALIVE int orvane_drawn_half()
{
    return last.result.drawn_size == SIZE_HALF ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* orvane_failure()
{
    return last.failure;
}

EMSCRIPTEN_KEEPALIVE uint32_t orvane_failure_size()
{
    return static_cast<uint32_t>(last.failure_size);
}

// The path that the transforms and the MCU output take: "simd128" in the
// SIMD build, "reference" in the plain one.
EMSCRIPTEN_KEEPALIVE const char* orvane_code_path()
{
    return code_path_name(fastest_code_path());
}

// Frees the last picture and its lines; the next decode frees them too, so
// that the worker may keep a picture's BMP until the page saves it.
EMSCRIPTEN_KEEPALIVE void orvane_release()
{
    release_last();
}

}  // extern "C"
