// The combined lookup table of a Huffman table: for every string of
// HUFFMAN_LOOKUP_BITS bits, what the bit-serial decoder finds at its start,
// so that the block decoder takes a common symbol, and often the magnitude
// bits after it, in one step. An entry packs
//   bits 0-3   take: code length + size (symbol & 15) when the code and
//              its magnitude bits lie in the string, else 0; for size 0 (an
//              AC table's end of block or run of 16 zeros) the code length
//   bits 4-7   code length, 0 when no code of up to HUFFMAN_LOOKUP_BITS bits
//              matches (the decoder then goes on through the per-length
//              arrays)
//   bits 8-15  the symbol
//   bits 16-31 the extended value of the size (symbol & 15) magnitude bits
//              after the code when they lie in the string, else 0
#pragma once

#include "decoder/decoder_state.h"

constexpr uint32_t lookup_take(uint32_t entry)
{
    return entry & 0x0F;
}

constexpr int lookup_code_length(uint32_t entry)
{
    return static_cast<int>(entry >> 4 & 0x0F);
}

constexpr uint8_t lookup_symbol(uint32_t entry)
{
    return static_cast<uint8_t>(entry >> 8);
}

constexpr int16_t lookup_value(uint32_t entry)
{
    return static_cast<int16_t>(entry >> 16);
}

// Fills table.lookup from max_code, min_code, first_index, total and
// symbols, trying the code lengths in the order the bit-serial decoder does,
// so that every entry gives what that decoder would give for its string.
void build_huffman_lookup(HuffmanTable& table);
