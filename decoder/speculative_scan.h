// Speculative parallel entropy decoding of a scan without restart intervals
// (after Klein and Wiseman, 2003, and Weissenberger and Schmidt, 2018). The
// scan's data in the window is cut into chunks; a thread decodes each chunk
// from its first byte as if an MCU began there, and goes on past the chunk's
// end until its MCU boundaries meet those the next chunk's decode found: the
// same byte, bit and reader state, from where on the two decodes read alike.
// Huffman codes fall into step with the true boundaries soon, so the chunks'
// decodes chain up from the decoding thread's true state: each chunk's MCUs
// from the meeting point on are true ones, their count and their DC
// predictors (sums of differences) offset by what the chunks before carry
// in. The chained pieces are then decoded again from their true states and
// stored by the threads, as restart intervals are, and the decoding thread
// takes them over in order. Where a chunk's decode never meets the next one,
// or meets a report, the chain ends there, and what follows is decoded as
// ever: the result is always the plain loop's.
#pragma once

#include "decoder/interval_workers.h"

// MCUs whose boundaries a chunk's decode records from its guessed start.
constexpr uint32_t SYNC_START_MCUS = 64;
constexpr uint32_t MAX_CHUNKS = 16;
// How far past its end a chunk's decode may look for the next one's MCUs.
constexpr size_t CHUNK_OVERLAP = WORK_SLACK / MAX_CHUNKS;

// The reader's state between two MCUs of a chunk's decode, MCUs and DC
// predictors counted from where that decode began.
struct ChunkBoundary {
    uint64_t position = 0;  // the current byte, a file offset
    uint32_t mcus = 0;
    uint8_t bit_mask = 0x80;
    bool byte_checked = false;
    uint8_t current_byte = 0;
    int16_t predictors[4] = {};
};

struct ChunkSearch {
    uint64_t start = 0;     // its first byte
    uint64_t end = 0;       // the next chunk's first byte; the data's end for the last
    uint64_t copy_end = 0;  // its copy reaches past `end` by the overlap, within the data
    size_t work_start = 0;
    ChunkBoundary
        first;  // where its decode begins: guessed, or the decoding thread's for the first
    ChunkBoundary starts[SYNC_START_MCUS + 1];  // its decode's first boundaries, `first` among them
    uint32_t start_count = 0;
    bool starts_ready = false;  // under the threads' lock
    bool met = false;           // its decode met a boundary of the next chunk's starts
    uint32_t met_index = 0;     // which one
    ChunkBoundary met_at;       // its own state there
    ChunkBoundary last;         // its last boundary before a report or the copy's end
};

struct SpeculativeRound {
    ChunkSearch chunks[MAX_CHUNKS];
    uint32_t chunk_count = 0;
    uint64_t data_end = 0;  // the first marker after the data, or the window's end
    const ScanWindow* window = nullptr;
};

// Splits the data from the reader's position on into `chunks` chunks;
// false when it is too short to gain.
bool plan_chunks(const DecoderState& state, SpeculativeRound& round, unsigned chunks);
// The search of one chunk in a thread's record, whose scan setup is the
// decoding thread's; `batch` is room for the MCUs it decodes and drops.
void search_chunk(IntervalWorkers& workers, DecoderState& state, McuBatch& batch, uint32_t chunk);
// Chains the chunks' decodes up from the first into pieces of true MCUs,
// at most `limit` of them and none past the picture's end, each with its
// true starting state and cursor, into `round`; the number of pieces.
uint32_t chain_pieces(const DecoderState& state, const SpeculativeRound& speculative,
                      const McuExtent& extent, uint32_t limit, IntervalRound& round);
