#include "decoder/huffman_lookup.h"

#include <algorithm>

#include "decoder/block_decoder.h"

namespace {

constexpr uint32_t LOOKUP_SIZE = uint32_t{1} << HUFFMAN_LOOKUP_BITS;

// The entry of a string whose first `length` bits are the first code found.
uint32_t entry_for(const HuffmanTable& table, int length, uint32_t string)
{
    uint16_t code = static_cast<uint16_t>(string >> (HUFFMAN_LOOKUP_BITS - length));
    int32_t index =
        table.first_index[length - 1] + code - static_cast<uint16_t>(table.min_code[length - 1]);
    uint8_t symbol = index >= 0 && index < table.total ? table.symbols[index] : 0;
    uint32_t entry = uint32_t{symbol} << 8 | static_cast<uint32_t>(length) << 4;
    int size = symbol & 0x0F;
    if (size == 0)
        return entry | static_cast<uint32_t>(length);
    if (length + size <= HUFFMAN_LOOKUP_BITS) {
        uint16_t bits = static_cast<uint16_t>(string >> (HUFFMAN_LOOKUP_BITS - length - size) &
                                              ((1u << size) - 1));
        uint16_t value = static_cast<uint16_t>(extend(bits, static_cast<uint8_t>(size)));
        entry |= uint32_t{value} << 16 | static_cast<uint32_t>(length + size);
    }
    return entry;
}

}  // namespace

// The bit-serial decoder stops at the first length L whose max_code covers
// the string's first L bits. For one L the strings covered form a range from
// 0, so each length claims the strings past those of the shorter lengths up
// to the end of its range.
void build_huffman_lookup(HuffmanTable& table)
{
    uint32_t filled = 0;
    for (int length = 1; length <= HUFFMAN_LOOKUP_BITS; ++length) {
        int16_t max_code = table.max_code[length - 1];
        if (max_code == -1)
            continue;
        uint32_t covered = (uint32_t{static_cast<uint16_t>(max_code)} + 1)
                           << (HUFFMAN_LOOKUP_BITS - length);
        uint32_t end = std::min(covered, LOOKUP_SIZE);
        for (; filled < end; ++filled)
            table.lookup[filled] = entry_for(table, length, filled);
    }
    for (; filled < LOOKUP_SIZE; ++filled)
        table.lookup[filled] = 0;
}
