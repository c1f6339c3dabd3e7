// The tools layer, on top, over decoder/: orvane-convert. Its command line.
#pragma once

#include <cstdint>
#include <string>

#include "decoder/decoder.h"

struct ConvertOptions {
    bool gray_only = false;
    bool all_kinds = false;          // what the decoder refuses for its kind through libjpeg
    SizeMode size_mode = SIZE_AUTO;  // as the viewer starts
    uint8_t threads = 0;             // 0: ORVANE_THREADS, else the CPUs it may run on
    const char* input = nullptr;     // "-" for standard input
    const char* output = nullptr;    // "-" for standard output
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

extern const char CONVERT_USAGE[];
extern const char CONVERT_HELP[];
