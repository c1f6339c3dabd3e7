// Which code each stage of one decode runs, its plain reference code or a fast
// path, and on how many threads. The programs choose it for every decode; no
// library below them reads the environment.
#pragma once

#include <cstdint>

#include "cpu/code_path.h"

// How the MCUs of a scan go through the stages.
enum class McuLoop : uint8_t {
    AUTOMATIC,  // the pipeline, threaded where the picture gains
    PLAIN,      // the reference: each MCU decoded, transformed and stored in turn
    PIPELINED,  // the pipeline, with `threads` threads whatever the picture's size
};

// Threads a decode may use, the calling one included.
constexpr unsigned MAX_DECODE_THREADS = 16;

struct CodePaths {
    bool fast_entropy = false;  // the bit-window run decoder; false: the bit-serial reference
    CodePath transforms = CodePath::reference;  // the batch inverse transforms
    CodePath output = CodePath::reference;      // the MCU output kernels
    McuLoop mcu_loop = McuLoop::PLAIN;
    uint8_t threads = 1;  // of a pipelined decode, 1 to MAX_DECODE_THREADS

    bool operator==(const CodePaths&) const = default;
};

// Every stage's plain reference code, the code that defines its results: the
// bit-serial entropy decoder, the transform of each block and the output
// routines without vector kernels, one MCU at a time on one thread.
CodePaths reference_code_paths();

// Every stage's fastest path that the build and the processor have, the
// automatic MCU loop, at most `threads` threads.
CodePaths fastest_code_paths(unsigned threads);

// What the programs run. `reference_setting` is ORVANE_REFERENCE ("1" asks for
// reference_code_paths), `threads_setting` ORVANE_THREADS, `threads_option`
// the converter's --threads (0 when not given, and it wins); with neither,
// the CPUs this process may run on, up to 4. Null settings are unset.
CodePaths chosen_code_paths(const char* reference_setting, const char* threads_setting,
                            unsigned threads_option);
