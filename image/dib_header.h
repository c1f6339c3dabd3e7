// The fields of a packed DIB's 40-byte header, a little-endian
// BITMAPINFOHEADER, for everything that writes, draws or inspects a DIB.
#pragma once

#include <cstdint>

constexpr uint32_t DIB_HEADER_SIZE = 40;

constexpr int BI_SIZE = 0;
constexpr int BI_WIDTH = 4;
constexpr int BI_HEIGHT = 8;
constexpr int BI_PLANES = 12;
constexpr int BI_BIT_COUNT = 14;
constexpr int BI_SIZE_IMAGE = 20;
constexpr int BI_CLR_USED = 32;

inline uint16_t dib_header_u16(const uint8_t* header, int offset)
{
    return static_cast<uint16_t>(header[offset] | header[offset + 1] << 8);
}

inline uint32_t dib_header_u32(const uint8_t* header, int offset)
{
    return dib_header_u16(header, offset) | uint32_t{dib_header_u16(header, offset + 2)} << 16;
}

inline uint32_t dib_header_size(const uint8_t* header)
{
    return dib_header_u32(header, BI_SIZE);
}

inline int32_t dib_width(const uint8_t* header)
{
    return static_cast<int32_t>(dib_header_u32(header, BI_WIDTH));
}

inline int32_t dib_height(const uint8_t* header)
{
    return static_cast<int32_t>(dib_header_u32(header, BI_HEIGHT));
}

inline uint16_t dib_bit_count(const uint8_t* header)
{
    return dib_header_u16(header, BI_BIT_COUNT);
}

inline uint32_t dib_colours_used(const uint8_t* header)
{
    return dib_header_u32(header, BI_CLR_USED);
}

// Bytes per row of `width` pixels of `bit_count` bits: rows are padded to
// whole 32-bit words.
constexpr int64_t dib_row_bytes(int64_t width, int bit_count)
{
    return (width * bit_count + 31) / 32 * 4;
}

inline int64_t dib_stride(const uint8_t* header)
{
    return dib_row_bytes(dib_width(header), dib_bit_count(header));
}
