// libFuzzer target: one file through load_jpeg_of_any_kind with the mode on,
// so that what the decoder refuses for its kind goes through libjpeg. The
// first byte holds the display choices as for decode_fuzzer. A fault: a
// failure without a message, a global block left allocated, or other bytes
// or another message on every stage's fastest paths, on one thread or
// drawing the rows on three whatever the picture's size, than on the
// reference code.
#include <cstdio>
#include <memory>
#include <string>

#include "kinds/all_kinds.h"
#include "memory/memory.h"

namespace {

struct Outcome {
    std::string bytes;  // the DIB block, or the message of the failure
    bool faulty = false;
};

Outcome decode(const uint8_t* data, size_t size, const CodePaths& paths)
{
    static constexpr SizeMode size_modes[] = {SIZE_FULL, SIZE_HALF, SIZE_AUTO, SIZE_AUTO};
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(file.data(), file.size(), "rb"),
                                                 std::fclose);
    Outcome outcome;
    if (file.empty() || stream == nullptr)
        return outcome;
    OwnedDecoderState state = make_decoder_state();
    DecodeRequest request;
    request.stream = stream.get();
    request.name = "fuzz.jpg";
    request.gray_only = (data[0] & 1) != 0;
    request.size_mode = size_modes[data[0] >> 1 & 3];
    request.paths = paths;
    DecodeResult result = load_jpeg_of_any_kind(state.get(), request, true);
    if (result.dib == nullptr) {
        outcome.bytes = result.message;
        outcome.faulty = result.message.empty();
        return outcome;
    }
    const uint8_t* bytes = global_lock(result.dib);
    outcome.bytes.assign(reinterpret_cast<const char*>(bytes), global_size(result.dib));
    global_free(result.dib);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Pictures too large for this process fail as out of memory, as they
    // would on a smaller machine.
    set_allocation_limit(uint64_t{256} << 20);
    int blocks = global_blocks_alive();
    Outcome reference = decode(data, size, reference_code_paths());
    Outcome fastest = decode(data, size, fastest_code_paths(3));
    CodePaths threaded_paths = fastest_code_paths(3);
    threaded_paths.mcu_loop = McuLoop::PIPELINED;
    Outcome threaded = decode(data, size, threaded_paths);
    if (reference.faulty || fastest.faulty || threaded.faulty || reference.bytes != fastest.bytes ||
        reference.bytes != threaded.bytes || global_blocks_alive() != blocks)
        __builtin_trap();
    return 0;
}
