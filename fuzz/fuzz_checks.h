// The checks the fuzz targets run on every input, also run by the tests on
// every input the fuzzers ever found. Each returns false on a fault. Each
// input is decoded on every stage's reference code, on every stage's fastest
// path (the pipelined MCU loop on three threads, which decodes the restart
// intervals of a scan side by side and a scan without them in speculative
// chunks, whatever the picture's size; on two for the files of a sequence,
// the intervals alone) and on the bit-serial entropy
// decoder with the SSE2 kernels where the processor has them (the pipelined
// loop on one thread); during a check, allocations above 16 MB fail, as on a
// small machine.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte holds the display choices (bit 0 gray only; bits 1 and 2
// full, half or automatic size), the rest is the file. A fault: a failure
// without a message, a global block left allocated, or, on any path, other
// bytes, another message, hint or failure kind, other sizes, or another
// stopping place than on the reference code.
bool check_one_file(const uint8_t* data, size_t size);

// Up to three files separated by "--next file--", each in the form above,
// decoded one after another in one DecoderState per path, as the viewer
// does. Besides the faults above: a file that defines every table it uses
// decodes to other bytes, or fails with another text, than in a fresh state
// (on the reference code). A file counts as defining its tables when a
// fresh state and one with every table defined beforehand give the same
// outcome and stop at the same place.
bool check_file_sequence(const uint8_t* data, size_t size);
