// A window over the coming entropy-coded bits for decoding whole blocks
// quickly. It holds the rest of the current byte and the plain data bytes
// after it (none 0xFF, all inside the buffer), so taking bits from it reads
// exactly what the bit-serial reader would. `sync` puts the reader where the
// bit-serial reader would stand after the same bits.
#pragma once

#include <bit>

#include "decoder/decoder_state.h"
#include "decoder/marker_codes.h"

class BitWindow {
public:
    explicit BitWindow(DecoderState& state)
        : state_(state)
    {
        reset();
    }

    // Starts again at the reader's position, after the reader has moved.
    void reset()
    {
        window_ = 0;
        count_ = 0;
        taken_ = 0;
        next_ = state_.input_pos + 1;
        if (!state_.byte_checked || state_.input_pos == state_.input_end)
            next_ = state_.input_end;  // the reader must check the byte itself
        else if (state_.bit_mask != 0)
            append(*state_.input_pos & ((state_.bit_mask << 1) - 1),
                   std::bit_width(state_.bit_mask));
    }

    // Makes at least `wanted` bits available if plain data bytes allow.
    int fill(int wanted)
    {
        while (count_ < wanted && next_ < state_.input_end && *next_ != MARKER_PREFIX)
            append(*next_++, 8);
        return count_;
    }

    // The next `n` bits (1 to 16) without taking them; needs fill(n) >= n.
    uint32_t peek(int n) const { return static_cast<uint32_t>(window_ >> (64 - n)); }

    void take(int n)
    {
        window_ <<= n;
        count_ -= n;
        taken_ += n;
    }

    // Moves the reader over the bits taken, onto the byte that held the last
    // of them, as reading them one by one would.
    void sync()
    {
        int in_byte = std::bit_width(state_.bit_mask);
        if (taken_ <= in_byte) {
            state_.bit_mask = static_cast<uint8_t>(state_.bit_mask >> taken_);
        } else {
            int beyond = taken_ - in_byte;
            int bytes = (beyond + 7) / 8;
            state_.input_pos += bytes;
            state_.bit_mask = static_cast<uint8_t>(0x80 >> (beyond - (bytes - 1) * 8));
            state_.byte_checked = true;
        }
        taken_ = 0;
    }

private:
    void append(uint32_t bits, int n)
    {
        window_ |= static_cast<uint64_t>(bits) << (64 - count_ - n);
        count_ += n;
    }

    DecoderState& state_;
    uint64_t window_;
    int count_;
    int taken_;
    const uint8_t* next_;
};
