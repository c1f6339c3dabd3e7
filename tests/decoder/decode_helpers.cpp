/*
 * Puts JPEG byte streams through the decoder and reads the outcome back for the tests.
 * decode_bytes writes the stream to a temporary file, has load_jpeg decode it through a request
 * from file_request, and copies the outcome into a DecodedFile. Whole decodes and stages driven
 * directly on a fresh_state take their code paths from the same environment variables, so one test
 * run exercises one choice throughout.
 */
#include "decode_helpers.h"

#include <cstdlib>
#include <cstring>

#include "decoder/huffman_table.h"
#include "image/image_buffer.h"

DecodedFile decode_bytes(DecoderState& state, const Bytes& bytes, bool gray_only,
                         SizeMode size_mode)
{
    TempFile file(bytes);
    DecodedFile result;
    result.path = file.path();
    // The request keeps a bare pointer into result.path, so the path is stored first and left
    // alone during the call.
    DecodeResult decoded = load_jpeg(&state, file_request(result.path, gray_only, size_mode));
    result.dib = decoded.dib;
    result.error = decoded.message;
    result.kind = decoded.error;
    result.hint = decoded.hint;
    return result;
}

CodePaths paths_under_test()
{
    return chosen_code_paths(std::getenv("ORVANE_REFERENCE"), std::getenv("ORVANE_THREADS"), 0);
}

DecodeRequest file_request(const std::string& path, bool gray_only, SizeMode size_mode)
{
    DecodeRequest request;
    request.path = path.c_str();
    request.name = request.path;
    request.gray_only = gray_only;
    request.size_mode = size_mode;
    request.paths = paths_under_test();
    return request;
}

std::unique_ptr<DecoderState> fresh_state()
{
    auto state = std::make_unique<DecoderState>();
    state->request.paths = paths_under_test();
    return state;
}

Bytes flat_blocks(std::initializer_list<int16_t> dc_diffs)
{
    BitWriter bits;
    // These are differences, not levels: {5, 0, -2} gives blocks with DC 5, 5 and 3.
    for (int16_t diff : dc_diffs)
        bits.block(luminance_dc, luminance_ac, diff);
    return bits.finish();
}

Bytes zero_blocks(int count)
{
    BitWriter bits;
    for (int i = 0; i < count; ++i)
        bits.block(luminance_dc, luminance_ac, 0);
    return bits.finish();
}

JpegBuilder gray_header(uint16_t width, uint16_t height, uint8_t q)
{
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, q).standard_tables().sof0(width, height, {{1, 1, 1, 0}});
    return jpeg;
}

uint8_t dib_pixel(GlobalHandle dib, int x, int y)
{
    uint8_t* header = global_lock(dib);
    int32_t height = 0;
    std::memcpy(&height, header + 8, 4);
    // Rows are stored bottom up: in a 12-row DIB, picture row 0 is stored row 11.
    uint8_t value = *dib_pixel_pointer(header, x, height - 1 - y);
    global_unlock(dib);
    return value;
}

bool define_table(DecoderState& state, uint8_t id, const HuffmanCodes& codes)
{
    uint16_t total = 0;
    for (int L = 0; L < 16; ++L) {
        state.code_counts[L] = codes.counts[L];
        total = static_cast<uint16_t>(total + codes.counts[L]);
    }
    HuffmanTable& table = state.huffman_tables[id];
    table.symbols = static_cast<uint8_t*>(local_block(table.symbol_slot, total));
    // The counts may add up to more than codes.symbols holds; the second bound stops the read at
    // its end.
    for (uint16_t i = 0; i < total && i < codes.symbols.size(); ++i)
        table.symbols[i] = codes.symbols[i];
    return build_huffman_table(state, id, total);
}
