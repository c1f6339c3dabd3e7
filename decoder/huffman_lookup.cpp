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

// The largest magnitude size of a value in a step: it fits a signed byte.
constexpr int STEP_MAX_SIZE = 7;
constexpr uint8_t RUN_OF_16_ZEROS = 0xF0;
constexpr uint32_t STEP_ENDS_BLOCK = 1u << 13;

// One symbol of a step from its lookup entry: its bits taken, its run, its
// value, and whether it ends the block (a size 0 symbol other than the run
// of 16 zeros ends it as an end of block does). False where the entry does
// not take it whole or its size is above STEP_MAX_SIZE.
struct StepSymbol {
    uint32_t take = 0;
    uint32_t run = 0;
    uint32_t value = 0;  // the signed byte
    bool ends = false;
};

bool step_symbol(uint32_t entry, StepSymbol& symbol)
{
    const uint8_t rs = lookup_symbol(entry);
    const int size = rs & 0x0F;
    symbol.take = lookup_take(entry);
    if (symbol.take == 0 || size > STEP_MAX_SIZE)
        return false;
    symbol.ends = size == 0 && rs != RUN_OF_16_ZEROS;
    symbol.run = symbol.ends ? 0 : static_cast<uint32_t>(rs >> 4);
    symbol.value = static_cast<uint8_t>(lookup_value(entry));
    return true;
}

// The step entry of `string`, from the lookup entries of its first symbol
// and of the bits after it, which must lie in the string.
uint32_t step_for(const HuffmanTable& table, uint32_t string)
{
    StepSymbol first;
    if (!step_symbol(table.lookup[string], first))
        return 0;
    uint32_t step = first.value << 16 | first.run << 4 | first.take;
    if (first.ends)
        return step | STEP_ENDS_BLOCK;
    StepSymbol second;
    const uint32_t rest = (string << first.take) & (LOOKUP_SIZE - 1);
    if (!step_symbol(table.lookup[rest], second) || first.take + second.take > HUFFMAN_LOOKUP_BITS)
        return step;
    const uint32_t gap = second.ends ? 0 : second.run + 1;
    step = second.value << 24 | gap << 8 | first.value << 16 | first.run << 4 |
           (first.take + second.take);
    return second.ends ? step | STEP_ENDS_BLOCK : step;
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

void build_huffman_steps(const HuffmanTable& table, uint32_t* steps)
{
    for (uint32_t string = 0; string < LOOKUP_SIZE; ++string)
        steps[string] = step_for(table, string);
}
