#include "fuzz/fuzz_checks.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "decoder/decoder_state.h"
#include "decoder/huffman_table.h"

namespace {

constexpr std::string_view FILE_SEPARATOR = "--next file--";
constexpr int MAX_FILES = 4;

// The file that every decode reads by name: a memory file, or under
// WebAssembly, which has none, a temporary file removed at exit.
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

// A decode's result: the DIB, or the message and kind of the failure; and
// where the decode stopped.
struct Outcome {
    bool faulty = false;  // the decode could not run, or failed without a message
    GlobalHandle dib = nullptr;
    std::string error;
    DecodeError kind = DecodeError::NONE;
    std::string stop;
    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() { global_free(dib); }
};

void decode(Outcome& outcome, DecoderState& state, std::string_view input, const CodePaths& paths)
{
    const int fd = decode_file().fd;
    if (input.empty() || fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, input.data() + 1, input.size() - 1, 0) !=
            static_cast<ssize_t>(input.size() - 1)) {
        outcome.faulty = true;
        return;
    }
    const std::string& path = decode_file().path;
    static constexpr SizeMode size_modes[] = {SIZE_FULL, SIZE_HALF, SIZE_AUTO, SIZE_AUTO};
    auto flags = static_cast<uint8_t>(input[0]);
    DecodeRequest request;
    request.path = path.c_str();
    request.name = request.path;
    request.gray_only = (flags & 1) != 0;
    request.size_mode = size_modes[flags >> 1 & 3];
    request.paths = paths;
    DecodeResult result = load_jpeg(&state, request);
    outcome.dib = result.dib;
    if (outcome.dib == nullptr) {
        outcome.error = result.message;
        outcome.kind = result.error;
        outcome.faulty = outcome.error.empty();
    }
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

bool same(const Outcome& a, const Outcome& b)
{
    if ((a.dib == nullptr) != (b.dib == nullptr))
        return false;
    if (a.dib == nullptr)
        return a.error == b.error && a.kind == b.kind;
    bool equal = global_size(a.dib) == global_size(b.dib) &&
                 std::memcmp(global_lock(a.dib), global_lock(b.dib), global_size(a.dib)) == 0;
    global_unlock(a.dib);
    global_unlock(b.dib);
    return equal;
}

// Every stage's fastest path, and the pipeline on three threads whatever the
// picture's size: restart intervals and speculative chunks on threads.
CodePaths fast_paths()
{
    CodePaths paths = fastest_code_paths(3);
    paths.mcu_loop = McuLoop::PIPELINED;
    return paths;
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

}  // namespace

bool check_one_file(const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    bool sound = true;
    {
        std::string_view input(reinterpret_cast<const char*>(data), size);
        Outcome in_reference;
        decode(in_reference, *std::make_unique<DecoderState>(), input, reference_code_paths());
        Outcome in_fast;
        decode(in_fast, *std::make_unique<DecoderState>(), input, fast_paths());
        sound = !in_reference.faulty && !in_fast.faulty && same(in_reference, in_fast) &&
                in_reference.stop == in_fast.stop;
    }
    return sound && global_blocks_alive() == 0;
}

bool check_file_sequence(const uint8_t* data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    auto shared = std::make_unique<DecoderState>();
    auto shared_reference = std::make_unique<DecoderState>();
    bool sound = true;
    for (int n = 0; n < MAX_FILES && !rest.empty() && sound; ++n) {
        size_t end = rest.find(FILE_SEPARATOR);
        std::string_view file = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view()
                                             : rest.substr(end + FILE_SEPARATOR.size());
        if (file.empty())
            continue;

        Outcome in_shared;
        decode(in_shared, *shared, file, fast_paths());
        Outcome in_shared_reference;
        decode(in_shared_reference, *shared_reference, file, reference_code_paths());
        Outcome in_fresh;
        decode(in_fresh, *std::make_unique<DecoderState>(), file, fast_paths());
        auto prepared = state_with_tables();
        if (prepared == nullptr)
            return false;
        Outcome with_tables;
        decode(with_tables, *prepared, file, fast_paths());
        sound = !in_shared.faulty && !in_shared_reference.faulty && !in_fresh.faulty &&
                !with_tables.faulty && same(in_shared, in_shared_reference) &&
                in_shared.stop == in_shared_reference.stop;
        // A file that uses a table it does not define decodes differently, or
        // stops elsewhere, with the tables defined beforehand.
        bool self_contained = same(in_fresh, with_tables) && in_fresh.stop == with_tables.stop;
        if (self_contained && !same(in_shared, in_fresh))
            sound = false;
    }
    return sound && global_blocks_alive() == 0;
}
