// What the decoder keeps of a frame's scans: whether one has begun and, for
// a frame whose components come in separate scans (T.81 A.2.2), every
// decoded block until EOI, when the output routines draw them all.
#pragma once

#include <cstdint>

#include "memory/memory.h"

// One frame component's blocks in the store: the MCU grid's columns and rows
// times its sampling factors, row after row.
struct ComponentPlane {
    uint32_t first_block = 0;  // of the plane, counted in stored blocks
    uint16_t cols = 0;
    uint16_t rows = 0;
    uint16_t scan_cols = 0;  // blocks that a scan of this component alone covers
    uint16_t scan_rows = 0;
};

struct ScanStore {
    bool scanned = false;      // a scan of this frame has begun
    bool separate = false;     // the first scan lacked a frame component
    uint8_t carried = 0;       // bit c: frame component c has had its scan
    uint16_t mcu_cols = 0;     // of the frame's MCU grid
    uint32_t mcu_count = 0;    // MCUs of the current scan
    uint32_t next_mcu = 0;     // the current scan's MCU decoded next
    uint16_t scan_cols = 0;    // MCUs per row of the current scan
    uint8_t block_values = 0;  // samples kept per block: 64, or 16 at half size
    ComponentPlane planes[4];
    GlobalHandle handle = nullptr;
    int16_t* blocks = nullptr;
};
