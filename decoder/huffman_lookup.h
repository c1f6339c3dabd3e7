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
//
// The step table of an AC table gives, for every string, what the block
// decoder takes from it in one step: its first symbol, an AC value, a run
// of 16 zeros or an end of block, and the symbol after it too where that
// lies in the string, unless the first ended the block. Values of size 1 to
// 7 only, so that each fits a signed byte. An entry packs
//   bits 0-3   bits taken: the codes and magnitudes; 0 where the string
//              does not hold a whole first symbol of that kind
//   bits 4-7   the first run of zeros (15 for a run of 16)
//   bits 8-12  the positions from the first value to the second, 0 when
//              the step holds one symbol
//   bit 13     the block ends after the step
//   bits 16-23 the first value, signed (0 for a run or an end)
//   bits 24-31 the second value, signed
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

constexpr uint32_t step_take(uint32_t step)
{
    return step & 0x0F;
}

constexpr unsigned step_first_run(uint32_t step)
{
    return step >> 4 & 0x0F;
}

constexpr unsigned step_second_gap(uint32_t step)
{
    return step >> 8 & 0x1F;
}

constexpr bool step_ends_block(uint32_t step)
{
    return (step >> 13 & 1) != 0;
}

constexpr int16_t step_first_value(uint32_t step)
{
    return static_cast<int8_t>(step >> 16);
}

constexpr int16_t step_second_value(uint32_t step)
{
    return static_cast<int8_t>(step >> 24);
}

// Fills table.lookup from max_code, min_code, first_index, total and
// symbols, trying the code lengths in the order the bit-serial decoder does,
// so that every entry gives what that decoder would give for its string.
void build_huffman_lookup(HuffmanTable& table);

constexpr uint16_t STEP_TABLE_BYTES = sizeof(uint32_t) << HUFFMAN_LOOKUP_BITS;
// Fills `steps`, STEP_TABLE_BYTES long, from table.lookup.
void build_huffman_steps(const HuffmanTable& table, uint32_t* steps);
