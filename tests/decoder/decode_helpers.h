// Shared helpers of the decoder tests: decoding byte streams through a file,
// and small gray pictures whose every block is flat.
#pragma once

#include <memory>
#include <string>

#include "decoder/decoder_state.h"
#include "support/jpeg_builder.h"
#include "support/temp_file.h"

// A decode of `bytes` written to a temporary file: the DIB, or the message,
// kind and hint of the failure. The DIB, if any, is freed with the object.
struct DecodedFile {
    std::string path;
    GlobalHandle dib = nullptr;
    std::string error;
    DecodeError kind = DecodeError::NONE;
    std::string hint;
    DecodedFile() = default;
    DecodedFile(const DecodedFile&) = delete;
    DecodedFile(DecodedFile&& other) noexcept
        : path(std::move(other.path))
        , dib(other.dib)
        , error(std::move(other.error))
        , kind(other.kind)
        , hint(std::move(other.hint))
    {
        other.dib = nullptr;
    }
    ~DecodedFile() { global_free(dib); }
};

DecodedFile decode_bytes(DecoderState& state, const Bytes& bytes, bool gray_only = false,
                         SizeMode size_mode = SIZE_FULL);

// A request to decode the file at `path`, named so in messages, on
// paths_under_test(); `path` must outlive it.
DecodeRequest file_request(const std::string& path, bool gray_only = false,
                           SizeMode size_mode = SIZE_FULL);

// The code paths the test run asks for, as the programs choose them from
// ORVANE_REFERENCE and ORVANE_THREADS: the tests run once with the fast
// paths and once with every stage's reference code.
CodePaths paths_under_test();

// A new state, on paths_under_test() for the tests that drive its stages
// directly.
std::unique_ptr<DecoderState> fresh_state();

// Entropy data of `blocks` gray blocks with the Annex K luminance tables:
// each block a DC difference and nothing else.
Bytes flat_blocks(std::initializer_list<int16_t> dc_diffs);
Bytes zero_blocks(int count);

// SOI, a DQT with every entry `q`, the standard tables and a one-component
// frame of the given size; the caller adds the scan.
JpegBuilder gray_header(uint16_t width, uint16_t height, uint8_t q = 8);

// Defines Huffman table `id` from counts and symbols, as a DHT segment
// would, and builds it; true when it was built.
bool define_table(DecoderState& state, uint8_t id, const HuffmanCodes& codes);

// The DIB byte of column x in picture row y (0 = top).
uint8_t dib_pixel(GlobalHandle dib, int x, int y);
