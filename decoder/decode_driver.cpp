/*
 * Takes one JPEG stream from an open file to a finished DIB. Control goes down through nested
 * levels, from the stream's markers to the frame, its scans, their restart intervals and single
 * MCUs, all sharing one DecoderState. A level reports failure by returning false, and the levels
 * above pass it up after undoing what they set up. Reaching the end of the image early is no
 * failure: output.image_done is set and the loops return true. The scan's MCUs come from separate
 * scans, the pipeline, threads that worked ahead, or the plain loop at the bottom.
 */
#include "decoder/decode_driver.h"

#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "decoder/block_decoder.h"
#include "decoder/decode_hooks.h"
#include "decoder/decoder.h"
#include "decoder/error_report.h"
#include "decoder/input_buffer.h"
#include "decoder/marker_codes.h"
#include "decoder/mcu_pipeline.h"
#include "decoder/refusal_hint.h"
#include "decoder/segment_parsers.h"
#include "decoder/separate_scans.h"
#include "image/image_buffer.h"
#include "output/mcu_layout.h"
#include "output/output_kernels.h"
#include "output/pixel_output.h"
#include "transform/idct_batch.h"

// The levels of the decode, defined below in the order they are entered.
static bool decode_stream(DecoderState& state);
static bool decode_frame(DecoderState& state);
static bool dispatch_marker(DecoderState& state, uint8_t code);
static bool decode_scan(DecoderState& state);
static bool decode_scan_intervals(DecoderState& state);
static bool decode_mcu_run(DecoderState& state, uint32_t index, uint32_t count);
static void decode_mcu(DecoderState& state);

// O_NONBLOCK keeps the open from waiting on a FIFO without a writer. Once fstat has shown a
// regular file, F_SETFL with 0 clears the flag again, so that reads behave normally. The caller
// owns the returned file.
FILE* open_regular_file(const char* file_name)
{
    int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info = {};
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fcntl(fd, F_SETFL, 0) == 0)
        file = fdopen(fd, "rb");
    // After a successful fdopen the descriptor belongs to the FILE, so it is closed here only when
    // there is none.
    if (file == nullptr)
        close(fd);
    return file;
}

// Decodes from `file` (null when it could not be opened) into a DIB; null
// after a failure or a stop.
static GlobalHandle decode_file(DecoderState& state, FILE* file)
{
    state.error_flag = 0;
    state.output.dib_handle = nullptr;

    state.input_file = file;
    if (state.input_file == nullptr) {
        report_cannot_open(state);
    } else {
        bool decoded = false;
        if (alloc_input_buffer(state)) {
            start_input(state);
            decoded = decode_stream(state);
        }
        // Only the pointer is dropped. The file stays open, because a stream handed in by the
        // caller is not this code's to close; load_jpeg closes the one it opened.
        state.input_file = nullptr;
        if (decoded && !state.stop_requested) {
            if (state.output.dib_handle != nullptr)
                return state.output.dib_handle;
            // A stream that ends without a frame has nothing to show.
            report_not_jpeg(state);
        }
    }
    // A stop is not an error, so whatever text and kind the interrupted levels left behind are
    // cleared before result_of copies them.
    if (state.stop_requested) {
        state.error_text[0] = '\0';
        state.error_kind = DecodeError::NONE;
    }
    // A failure after the frame header can leave a partly filled DIB, which is released here and
    // never handed out.
    global_free(state.output.dib_handle);
    state.output.dib_handle = nullptr;
    return nullptr;
}

// The frame's size and type are given on failure too, as far as the header got; load_jpeg's zeros
// remain if none was read. Output size and drawn size go only with a DIB, error, message and hint
// only without one.
static DecodeResult result_of(const DecoderState& state, GlobalHandle dib)
{
    DecodeResult result;
    result.dib = dib;
    result.stopped = state.stop_requested;
    result.frame_width = state.width;
    result.frame_height = state.height;
    result.image_type = state.image_type;
    if (dib != nullptr) {
        result.width = state.output.out_width;
        result.height = state.output.out_height;
        result.drawn_size = state.size_mode;
        return result;
    }
    result.error = state.error_kind;
    result.message = state.error_text;
    char hint[160];
    if (refusal_hint(state, hint, sizeof hint))
        result.hint = hint;
    return result;
}

// The record may be reused from call to call, so the fields that result_of reads are reset before
// decoding. A null record, as make_decoder_state gives when memory runs out, becomes an
// OUT_OF_MEMORY result.
DecodeResult load_jpeg(DecoderState* record, const DecodeRequest& request)
{
    if (record == nullptr) {
        DecodeResult result;
        result.error = DecodeError::OUT_OF_MEMORY;
        result.message = error_format(DecodeError::OUT_OF_MEMORY);
        return result;
    }
    DecoderState& state = *record;
    state.request = request;
    state.size_mode = SIZE_FULL;
    state.stop_requested = false;
    state.width = 0;
    state.height = 0;
    state.image_type = IMAGE_UNDECIDED;
    state.input_offset = 0;
    install_progress_relay(state);

    FILE* opened = request.path != nullptr ? open_regular_file(request.path) : nullptr;
    // A path takes precedence over the stream. If opening it failed, null is passed on and
    // decode_file reports it, rather than falling back to the stream.
    GlobalHandle dib = decode_file(state, request.path != nullptr ? opened : request.stream);
    if (opened != nullptr)
        std::fclose(opened);
    DecodeResult result = result_of(state, dib);
    // Cleared last, so that the record keeps no pointers of the caller's after the return.
    state.request = DecodeRequest{};
    return result;
}

void DecoderStateDeleter::operator()(DecoderState* state) const
{
    delete state;
}

OwnedDecoderState make_decoder_state()
{
    return OwnedDecoderState(new (std::nothrow) DecoderState);
}

static bool decode_stream(DecoderState& state)
{
    state.output.image_done = false;
    if (first_marker(state) != SOI) {
        report_not_jpeg(state);
        return false;
    }
    // A stream need not define a restart interval, so one left from an earlier decode in this
    // record must not carry over.
    state.restart_interval = 0;
    state.frame_marker = 0;
    for (;;) {
        uint8_t code = next_marker(state);
        if (code == NO_MARKER)
            return false;
        if (code == EOI)
            return true;
        // Kept to tell what kind of file a refused frame was.
        if (is_frame_marker(code))
            state.frame_marker = code;
        if (code == SOF0)
            return decode_frame(state);
        if (code == JPG)
            continue;
        // Table and auxiliary segments; dispatch_marker refuses the rest. A
        // long run of them keeps the window answering.
        if (!dispatch_marker(state, code) || !keep_responsive(state))
            return false;
    }
}

static bool decode_frame_segments(DecoderState& state)
{
    for (;;) {
        uint8_t code = next_marker(state);
        if (code == NO_MARKER)
            return false;
        if (code == EOI)
            return finish_frame(state);
        if (code == SOS) {
            if (!decode_scan(state))
                return false;
            continue;
        }
        // Table and auxiliary segments; dispatch_marker refuses the rest. A
        // long run of them keeps the window answering.
        if (!dispatch_marker(state, code) || !keep_responsive(state))
            return false;
    }
}

// The kernels of the decode's paths, taken once for the frame, so that each
// decode runs its own whatever others in the process run.
static void take_frame_kernels(DecoderState& state)
{
    state.transform_kernels = transform_kernels(state.request.paths.transforms);
    state.output.kernels = output_kernels(state.request.paths.output);
}

// Nothing is locked or started until the header has been parsed, so that failure can return at
// once. From then on there is a single way out, which stops the pipeline before the pixels are
// unlocked, whether or not the segments decoded.
static bool decode_frame(DecoderState& state)
{
    take_frame_kernels(state);
    if (!parse_frame_header(state))
        return false;
    state.output.pixel_origin = lock_dib_pixels(state.output.dib_handle, 0, 0);
    start_pipeline(state);
    bool decoded = decode_frame_segments(state);
    release_scan_store(state);
    stop_pipeline(state);
    unlock_dib(state.output.dib_handle);
    state.output.pixel_origin = nullptr;
    return decoded;
}

static bool dispatch_marker(DecoderState& state, uint8_t code)
{
    if (code >= APP0 && code <= APP15)
        return skip_app_segment(state);
    switch (code) {
    case DHT:
        return parse_huffman_tables(state);
    case DAC:
        return true;
    case DQT:
        return parse_quant_tables(state);
    case DRI:
        return parse_restart_interval(state);
    case COM:
        return skip_comment(state);
    default:
        report_misplaced_marker(state, code);
        return false;
    }
}

// Reads the restart marker due before interval `index` (1 or more) and
// checks that it is RST((index - 1) mod 8).
static bool expect_restart_marker(DecoderState& state, uint32_t index)
{
    // Interval 1 expects RST0, interval 8 RST7, and interval 9 RST0 again.
    uint8_t expected = static_cast<uint8_t>(RST0 + (index - 1) % RESTART_MARKERS);
    uint8_t code = next_marker(state);
    if (code == NO_MARKER)
        return false;
    if (code != expected) {
        report_rst_mismatch(state, code, expected);
        return false;
    }
    return true;
}

static bool decode_scan(DecoderState& state)
{
    if (!parse_scan_header(state) || !begin_scan(state))
        return false;
    begin_pipelined_scan(state);
    bool decoded = decode_scan_intervals(state);
    end_pipelined_scan(state);
    return decoded;
}

// With 100 MCUs and an interval of 30 there are 3 full runs and a remainder of 10, which is run 3
// and follows RST2. If the interval exceeds the MCU count, the remainder is the whole scan as run
// 0, with no marker before it.
static bool decode_scan_intervals(DecoderState& state)
{
    uint32_t mcu_count = state.scans.mcu_count;
    if (state.restart_interval == 0)
        return decode_mcu_run(state, 0, mcu_count);

    uint32_t intervals = mcu_count / state.restart_interval;
    uint32_t remainder = mcu_count % state.restart_interval;
    for (uint32_t i = 0; i < intervals; ++i) {
        if (i > 0 && !expect_restart_marker(state, i))
            return false;
        if (!decode_mcu_run(state, i, state.restart_interval))
            return false;
        if (state.output.image_done)
            return true;
    }
    if (remainder == 0)
        return true;
    if (intervals > 0 && !expect_restart_marker(state, intervals))
        return false;
    return decode_mcu_run(state, intervals, remainder);
}

// Each interval starts on a fresh byte, at its top bit, and with DC predictors of 0, so no
// interval depends on the one before.
void reset_predictors(DecoderState& state)
{
    state.bit_mask = 0x80;
    state.byte_checked = false;
    for (unsigned c = 0; c < state.component_count; ++c)
        state.dc_predictors[c] = 0;
}

StoreMcu store_routine(const DecoderState& state)
{
    return mcu_output_size(mcu_layout(state.image_type), state.size_mode).store;
}

// Decodes restart interval `index` (0 in a scan without them) of `count`
// MCUs, unless threads have decoded and stored its MCUs or their first part.
static bool decode_mcu_run(DecoderState& state, uint32_t index, uint32_t count)
{
    reset_predictors(state);
    if (state.scans.separate)
        return decode_separate_run(state, count);
    if (pipelined_scan(state))
        return decode_pipelined_run(state, count);
    uint32_t n = 0;
    // Each call may hand over a further part, and 0 ends the loop. If 40 and then 24 of 100 MCUs
    // are taken, the plain loop below goes on at n = 64.
    while (uint32_t taken = take_pipelined_mcus(state, index, n, count)) {
        n += taken;
        if (state.output.image_done)
            return true;
    }
    StoreMcu store = store_routine(state);
    for (; n < count; ++n) {
        decode_mcu(state);
        // Checked before storing, so the MCU in which the error arose never reaches the output.
        if (state.error_flag)
            return false;
        store(state.output);
        if (state.output.image_done)
            return true;
    }
    return true;
}

// The MCU's blocks are decoded first and then transformed together, so that
// the vector kernels take several blocks in one go.
static void decode_mcu(DecoderState& state)
{
    // T.81 allows up to 10 blocks in an MCU; more are transformed in parts.
    constexpr size_t MAX_DUE = 10;
    int16_t* due[MAX_DUE];
    size_t due_count = 0;
    // Every MCU reuses the same buffer from its start. Each block decoded moves block_pos on, due
    // or not, so the blocks lie in scan order for the store routine.
    state.block_pos = state.output.mcu_buffer;
    for (uint8_t i = 0; i < state.scan_component_count; ++i) {
        uint8_t c = state.scan_components[i].component;
        for (uint8_t b = 0; b < state.components[c].blocks; ++b) {
            // Noted before the call, which moves block_pos past this block.
            int16_t* block = state.block_pos;
            if (!decode_block_coefficients(state, c, i))
                continue;
            due[due_count++] = block;
            // With 12 blocks due, 10 are transformed here and the last 2 after the loops, so `due`
            // never overflows.
            if (due_count == MAX_DUE) {
                transform_blocks(state, due, due_count);
                due_count = 0;
            }
        }
    }
    transform_blocks(state, due, due_count);
}
