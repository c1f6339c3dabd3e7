// A window over the coming entropy-coded bits for decoding whole blocks
// quickly. It holds the unread bits of the current byte and the data bytes
// after it inside the buffer: plain bytes, and the data byte 0xFF of at most
// one stuffed pair FF 00. Taking bits from it reads exactly what the
// bit-serial reader would. The window is a plain value that the block
// decoder keeps in registers; where the bit-serial reader must take over (a
// marker, a second stuffed pair before the first is reached, the buffer's
// end), the reader's state is moved over the bits taken, and the window
// opened again behind it.
#pragma once

#include <bit>
#include <cstring>

#include "decoder/decoder_state.h"
#include "decoder/marker_codes.h"

struct BitWindow {
    uint64_t bits;           // first bit highest; below `count` zeros or the bits of *next
    int count;               // bits held, 0 to 63
    int64_t start;           // where the window began, counted as window_position counts
    const uint8_t* next;     // the first byte not yet in the window
    const uint8_t* stuffed;  // the 0xFF of the stuffed pair in the window, or null
    const uint8_t* blocked;  // `next` where a marker or the end stops refills, or null
};

// The window at the reader's position. A current byte that still awaits its
// marker check enters it (through refill) only as what the check makes of
// it; a checked one enters with its unread bits.
inline BitWindow open_window(const DecoderState& state)
{
    const uint8_t* pos = state.input_pos;
    if (pos == state.input_end || !state.byte_checked)
        return {0, 0, 0, pos, nullptr, nullptr};
    int left = std::bit_width(state.bit_mask);
    uint64_t bits = uint64_t{static_cast<uint8_t>(*pos & ((1u << left) - 1))} << 56 << (8 - left);
    return {bits, left, 8 - left, pos + 1, nullptr, nullptr};
}

// The first data bit not yet taken, counted from the first bit of the
// reader's current byte; a stuffed pair counts as its one data byte.
inline int64_t window_position(const DecoderState& state, const BitWindow& window)
{
    int64_t pair_bytes = window.stuffed != nullptr ? 2 : 1;
    return (window.next - state.input_pos - pair_bytes + 1) * 8 - window.count;
}

// Moves the reader over the bits taken from the window, onto the byte that
// held the last of them, as reading them one by one would: the data byte of
// a stuffed pair is read from the pair's second byte, which the bit-serial
// reader overwrites with 0xFF.
inline void move_reader(DecoderState& state, const BitWindow& window)
{
    int64_t position = window_position(state, window);
    if (position == window.start)
        return;
    int64_t last = position - 1;
    uint8_t* byte = state.input_pos + (last >> 3);
    if (window.stuffed != nullptr && byte >= window.stuffed) {
        ++byte;
        state.input_pos[window.stuffed + 1 - state.input_pos] = MARKER_PREFIX;
    }
    state.input_pos = byte;
    state.bit_mask = static_cast<uint8_t>(0x80 >> ((last & 7) + 1));
    state.byte_checked = true;
}

// Eight bytes at once, first byte highest.
inline uint64_t load_bytes(const uint8_t* p)
{
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    if constexpr (std::endian::native == std::endian::little)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

// Nonzero when one of the eight bytes is 0xFF. Adding 1 to the low seven bits
// of a byte carries into its top bit only when they are all set, and never
// beyond the byte.
inline uint64_t has_marker_prefix(uint64_t bytes)
{
    constexpr uint64_t low_bits = 0x7F7F7F7F7F7F7F7F;
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t top_bits = 0x8080808080808080;
    return ((bytes & low_bits) + ones) & bytes & top_bits;
}

// refill byte by byte, near a 0xFF byte or the buffer's end. A stuffed pair
// enters as its data byte; a second one first moves the reader over the bits
// taken, once they reach into the first, and opens the window again there.
// A marker or the end marks the window blocked there: it cannot grow until
// the bit-serial reader has moved on and the window is opened again.
BitWindow refill_bytewise(DecoderState& state, BitWindow window);

// Adds whole bytes while they fit: eight at once when none of them is 0xFF.
[[gnu::always_inline]] inline void refill(DecoderState& state, BitWindow& window)
{
    if (state.input_end - window.next >= 8) {
        uint64_t bytes = load_bytes(window.next);
        if (!has_marker_prefix(bytes)) [[likely]] {
            int added = (63 - window.count) >> 3;
            window.bits |= bytes >> window.count;
            window.next += added;
            window.count += 8 * added;
            return;
        }
    }
    if (window.count < 32 && window.next != window.blocked)
        window = refill_bytewise(state, window);
}

// The next `n` bits (1 to 32) without taking them. Beyond `count` they are
// not data, so only the first `count` of them may decide anything.
inline uint32_t peek(const BitWindow& window, int n)
{
    return static_cast<uint32_t>(window.bits >> (64 - n));
}

inline void take(BitWindow& window, int n)
{
    window.bits <<= n;
    window.count -= n;
}
