// A window over the coming entropy-coded bits for decoding whole blocks
// quickly. It holds the unread bits of the current byte and the plain data
// bytes after it (none 0xFF, all inside the buffer), so taking bits from it
// reads exactly what the bit-serial reader would. The window is a plain
// value that the block decoder keeps in registers; where the bit-serial
// reader must take over (a 0xFF byte, the buffer's end), the reader's state
// is moved over the bits taken, and the window opened again behind it.
#pragma once

#include <bit>
#include <cstring>

#include "decoder/decoder_state.h"
#include "decoder/marker_codes.h"

struct BitWindow {
    uint64_t bits;        // first bit highest; below `count` zeros or the bits of *next
    int count;            // bits held, 0 to 63
    int start;            // where the window began, counted as window_start counts
    const uint8_t* next;  // the first byte not yet in the window
};

// The reader's next bit as the window sees it, counted from the first bit of
// the reader's current byte: after the bits already taken from a checked
// current byte, else at the byte's start.
inline int window_start(const DecoderState& state)
{
    if (state.input_pos == state.input_end || !state.byte_checked)
        return 0;
    return 8 - std::bit_width(state.bit_mask);
}

// The window at the reader's position. A current byte that still awaits its
// marker check enters it whole when it is a plain byte, which the check
// leaves as it is; any other current byte is left to the bit-serial reader.
inline BitWindow open_window(const DecoderState& state)
{
    const uint8_t* pos = state.input_pos;
    if (pos == state.input_end || !state.byte_checked)
        return {0, 0, 0, pos};
    int left = std::bit_width(state.bit_mask);
    uint64_t bits = uint64_t{static_cast<uint8_t>(*pos & ((1u << left) - 1))} << 56 << (8 - left);
    return {bits, left, 8 - left, pos + 1};
}

// The bits taken from the window since it was opened.
inline int64_t bits_taken(const DecoderState& state, const BitWindow& window)
{
    return (window.next - state.input_pos) * 8 - window.count - window.start;
}

// Moves the reader over `taken` bits from `start` (window_start), onto the
// byte that held the last of them, as reading them one by one would.
inline void move_reader(DecoderState& state, int64_t taken, int start)
{
    if (taken == 0)
        return;
    int64_t last = start + taken - 1;
    state.input_pos += last >> 3;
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

// Adds whole bytes while they fit, up to the first 0xFF byte or the end.
[[gnu::always_inline]] inline void refill(BitWindow& window, const uint8_t* end)
{
    if (end - window.next >= 8) {
        uint64_t bytes = load_bytes(window.next);
        if (!has_marker_prefix(bytes)) [[likely]] {
            int added = (63 - window.count) >> 3;
            window.bits |= bytes >> window.count;
            window.next += added;
            window.count += 8 * added;
            return;
        }
    }
    while (window.count <= 56 && window.next < end && *window.next != MARKER_PREFIX) {
        window.bits |= uint64_t{*window.next++} << (56 - window.count);
        window.count += 8;
    }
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
