// The tools layer, on top, over decoder/: orvane-convert. Its command line.
#pragma once

#include <cstdint>
#include <string>

#include "decoder/decoder.h"
#include "tools/picture_file.h"

struct ConvertOptions {
    bool gray_only = false;
    bool all_kinds = false;          // what the decoder refuses for its kind through libjpeg
    SizeMode size_mode = SIZE_AUTO;  // as the viewer starts
    uint8_t threads = 0;             // 0: ORVANE_THREADS, else the CPUs it may run on
    bool format_given = false;       // --format, which then decides over the name
    PictureFormat format = PICTURE_BMP;
    bool sync = false;             // the output on the disk before the exit
    const char* input = nullptr;   // "-" for standard input
    const char* output = nullptr;  // "-" for standard output
};

enum ConvertRequest : uint8_t {
    REQUEST_CONVERT,
    REQUEST_HELP,
    REQUEST_VERSION,
    REQUEST_USAGE_ERROR,
};

// Reads argv[1..argc-1]. A usage error leaves its description in `problem`.
ConvertRequest parse_convert_options(int argc, char** argv, ConvertOptions& options,
                                     std::string& problem);

// The format written: --format's, else PNG for an OUTPUT whose name ends in
// ".png" in any case, else BMP (standard output among them).
PictureFormat output_format(const ConvertOptions& options);

extern const char CONVERT_USAGE[];
extern const char CONVERT_HELP[];
