// Assembles JPEG streams byte by byte for tests: marker segments with their
// lengths, and entropy-coded data written with the Annex K Huffman tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct FrameComponent {
    uint8_t id;
    uint8_t h;
    uint8_t v;
    uint8_t quant_table;
};

struct ScanEntry {
    uint8_t selector;
    uint8_t dc_table;
    uint8_t ac_table;
};

// Counts and symbols of the four tables of T.81 Annex K.3.
struct HuffmanCodes {
    uint8_t counts[16];
    std::vector<uint8_t> symbols;
};
extern const HuffmanCodes luminance_dc;
extern const HuffmanCodes luminance_ac;
extern const HuffmanCodes chrominance_dc;
extern const HuffmanCodes chrominance_ac;

class JpegBuilder {
public:
    JpegBuilder& raw(std::initializer_list<uint8_t> bytes);
    JpegBuilder& raw(const Bytes& bytes);
    JpegBuilder& marker(uint8_t code);
    JpegBuilder& soi() { return marker(0xD8); }
    JpegBuilder& eoi() { return marker(0xD9); }
    // A marker followed by its length field (payload size + 2) and payload.
    JpegBuilder& segment(uint8_t code, const Bytes& payload);
    // One 8-bit table with every entry `value` (table id `id`).
    JpegBuilder& dqt(uint8_t id, uint8_t value);
    JpegBuilder& dht(uint8_t table_byte, const HuffmanCodes& codes);
    // DC and AC tables 0 (luminance) and 1 (chrominance) of Annex K.
    JpegBuilder& standard_tables();
    JpegBuilder& sof0(uint16_t width, uint16_t height, std::initializer_list<FrameComponent> comps);
    JpegBuilder& sos(const std::vector<ScanEntry>& entries);
    JpegBuilder& dri(uint16_t interval);
    const Bytes& bytes() const { return data_; }

private:
    Bytes data_;
};

// Writes entropy-coded data MSB first, stuffing a 0x00 after every 0xFF and
// padding the last byte with 1-bits.
class BitWriter {
public:
    void put(uint32_t bits, int count);
    void huffman(const HuffmanCodes& codes, uint8_t symbol);
    // A coefficient of magnitude category `size` (T.81 F.1.2.1).
    void magnitude(int16_t value, uint8_t size);
    // One block: the DC difference, then (run, value) pairs, then EOB unless
    // the last coefficient is at position 63.
    void block(const HuffmanCodes& dc, const HuffmanCodes& ac, int16_t dc_diff,
               std::initializer_list<std::pair<int, int16_t>> ac_values = {});
    Bytes finish();

private:
    Bytes data_;
    uint32_t pending_ = 0;
    int pending_bits_ = 0;
};

uint8_t magnitude_category(int16_t value);
