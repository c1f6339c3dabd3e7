#include "fuzz/fuzz_checks.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "decoder/decoder_state.h"
#include "decoder/huffman_table.h"

namespace {

constexpr std::string_view FILE_SEPARATOR = "--next file--";
// Three files: the longest sequence any finding or seed holds.
constexpr int MAX_FILES = 3;

// The largest block a decode may take: pictures of more than 16 MB (5.5 MP
// in colour, 16 MP in gray) fail as out of memory, as they would on a
// smaller machine, so that no input decodes for seconds. The pipeline's
// batches (2.2 MB) stay within it.
constexpr uint64_t ALLOCATION_LIMIT = uint64_t{16} << 20;

// Sets the allocation limit for one check and lifts it afterwards.
struct LimitedAllocations {
    LimitedAllocations() { set_allocation_limit(ALLOCATION_LIMIT); }
    ~LimitedAllocations() { set_allocation_limit(0); }
};

// The code paths each input is decoded on; every one must give the first's
// outcome. The reference code; every stage's fastest path on `threads`
// threads whatever the picture's size; and the bit-serial entropy decoder
// on the pipeline without workers, which no other path takes, with the SSE2
// kernels where the processor has them.
std::vector<CodePaths> paths_on(unsigned threads)
{
    std::vector<CodePaths> list = {reference_code_paths()};
    CodePaths fastest = fastest_code_paths(threads);
    fastest.mcu_loop = McuLoop::PIPELINED;
    list.push_back(fastest);
    CodePaths serial = reference_code_paths();
    serial.mcu_loop = McuLoop::PIPELINED;
    if (code_path_available(CodePath::sse2)) {
        serial.transforms = CodePath::sse2;
        serial.output = CodePath::sse2;
    }
    list.push_back(serial);
    return list;
}

// A single file's fastest path on three threads, the fewest on which the
// restart intervals and the speculative chunks of a scan are decoded side
// by side.
const std::vector<CodePaths>& single_file_paths()
{
    static const std::vector<CodePaths> paths = paths_on(3);
    return paths;
}

// A sequence's on two, its restart intervals on threads: the speculative
// chunks, which took half of a sequence's time, take the scan's setup from
// the decoding thread's record as the intervals do, and are compared on
// every single file.
const std::vector<CodePaths>& sequence_paths()
{
    static const std::vector<CodePaths> paths = paths_on(2);
    return paths;
}

// The file that every decode reads by name, so that the decoder opens it as
// it opens any file: a memory file, or under WebAssembly, which has none, a
// temporary file removed at exit.
struct DecodeFile {
    int fd = -1;
    std::string path;
};

#ifdef __EMSCRIPTEN__
DecodeFile open_decode_file()
{
    static DecodeFile file;
    file.path = "/tmp/orvane-fuzz-XXXXXX";
    file.fd = mkstemp(file.path.data());
    std::atexit([] { unlink(file.path.c_str()); });
    return file;
}
#else
DecodeFile open_decode_file()
{
    DecodeFile file;
    file.fd = memfd_create("orvane-fuzz", 0);
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
    return file;
}
#endif

const DecodeFile& decode_file()
{
    static const DecodeFile file = open_decode_file();
    return file;
}

// Puts the file of an input (its bytes after the flags byte) in the decode
// file; false when that fails or there is no flags byte.
bool store_file(std::string_view input)
{
    int fd = decode_file().fd;
    return !input.empty() && fd >= 0 && ftruncate(fd, 0) == 0 &&
           pwrite(fd, input.data() + 1, input.size() - 1, 0) ==
               static_cast<ssize_t>(input.size() - 1);
}

// A decode's result: the DIB, or the message, kind and hint of the failure;
// the frame and the picture as the result gives them; and where the decode
// stopped.
struct Outcome {
    bool faulty = false;  // failed without a message
    GlobalHandle dib = nullptr;
    std::string error;
    std::string hint;
    DecodeError kind = DecodeError::NONE;
    std::string sizes;
    std::string stop;
    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() { global_free(dib); }
};

// Decodes the decode file, which holds `input`'s file, with `input`'s
// display choices.
void decode(Outcome& outcome, DecoderState& state, std::string_view input, const CodePaths& paths)
{
    static constexpr SizeMode size_modes[] = {SIZE_FULL, SIZE_HALF, SIZE_AUTO, SIZE_AUTO};
    auto flags = static_cast<uint8_t>(input[0]);
    DecodeRequest request;
    request.path = decode_file().path.c_str();
    request.name = request.path;
    request.gray_only = (flags & 1) != 0;
    request.size_mode = size_modes[flags >> 1 & 3];
    request.paths = paths;
    DecodeResult result = load_jpeg(&state, request);
    outcome.dib = result.dib;
    if (outcome.dib == nullptr) {
        outcome.error = result.message;
        outcome.hint = result.hint;
        outcome.kind = result.error;
        outcome.faulty = outcome.error.empty();
    }
    outcome.sizes = std::to_string(result.frame_width) + "x" + std::to_string(result.frame_height) +
                    " " + std::to_string(result.image_type) + " " + std::to_string(result.width) +
                    "x" + std::to_string(result.height) + " " + std::to_string(result.drawn_size);
    // The input position, the bit reader and the last scan header.
    outcome.stop = std::to_string(state.input_pos - state.input_buffer) + " " +
                   std::to_string(state.input_end - state.input_buffer) + " " +
                   std::to_string(state.input_eof) + " " + std::to_string(state.bit_mask);
    for (int16_t predictor : state.dc_predictors) {
        outcome.stop += ' ';
        outcome.stop += std::to_string(predictor);
    }
    for (uint8_t i = 0; i < state.scan_component_count && i < 4; ++i) {
        const ScanComponent& scan = state.scan_components[i];
        outcome.stop += ' ';
        outcome.stop += std::to_string(scan.component) + "/" + std::to_string(scan.dc_table) + "/" +
                        std::to_string(scan.ac_table);
    }
}

// The same picture, or the same failure, and the same sizes.
bool same(const Outcome& a, const Outcome& b)
{
    if (a.faulty || b.faulty || (a.dib == nullptr) != (b.dib == nullptr) || a.sizes != b.sizes)
        return false;
    if (a.dib == nullptr)
        return a.error == b.error && a.hint == b.hint && a.kind == b.kind;
    bool equal = global_size(a.dib) == global_size(b.dib) &&
                 std::memcmp(global_lock(a.dib), global_lock(b.dib), global_size(a.dib)) == 0;
    global_unlock(a.dib);
    global_unlock(b.dib);
    return equal;
}

// The same outcome, and the decodes stopped at the same place.
bool agree(const Outcome& a, const Outcome& b)
{
    return same(a, b) && a.stop == b.stop;
}

// A fresh state whose quantisation tables and Huffman ids are all defined,
// with values no encoder would choose.
std::unique_ptr<DecoderState> state_with_tables()
{
    auto state = std::make_unique<DecoderState>();
    for (QuantTable& table : state->quant_tables)
        for (uint16_t& value : table.values)
            value = 37;
    for (uint8_t id = 0; id < HUFFMAN_TABLE_IDS; ++id) {
        // Fifteen codes of 4 bits for the symbols 0x00 to 0x0E, one of 5 bits.
        for (uint16_t& count : state->code_counts)
            count = 0;
        state->code_counts[3] = 15;
        state->code_counts[4] = 1;
        HuffmanTable& table = state->huffman_tables[id];
        table.symbols = static_cast<uint8_t*>(local_block(table.symbol_slot, 16));
        if (table.symbols == nullptr)
            return nullptr;
        for (uint8_t i = 0; i < 16; ++i)
            table.symbols[i] = i == 15 ? 0x31 : i;
        if (!build_huffman_table(*state, id, 16))
            return nullptr;
    }
    return state;
}

// Whether a file that decodes otherwise in a state left by other files
// than in a fresh one uses what they left: then it also decodes otherwise,
// or stops elsewhere, with every table defined beforehand.
bool uses_tables_left(std::string_view file, const Outcome& in_fresh)
{
    auto prepared = state_with_tables();
    if (prepared == nullptr)
        return false;
    Outcome with_tables;
    decode(with_tables, *prepared, file, reference_code_paths());
    return !with_tables.faulty && !agree(in_fresh, with_tables);
}

}  // namespace

bool check_one_file(const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    LimitedAllocations limit;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    bool sound = store_file(input);
    {
        const std::vector<CodePaths>& paths = single_file_paths();
        Outcome first;
        decode(first, *std::make_unique<DecoderState>(), input, paths[0]);
        for (size_t i = 1; i < paths.size() && sound; ++i) {
            Outcome other;
            decode(other, *std::make_unique<DecoderState>(), input, paths[i]);
            sound = agree(first, other);
        }
    }
    return sound && global_blocks_alive() == 0;
}

bool check_file_sequence(const uint8_t* data, size_t size)
{
    LimitedAllocations limit;
    const std::vector<CodePaths>& paths = sequence_paths();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    // One state per path, each decoding every file in turn.
    std::vector<std::unique_ptr<DecoderState>> shared;
    for (size_t i = 0; i < paths.size(); ++i)
        shared.push_back(std::make_unique<DecoderState>());
    bool first_file = true;
    bool sound = true;
    for (int n = 0; n < MAX_FILES && !rest.empty() && sound; ++n) {
        size_t end = rest.find(FILE_SEPARATOR);
        std::string_view file = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view()
                                             : rest.substr(end + FILE_SEPARATOR.size());
        if (file.empty())
            continue;
        if (!store_file(file))
            return false;

        std::vector<Outcome> in_shared(paths.size());
        for (size_t i = 0; i < paths.size() && sound; ++i) {
            decode(in_shared[i], *shared[i], file, paths[i]);
            sound = agree(in_shared[0], in_shared[i]);
        }
        // Compared on the reference code alone, as the other paths give its
        // outcome in the shared states. The first file's states are fresh.
        if (sound && !first_file) {
            Outcome in_fresh;
            decode(in_fresh, *std::make_unique<DecoderState>(), file, paths[0]);
            sound = !in_fresh.faulty &&
                    (same(in_shared[0], in_fresh) || uses_tables_left(file, in_fresh));
        }
        first_file = false;
    }
    return sound && global_blocks_alive() == 0;
}
