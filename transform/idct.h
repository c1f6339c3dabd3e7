// The transform layer, over cpu/ only: the table-driven inverse DCTs, the
// full 8x8 transform and the reduced 4x4 one for half size. Blocks are 64
// int16_t values, row-major, transformed in place.
#pragma once

#include <cstdint>

// The 19 constant pairs, by index: 0 c4, 1 c2, 2 c6, 3 c2^2, 4 c6^2, 5 c1,
// 6 c3, 7 c5, 8 c7, 9..18 the products c1c1 .. c7c7.
int16_t table_multiply(int pair, int16_t v);
int16_t halve(int16_t v);
void idct_8x8(int16_t* block);
void idct_4x4_reduced(int16_t* block);
