/*
 * Builds JPEG streams for tests out of two parts. JpegBuilder appends markers and segments to one
 * byte vector in the order of the calls, and its methods return the builder so that calls can be
 * chained. BitWriter codes blocks into a vector of its own, whose finished bytes are then appended
 * with raw after the scan header. Neither checks the order or sense of what it is given, so a test
 * can also assemble streams that a decoder should refuse.
 */
#include "support/jpeg_builder.h"

#include <stdexcept>

// counts[i] is the number of codes of i + 1 bits, and the symbols follow in code order. Here
// symbol 0 gets the one 2-bit code, 00, and symbols 1 to 5 get the 3-bit codes 010 to 110.
const HuffmanCodes luminance_dc = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};

const HuffmanCodes chrominance_dc = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};

// An AC symbol holds a run of zeros in its high four bits and the size of the next value in its
// low four. 0x00 ends a block and 0xF0 stands for sixteen zeros.
const HuffmanCodes luminance_ac = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
     0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
     0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
     0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
     0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

const HuffmanCodes chrominance_ac = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
     0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
     0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
     0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
     0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
     0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

JpegBuilder& JpegBuilder::raw(std::initializer_list<uint8_t> bytes)
{
    data_.insert(data_.end(), bytes);
    return *this;
}

JpegBuilder& JpegBuilder::raw(const Bytes& bytes)
{
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

JpegBuilder& JpegBuilder::marker(uint8_t code)
{
    return raw({0xFF, code});
}

// The length counts its own two bytes and is written high byte first: a payload of 65 bytes gives
// 67, written 00 43. It has 16 bits, so a payload can be at most 65533 bytes.
JpegBuilder& JpegBuilder::segment(uint8_t code, const Bytes& payload)
{
    size_t length = payload.size() + 2;
    marker(code);
    raw({static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    return raw(payload);
}

// Fills 65 bytes with the value, then puts the id over the first, which leaves 64 entries. An id
// below 16 keeps the high four bits zero, which is what marks the entries as 8-bit.
JpegBuilder& JpegBuilder::dqt(uint8_t id, uint8_t value)
{
    Bytes payload(65, value);
    payload[0] = id;
    return segment(0xDB, payload);
}

// The high four bits of table_byte give the class, 0 for DC and 1 for AC, and the low four the
// table's id. The number of symbols must equal the sum of the counts, or a reader would lose its
// place in the segment.
JpegBuilder& JpegBuilder::dht(uint8_t table_byte, const HuffmanCodes& codes)
{
    Bytes payload{table_byte};
    payload.insert(payload.end(), codes.counts, codes.counts + 16);
    payload.insert(payload.end(), codes.symbols.begin(), codes.symbols.end());
    return segment(0xC4, payload);
}

JpegBuilder& JpegBuilder::standard_tables()
{
    return dht(0x00, luminance_dc)
        .dht(0x10, luminance_ac)
        .dht(0x01, chrominance_dc)
        .dht(0x11, chrominance_ac);
}

// The frame header puts height before width, the reverse of the parameters. The leading 8 is the
// sample precision, and the two sampling factors share a byte, so 2 x 1 becomes 0x21.
JpegBuilder& JpegBuilder::sof0(uint16_t width, uint16_t height,
                               std::initializer_list<FrameComponent> comps)
{
    Bytes payload{8,
                  static_cast<uint8_t>(height >> 8),
                  static_cast<uint8_t>(height),
                  static_cast<uint8_t>(width >> 8),
                  static_cast<uint8_t>(width),
                  static_cast<uint8_t>(comps.size())};
    for (const FrameComponent& c : comps) {
        payload.push_back(c.id);
        payload.push_back(static_cast<uint8_t>(c.h << 4 | c.v));
        payload.push_back(c.quant_table);
    }
    return segment(0xC0, payload);
}

JpegBuilder& JpegBuilder::sos(const std::vector<ScanEntry>& entries)
{
    Bytes payload{static_cast<uint8_t>(entries.size())};
    for (const ScanEntry& e : entries) {
        payload.push_back(e.selector);
        payload.push_back(static_cast<uint8_t>(e.dc_table << 4 | e.ac_table));
    }
    // A sequential scan covers coefficients 0 to 63 at once, without successive approximation.
    payload.insert(payload.end(), {0, 63, 0});
    return segment(0xDA, payload);
}

JpegBuilder& JpegBuilder::dri(uint16_t interval)
{
    return segment(0xDD, {static_cast<uint8_t>(interval >> 8), static_cast<uint8_t>(interval)});
}

// Takes the lowest count bits, highest first, and carries an unfinished byte over to the next
// call, so codes need not end on byte boundaries.
void BitWriter::put(uint32_t bits, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        pending_ = pending_ << 1 | ((bits >> i) & 1);
        if (++pending_bits_ == 8) {
            data_.push_back(static_cast<uint8_t>(pending_));
            // A zero must follow a data byte of 0xFF, or a decoder would read it as the start of a
            // marker.
            if (pending_ == 0xFF)
                data_.push_back(0x00);
            pending_ = 0;
            pending_bits_ = 0;
        }
    }
}

// Works the code out while walking the table: codes of one length count upwards, and index moves
// through the symbols in step. A symbol the table lacks raises an exception instead of writing a
// wrong stream.
void BitWriter::huffman(const HuffmanCodes& codes, uint8_t symbol)
{
    uint32_t code = 0;
    size_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int n = 0; n < codes.counts[length - 1]; ++n, ++index, ++code) {
            if (codes.symbols[index] == symbol) {
                put(code, length);
                return;
            }
        }
        // Going to the next length appends a zero bit to the first code not yet used.
        code <<= 1;
    }
    throw std::invalid_argument("symbol not in table");
}

// The number of bits the absolute value needs: 0 for 0, and 3 for both 5 and -5. The value is
// negated as an int, so -32768 gives 16 without overflow.
uint8_t magnitude_category(int16_t value)
{
    int magnitude = value < 0 ? -value : value;
    uint8_t size = 0;
    while (magnitude != 0) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

void BitWriter::magnitude(int16_t value, uint8_t size)
{
    if (size == 0)
        return;
    // A negative value is written as value + 2^size - 1, so its first bit is 0: -5 in 3 bits is 2,
    // or 010, while 5 is 101.
    uint32_t bits =
        value >= 0 ? static_cast<uint32_t>(value) : static_cast<uint32_t>(value + (1 << size) - 1);
    put(bits, size);
}

// The first number of a pair is the coefficient's index in zigzag order, from 1 to 63 and rising
// from pair to pair; the run is derived from it. A first pair {20, -5} has 19 zeros before it: one
// 0xF0 takes 16, then 0x33 codes the other 3 with size 3.
void BitWriter::block(const HuffmanCodes& dc, const HuffmanCodes& ac, int16_t dc_diff,
                      std::initializer_list<std::pair<int, int16_t>> ac_values)
{
    uint8_t size = magnitude_category(dc_diff);
    huffman(dc, size);
    magnitude(dc_diff, size);
    int position = 1;
    for (const auto& [index, value] : ac_values) {
        int run = index - position;
        while (run > 15) {
            huffman(ac, 0xF0);
            run -= 16;
        }
        uint8_t s = magnitude_category(value);
        huffman(ac, static_cast<uint8_t>(run << 4 | s));
        magnitude(value, s);
        position = index + 1;
    }
    // After a coefficient at 63 the position is 64 and the block is full, so no end-of-block code
    // follows.
    if (position < 64)
        huffman(ac, 0x00);
}

// The padding goes through put, so a last byte that becomes 0xFF gets its zero too. With nothing
// pending no bits are added, so a second call returns the same bytes.
Bytes BitWriter::finish()
{
    if (pending_bits_ > 0)
        put(0xFF, 8 - pending_bits_);
    return data_;
}
