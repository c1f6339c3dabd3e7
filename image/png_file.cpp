#include "image/png_file.h"

#include <png.h>

#include "image/dib_header.h"
#include "image/image_buffer.h"

namespace {

struct SinkState {
    PngSink sink;
    void* context;
};

// libpng reports a refused piece as an error, which ends the encoding.
void write_piece(png_structp png, png_bytep bytes, size_t size)
{
    auto* state = static_cast<SinkState*>(png_get_io_ptr(png));
    if (!state->sink(state->context, bytes, size))
        png_error(png, "the sink refused a piece");
}

void no_flush(png_structp) {}

// Neither errors nor warnings are printed: the caller tells the user what
// failed. An error ends the encoding through the jump that encode set.
[[noreturn]] void stop_encoding(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The header, palette, rows and end of the file. libpng leaves a failure
// through longjmp to here; the caller's objects are outside this frame.
int encode(png_structp png, png_infop info, const uint8_t* header)
{
    if (setjmp(png_jmpbuf(png)))
        return -1;
    auto width = static_cast<png_uint_32>(dib_width(header));
    auto height = static_cast<png_uint_32>(dib_height(header));
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The table's RGBQUADs are blue, green, red and a reserved byte.
    const uint8_t* table = header + dib_header_size(header);
    png_color palette[DIB_COLOURS];
    int colours = dib_colour_count(header);
    for (int i = 0; i < colours; ++i)
        palette[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    // The DIB's rows are bottom-up.
    const uint8_t* bits = header + dib_header_size(header) + dib_colour_table_size(header);
    int64_t stride = dib_stride(header);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, bits + int64_t{height - 1 - y} * stride);
    png_write_end(png, info);
    return 0;
}

}  // namespace

int write_png(const uint8_t* header, PngSink sink, void* context)
{
    uint16_t colours = dib_colour_count(header);
    if (dib_bit_count(header) != 8 || colours == 0 || colours > DIB_COLOURS ||
        dib_width(header) <= 0 || dib_height(header) <= 0)
        return -1;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_encoding, ignore_warning);
    if (png == nullptr)
        return -1;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    SinkState state{sink, context};
    png_set_write_fn(png, &state, write_piece, no_flush);
    int result = encode(png, info, header);
    png_destroy_write_struct(&png, &info);
    return result;
}
