// The pipelined MCU loop against the plain one: on every fixture in every
// display mode, on damaged copies of them and with stop requests, the same
// DIB bytes or the same failure, the same progress calls and every state
// field as the plain loop leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decode_helpers.h"

namespace {

struct Mode {
    const char* name;
    bool gray_only;
    SizeMode size_mode;
};

const Mode MODES[] = {
    {"full", false, SIZE_FULL},          {"half", false, SIZE_HALF},
    {"auto", false, SIZE_AUTO},          {"gray only full", true, SIZE_FULL},
    {"gray only half", true, SIZE_HALF},
};

// What one decode left: its result, its progress calls and the state, with
// positions as offsets into the state's own buffers.
struct Outcome {
    std::vector<uint8_t> dib;  // empty after a failure
    std::string error_text;
    DecodeError error_kind = DecodeError::NONE;
    int16_t error_flag = 0;
    bool stop_requested = false;
    std::vector<std::array<int32_t, 2>> progress;  // (y, height) of each call
    std::vector<uint64_t> rows_at_progress;        // a digest of the DIB bits at each call
    std::vector<int64_t> positions;  // input_pos, input_end, block_pos by their buffers
    std::vector<uint8_t> input_bytes;
    int idle_calls = 0;
    std::vector<int64_t> fields;  // every other field, widened, in record_state's order
};

struct Recorder {
    DecoderState* state = nullptr;
    Outcome* outcome = nullptr;
    size_t stop_at_call = SIZE_MAX;  // request a stop from this progress call on
    bool digest_rows = false;
};

uint64_t digest(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 14695981039346656037u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211u;
    return hash;
}

void record_progress(ProgressWindow window, int32_t y, int32_t height)
{
    auto* recorder = static_cast<Recorder*>(window);
    Outcome& outcome = *recorder->outcome;
    outcome.progress.push_back({y, height});
    const OutputState& output = recorder->state->output;
    if (recorder->digest_rows)
        outcome.rows_at_progress.push_back(
            digest(output.pixel_origin, size_t{output.row_stride} * output.out_height));
}

void record_idle(ProgressWindow window)
{
    ++static_cast<Recorder*>(window)->outcome->idle_calls;
}

bool stop_from_chosen_call(ProgressWindow window)
{
    auto* recorder = static_cast<Recorder*>(window);
    return recorder->outcome->progress.size() > recorder->stop_at_call;
}

int64_t offset(const void* position, const void* base)
{
    if (position == nullptr || base == nullptr)
        return position == nullptr ? -1 : -2;
    return static_cast<const uint8_t*>(position) - static_cast<const uint8_t*>(base);
}

void record_state(const DecoderState& s, Outcome& outcome)
{
    // Every field by name, so that a field added to DecoderState or
    // OutputState breaks these bindings until it is compared below, or said
    // to be beyond the MCU loop's reach.
    [[maybe_unused]] const auto& [request, size_mode, stop_requested, error_flag, error_text,
                                  error_kind, input_file, input_slot, input_buffer, input_pos,
                                  input_end, input_eof, input_offset, idle_offset, ahead_pos,
                                  ahead_end, frame_marker, width, height, component_count,
                                  components, image_type, block_cols, block_rows, mcu_count,
                                  blocks_per_mcu, mcu_slot, transform_kernels, quant_tables,
                                  huffman_tables, code_counts, scan_component_count,
                                  scan_components, restart_interval, scans, dc_predictors, bit_mask,
                                  byte_checked, block_pos, pipeline, output] = s;
    [[maybe_unused]] const auto& [window, show_progress, gray_output, mcu_buffer, kernels,
                                  image_done, dib_handle, pixel_origin, out_width, out_height,
                                  row_stride, grid_width, grid_height, out_x, out_y,
                                  colour_index_table, standard_colour_index] = output;
    // Beyond the MCU loop's reach: the request and the paths, which differ
    // by design; the tables, which only the segment parsers write; the
    // kernels, which the paths choose; the hooks; the slots and the buffers,
    // whose positions are compared as offsets.
    outcome.error_text = error_text;
    outcome.error_kind = error_kind;
    outcome.error_flag = error_flag;
    outcome.stop_requested = stop_requested;
    outcome.positions = {offset(input_pos, input_buffer), offset(input_end, input_buffer),
                         offset(block_pos, mcu_buffer)};
    if (input_buffer != nullptr)
        outcome.input_bytes.assign(input_buffer, input_buffer + INPUT_BUFFER_SIZE);
    outcome.fields = {request.gray_only,
                      input_eof,
                      static_cast<int64_t>(input_offset),
                      static_cast<int64_t>(idle_offset),
                      ahead_end - ahead_pos,
                      frame_marker,
                      width,
                      height,
                      component_count,
                      image_type,
                      block_cols,
                      block_rows,
                      mcu_count,
                      blocks_per_mcu,
                      scan_component_count,
                      restart_interval,
                      scans.scanned,
                      scans.separate,
                      scans.carried,
                      scans.mcu_count,
                      bit_mask,
                      byte_checked,
                      size_mode,
                      input_file != nullptr,
                      pipeline != nullptr,
                      gray_output,
                      image_done,
                      dib_handle != nullptr,
                      pixel_origin != nullptr,
                      out_width,
                      out_height,
                      row_stride,
                      grid_width,
                      grid_height,
                      out_x,
                      out_y,
                      standard_colour_index};
    for (int16_t predictor : dc_predictors)
        outcome.fields.push_back(predictor);
    for (const ComponentInfo& c : components)
        outcome.fields.insert(outcome.fields.end(),
                              {c.id, c.h_samp, c.v_samp, c.quant_table, c.blocks, c.decode});
    for (const ScanComponent& c : scan_components)
        outcome.fields.insert(outcome.fields.end(),
                              {c.selector, c.component, c.dc_table, c.ac_table});
}

// Decodes the file at `path` with `loop` and `threads` in `state`, whose
// earlier decodes carry over as they do in the viewer, every stage on the
// paths of the test run (the reference code under ORVANE_REFERENCE=1) but
// the MCU loop. With one thread the
// DIB holds every row before the progress call that follows it; with more,
// workers may still be storing rows then.
Outcome decode_with(DecoderState& state, McuLoop loop, uint8_t threads, const std::string& path,
                    const Mode& mode, size_t stop_at_call = SIZE_MAX)
{
    Outcome outcome;
    Recorder recorder{&state, &outcome, stop_at_call, threads == 1};
    DecodeRequest request = file_request(path, mode.gray_only, mode.size_mode);
    request.paths.mcu_loop = loop;
    request.paths.threads = threads;
    request.window = &recorder;
    request.show_progress = record_progress;
    request.idle = record_idle;
    request.stop = stop_from_chosen_call;
    GlobalHandle dib = load_jpeg(&state, request).dib;
    if (dib != nullptr) {
        const uint8_t* bytes = global_lock(dib);
        outcome.dib.assign(bytes, bytes + global_size(dib));
        global_unlock(dib);
        global_free(dib);
    }
    record_state(state, outcome);
    return outcome;
}

template <class T>
void note(std::ostringstream& out, const char* name, const T& a, const T& b)
{
    if (a != b)
        out << " " << name;
}

// The names of the parts in which two outcomes differ; empty when alike.
// The DIB digests at progress calls count only where both have them.
std::string differences(const Outcome& a, const Outcome& b)
{
    std::ostringstream out;
    note(out, "dib", a.dib, b.dib);
    note(out, "error_text", a.error_text, b.error_text);
    note(out, "error_kind", a.error_kind, b.error_kind);
    note(out, "error_flag", a.error_flag, b.error_flag);
    note(out, "stop_requested", a.stop_requested, b.stop_requested);
    note(out, "progress", a.progress, b.progress);
    if (!a.rows_at_progress.empty() && !b.rows_at_progress.empty())
        note(out, "rows_at_progress", a.rows_at_progress, b.rows_at_progress);
    note(out, "positions", a.positions, b.positions);
    note(out, "input_bytes", a.input_bytes, b.input_bytes);
    note(out, "idle_calls", a.idle_calls, b.idle_calls);
    for (size_t i = 0; i < std::min(a.fields.size(), b.fields.size()); ++i)
        if (a.fields[i] != b.fields[i])
            out << " field" << i;
    return out.str();
}

std::vector<std::filesystem::path> fixtures()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_FIXTURE_DIR))
        if (entry.path().extension() == ".jpg")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Which pipelines a file is compared in: thread counts, and whether the
// first of them runs a second round in states that decoded the file before.
struct Comparison {
    std::vector<uint8_t> thread_counts;
    bool second_round;
};

// One thread; two, so that one worker stores every batch; and more threads
// than batches of most fixtures.
const Comparison THOROUGH = {{1, 2, 8}, true};
const Comparison QUICK = {{1, 3}, false};
// Threads that decode restart intervals side by side.
const Comparison PARALLEL = {{2, 3}, false};

// Runs `file` through the plain loop and the pipelines of `comparison` in
// `mode` and expects the same outcome.
void expect_same_outcome(const Comparison& comparison, const Bytes& file, const Mode& mode,
                         const std::string& what, size_t stop_at_call = SIZE_MAX)
{
    TempFile temp(file);
    auto plain = fresh_state();
    for (int round = 0; round < (comparison.second_round ? 2 : 1); ++round) {
        Outcome expected = decode_with(*plain, McuLoop::PLAIN, 1, temp.path(), mode, stop_at_call);
        for (uint8_t threads : comparison.thread_counts) {
            auto pipelined = fresh_state();
            if (round == 1) {
                if (threads != comparison.thread_counts.front())
                    break;
                decode_with(*pipelined, McuLoop::PIPELINED, threads, temp.path(), mode);
            }
            Outcome actual = decode_with(*pipelined, McuLoop::PIPELINED, threads, temp.path(), mode,
                                         stop_at_call);
            ASSERT_EQ(differences(expected, actual), "")
                << what << ", " << mode.name << ", " << int{threads} << " threads, round " << round;
        }
    }
}

size_t find_marker(const Bytes& file, uint8_t code, size_t from = 0)
{
    for (size_t i = from; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code)
            return i;
    return file.size();
}

// Damaged copies of a file: cut short, a marker or a stuffed pair's damage in
// the entropy-coded data, bytes changed, a restart marker out of sequence.
std::vector<std::pair<std::string, Bytes>> damaged_copies(const Bytes& file)
{
    std::vector<std::pair<std::string, Bytes>> copies;
    size_t sos = find_marker(file, 0xDA);
    if (sos + 4 >= file.size())
        return copies;
    size_t data = sos + 2 + (size_t{file[sos + 2]} << 8 | file[sos + 3]);
    size_t end = find_marker(file, 0xD9, data);
    if (data >= end)
        return copies;
    for (double fraction : {0.0, 0.5, 0.99}) {
        size_t at = data + static_cast<size_t>((end - data) * fraction);
        std::string where = " at " + std::to_string(at);
        copies.emplace_back("cut" + where, Bytes(file.begin(), file.begin() + at));
        for (uint8_t code : {0xD9, 0xD3, 0x01}) {
            Bytes marked = file;
            marked.insert(marked.begin() + at, {0xFF, code});
            copies.emplace_back("marker " + std::to_string(code) + where, marked);
        }
    }
    std::mt19937 random(1234);
    for (int n = 0; n < 3; ++n) {
        Bytes changed = file;
        for (int k = 0; k < 4; ++k)
            changed[data + random() % (end - data)] = static_cast<uint8_t>(random() % 255);
        copies.emplace_back("changed bytes " + std::to_string(n), changed);
    }
    size_t stuffed = find_marker(file, 0x00, data);
    if (stuffed < end) {
        Bytes unstuffed = file;
        unstuffed[stuffed + 1] = 0xD0;
        copies.emplace_back("stuffed pair made RST0", unstuffed);
    }
    size_t rst = find_marker(file, 0xD1, data);
    if (rst < end) {
        Bytes out_of_sequence = file;
        out_of_sequence[rst + 1] = 0xD5;
        copies.emplace_back("RST1 made RST5", out_of_sequence);
    }
    return copies;
}

TEST(McuPipeline, EveryFixtureInEveryModeAsThePlainLoop)
{
    for (const auto& path : fixtures()) {
        Bytes file = read_file_bytes(path.string());
        for (const Mode& mode : MODES)
            expect_same_outcome(THOROUGH, file, mode, path.filename().string());
    }
}

// Each layout, restart intervals of several lengths, separate scans and a
// picture of many rows.
const char* const DAMAGED_FIXTURES[] = {
    "420_227x149.jpg",
    "422_227x149.jpg",
    "444_227x149.jpg",
    "gray_24x901.jpg",
    "420_1101x41.jpg",
    "420_100x75_restart1row.jpg",
    "422_100x75_restart3.jpg",
    "444_33x17_restart1.jpg",
    "gray_100x75_restart5.jpg",
    "scans_420_33x31_each.jpg",
    "scans_444_33x31_reversed_restart1.jpg",
};

TEST(McuPipeline, DamagedFilesFailOrDecodeAsInThePlainLoop)
{
    for (const char* name : DAMAGED_FIXTURES) {
        Bytes file = read_file_bytes(std::string(ORVANE_FIXTURE_DIR) + "/" + name);
        for (const auto& [what, copy] : damaged_copies(file))
            for (const Mode& mode : MODES)
                expect_same_outcome(QUICK, copy, mode, name + std::string(", ") + what);
    }
}

TEST(McuPipeline, StopRequestsEndTheDecodeAsInThePlainLoop)
{
    for (const char* name : {"420_227x149.jpg", "gray_24x901.jpg", "422_100x75_restart3.jpg",
                             "444_33x17_restart1.jpg"}) {
        Bytes file = read_file_bytes(std::string(ORVANE_FIXTURE_DIR) + "/" + name);
        for (size_t call : {size_t{0}, size_t{1}, size_t{5}})
            for (const Mode& mode : MODES)
                expect_same_outcome(THOROUGH, file, mode,
                                    name + std::string(", stop at call ") + std::to_string(call),
                                    call);
    }
}

// A gray row of 1026 MCUs takes two batches, the second of two MCUs: its
// MCUs are decoded up to the row's end and no further, before the progress
// call that may stop the decode.
TEST(McuPipeline, RowsWiderThanABatchAsInThePlainLoop)
{
    JpegBuilder jpeg = gray_header(1026 * 8, 16);
    jpeg.sos({{1, 0, 0}}).raw(zero_blocks(2 * 1026)).eoi();
    for (size_t call : {size_t{0}, SIZE_MAX})
        for (const Mode& mode : MODES)
            expect_same_outcome(QUICK, jpeg.bytes(), mode,
                                "8208x16, stop at call " + std::to_string(call), call);
}

// A 1024 x 528 4:2:0 picture whose blocks carry every AC coefficient at
// random, 2.6 MB of entropy-coded data with many stuffed bytes and a restart
// marker every `interval` MCUs (none for 0): more than the threads read
// ahead at a time, so that intervals, chunks and stuffed pairs straddle the
// rounds' windows.
Bytes dense_picture(uint16_t interval)
{
    constexpr int MCUS = 64 * 33;
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 2).standard_tables();
    if (interval != 0)
        jpeg.dri(interval);
    jpeg.sof0(1024, 528, {{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
    jpeg.sos({{1, 0, 0}, {2, 1, 1}, {3, 1, 1}});
    std::mt19937 random(15);
    BitWriter data;
    for (int mcu = 0; mcu < MCUS; ++mcu) {
        if (interval != 0 && mcu > 0 && mcu % interval == 0) {
            jpeg.raw(data.finish()).marker(static_cast<uint8_t>(0xD0 + (mcu / interval - 1) % 8));
            data = BitWriter();
        }
        for (int b = 0; b < 6; ++b) {
            const HuffmanCodes& dc = b < 4 ? luminance_dc : chrominance_dc;
            const HuffmanCodes& ac = b < 4 ? luminance_ac : chrominance_ac;
            data.huffman(dc, 0);
            for (int k = 1; k < 64; ++k) {
                auto value = static_cast<int16_t>(static_cast<int>(random() % 2047) - 1023);
                value = value == 0 ? 1 : value;
                uint8_t size = magnitude_category(value);
                data.huffman(ac, size);
                data.magnitude(value, size);
            }
        }
    }
    jpeg.raw(data.finish()).eoi();
    return jpeg.bytes();
}

// The threads decode the chunks of a scan without restart intervals
// speculatively, or its intervals side by side.
TEST(McuPipeline, ScansOnThreadsAsInThePlainLoop)
{
    // No restart interval; intervals of 37 MCUs; one interval longer than
    // the window, with a remainder of 12 MCUs.
    for (uint16_t interval : {0, 37, 2100}) {
        Bytes file = dense_picture(interval);
        std::string name = "dense, interval " + std::to_string(interval);
        for (const Mode& mode : {MODES[0], MODES[1]})
            expect_same_outcome(PARALLEL, file, mode, name);
        expect_same_outcome(PARALLEL, file, MODES[4], name + ", stop at call 20", 20);
        if (interval == 2100)
            continue;
        for (const auto& [what, copy] : damaged_copies(file))
            expect_same_outcome(PARALLEL, copy, MODES[0], name + ", " + what);
    }
}

}  // namespace
