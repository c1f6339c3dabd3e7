// The table products of the inverse DCTs in a closed form for 16-bit vector
// lanes, with constants found at compile time and proved against the tables.
//
// A table product is low[l] + high[b] for v = 256·h + l. Each part has a
// closed form in lane operations, where R(a, K) = (a·K + 2^14) >> 15 is the
// rounding high multiply:
//   low part:  n·l + R(l, K_low), with n = floor(c);
//   high part: M·h + R(h, K_high), with M = round(256·c), where the table is
//              never limited; where it is (c > 1, |h| >= T), h is first
//              clamped to -T..T and the product split in two halves whose
//              saturating sum gives exactly the limits -32768 and 32767.
// The operands l and h stay within -255..255, where R equals the rounded
// product for the constants chosen here.
#pragma once

#include <array>
#include <cstdint>

#include "transform/idct_tables.h"

// The lane operations, as the vector units compute them.
constexpr int16_t lane_wrap(int32_t v)
{
    return static_cast<int16_t>(v);
}

constexpr int16_t lane_multiply_low(int16_t a, int16_t b)
{
    return lane_wrap(int32_t{a} * b);
}

constexpr int16_t lane_multiply_round_high(int16_t a, int16_t b)
{
    return lane_wrap((int32_t{a} * b + 0x4000) >> 15);
}

constexpr int16_t lane_add_saturated(int16_t a, int16_t b)
{
    const int32_t sum = int32_t{a} + b;
    return static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
}

constexpr int16_t lane_clamp(int16_t v, int16_t limit)
{
    return v > limit ? limit : v < -limit ? static_cast<int16_t>(-limit) : v;
}

// The constants of one pair's closed form.
struct LaneProduct {
    int16_t low_whole;       // n
    int16_t low_fraction;    // K_low
    int16_t high_whole;      // M
    int16_t high_fraction;   // K_high
    int16_t limit;           // T, or 0 where the high table is never limited
    int16_t high_whole_one;  // the first half of M where the table is limited
};

constexpr int16_t lane_low_part(const LaneProduct& p, int16_t l)
{
    return lane_wrap(lane_multiply_low(l, p.low_whole) +
                     lane_multiply_round_high(l, p.low_fraction));
}

constexpr int16_t lane_high_part(const LaneProduct& p, int16_t h)
{
    if (p.limit == 0)
        return lane_wrap(lane_multiply_low(h, p.high_whole) +
                         lane_multiply_round_high(h, p.high_fraction));
    const int16_t clamped = lane_clamp(h, p.limit);
    const int16_t one = lane_multiply_low(clamped, p.high_whole_one);
    const int16_t other = lane_wrap(
        lane_multiply_low(clamped, static_cast<int16_t>(p.high_whole - p.high_whole_one)) +
        lane_multiply_round_high(clamped, p.high_fraction));
    return lane_add_saturated(one, other);
}

// The product as the vector kernels compute it.
constexpr int16_t lane_product(const LaneProduct& p, int16_t v)
{
    const auto l = static_cast<int16_t>(v & 0xFF);
    const auto h = static_cast<int16_t>(v >> 8);
    return lane_wrap(lane_low_part(p, l) + lane_high_part(p, h));
}

namespace lane_product_search {

constexpr int nearest(double x)
{
    return x < 0 ? -static_cast<int>(-x + 0.5) : static_cast<int>(x + 0.5);
}

constexpr bool low_part_exact(const MultiplyPair& table, const LaneProduct& p)
{
    for (int l = 0; l < 256; ++l) {
        if (lane_low_part(p, static_cast<int16_t>(l)) != table.low[l])
            return false;
    }
    return true;
}

constexpr bool high_part_exact(const MultiplyPair& table, const LaneProduct& p)
{
    for (int b = 0; b < 256; ++b) {
        const auto h = static_cast<int16_t>(b < 128 ? b : b - 256);
        if (lane_high_part(p, h) != table.high[b])
            return false;
    }
    return true;
}

// The first h from which the high table holds 32767, or 0.
constexpr int16_t limit_of(const MultiplyPair& table)
{
    for (int16_t h = 1; h < 128; ++h) {
        if (table.high[h] == 32767)
            return h;
    }
    return 0;
}

// The constants nearest to the exact fractions for which both parts equal the
// tables (where none is found, the proof below fails).
constexpr LaneProduct find(const MultiplyPair& table, double c)
{
    constexpr int reach = 256;
    LaneProduct p{};
    p.low_whole = static_cast<int16_t>(static_cast<int>(c));
    p.high_whole = static_cast<int16_t>(nearest(256 * c));
    p.limit = limit_of(table);
    p.high_whole_one = static_cast<int16_t>(p.limit == 0 ? 0 : p.high_whole / 2);

    const int low_start = nearest((c - p.low_whole) * 32768);
    const int high_start = nearest((256 * c - p.high_whole) * 32768);
    bool low_found = false, high_found = false;
    for (int step = 0; step <= 2 * reach && !(low_found && high_found); ++step) {
        const int offset = step % 2 == 0 ? step / 2 : -(step + 1) / 2;
        if (!low_found && low_start + offset >= 0 && low_start + offset <= 32767) {
            p.low_fraction = static_cast<int16_t>(low_start + offset);
            low_found = low_part_exact(table, p);
        }
        if (!high_found) {
            p.high_fraction = static_cast<int16_t>(high_start + offset);
            high_found = high_part_exact(table, p);
        }
    }
    return p;
}

constexpr std::array<LaneProduct, MULTIPLY_PAIR_COUNT> find_all()
{
    std::array<LaneProduct, MULTIPLY_PAIR_COUNT> products{};
    for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair)
        products[pair] = find(multiply_pairs[pair], multiply_constants[pair].c);
    return products;
}

// The proof: every low entry and every high entry, hence every sum of the
// two, that is every 16-bit product.
constexpr bool all_exact(const std::array<LaneProduct, MULTIPLY_PAIR_COUNT>& products)
{
    for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair) {
        if (!low_part_exact(multiply_pairs[pair], products[pair]) ||
            !high_part_exact(multiply_pairs[pair], products[pair]))
            return false;
    }
    return true;
}

}  // namespace lane_product_search

inline constexpr std::array<LaneProduct, MULTIPLY_PAIR_COUNT> lane_products =
    lane_product_search::find_all();

static_assert(lane_product_search::all_exact(lane_products),
              "every table product has its closed form on 16-bit lanes");
