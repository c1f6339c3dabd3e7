// Marker codes: the byte that follows 0xFF in a JPEG stream (T.81 Table B.1).
#pragma once

#include <cstdint>

// Every marker starts with this byte; in entropy-coded data it is followed
// by STUFFED_ZERO when it is a data byte.
constexpr uint8_t MARKER_PREFIX = 0xFF;
constexpr uint8_t STUFFED_ZERO = 0x00;
// What next_marker gives when the file ends before a marker: no marker has
// this code.
constexpr uint8_t NO_MARKER = 0x00;

constexpr uint8_t SOF0 = 0xC0;   // start of frame, baseline DCT
constexpr uint8_t DHT = 0xC4;    // define Huffman tables
constexpr uint8_t JPG = 0xC8;    // reserved for JPEG extensions
constexpr uint8_t DAC = 0xCC;    // define arithmetic coding conditioning
constexpr uint8_t RST0 = 0xD0;   // restart with modulo-8 count 0; RST1 to RST7 follow
constexpr uint8_t SOI = 0xD8;    // start of image
constexpr uint8_t EOI = 0xD9;    // end of image
constexpr uint8_t SOS = 0xDA;    // start of scan
constexpr uint8_t DQT = 0xDB;    // define quantisation tables
constexpr uint8_t DRI = 0xDD;    // define restart interval
constexpr uint8_t APP0 = 0xE0;   // application segment 0
constexpr uint8_t APP15 = 0xEF;  // application segment 15, the last
constexpr uint8_t COM = 0xFE;    // comment

constexpr uint8_t SOF15 = 0xCF;  // the last start of frame code

// SOF0 to SOF15, among which DHT, JPG and DAC are no frames.
constexpr bool is_frame_marker(uint8_t code)
{
    return code >= SOF0 && code <= SOF15 && code != DHT && code != JPG && code != DAC;
}

// Restart markers count modulo 8.
constexpr int RESTART_MARKERS = 8;
