// Shared helpers of the libjpeg path's tests: decodes of bytes in memory by
// each route, the five modes, lossless transcodes by jpegtran and pictures
// encoded by libjpeg with any sampling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "picture_check.h"

using Bytes = std::vector<uint8_t>;

enum class Route {
    FAITHFUL,   // load_jpeg
    LIBJPEG,    // load_jpeg_through_libjpeg, whatever the kind
    ALL_KINDS,  // load_jpeg_of_any_kind with the mode on
    MODE_OFF,   // load_jpeg_of_any_kind with the mode off
};

// A decode's result, with a copy of the whole DIB block (empty after a
// failure) and, for the libjpeg check, the BMP the converter would write.
struct Decoded {
    DecodeResult result;
    Bytes dib;
    Bytes bmp;
};

Decoded decode(const Bytes& jpeg, Route route, bool gray_only, SizeMode size_mode);
// The same on the given code paths instead of the programs' choice.
Decoded decode_on_paths(const Bytes& jpeg, Route route, bool gray_only, SizeMode size_mode,
                        const CodePaths& paths);

struct Mode {
    const char* name;
    bool gray_only;
    SizeMode size_mode;
};
// Full, half, auto, gray only at full and at half size.
extern const Mode FIVE_MODES[5];

// Every committed fixture, by its path.
std::vector<std::string> fixture_paths();
Bytes fixture_bytes(const std::string& name);
Bytes file_bytes(const std::string& path);

// `jpeg` through jpegtran with `options`; empty after a test failure.
Bytes jpegtran(const Bytes& jpeg, const std::vector<std::string>& options);
// The frame marker of a baseline file changed to `code`, nothing else.
Bytes relabel_frame(const Bytes& jpeg, uint8_t code);

struct Sampling {
    uint8_t h;
    uint8_t v;
};
// `picture` encoded by libjpeg at quality 75, integer transform, as YCbCr
// with the given factors per component.
Bytes encode_ycbcr(const Picture& picture, const std::vector<Sampling>& sampling);
// A 16 x 16 gray file of an extended (SOF1) frame whose every quantisation
// step is `step`, up to 32767, in a 16-bit DQT.
Bytes encode_gray_steps(uint16_t step);
// A 4-component file, CMYK or (with `ycck`) YCCK, of a flat 16 x 16 picture.
Bytes encode_four_components(bool ycck);
