/*
 * Runs complete JPEG streams through the decoder and checks the pixels, error texts and number of
 * live global blocks that result. The tests assemble a stream marker by marker and decode it with
 * decode_bytes, or call load_jpeg directly when the request needs hooks, a stream or a special
 * path. A decoder state keeps its tables and last error text between files, so tests reuse one to
 * observe that and take a fresh one to rule it out. The idle and stop hooks share file-level
 * counters, which have to be set before each decode that uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "decode_helpers.h"
#include "decoder/marker_codes.h"

namespace {

// An 80 x 8 gray picture: ten MCUs of one flat block each.
JpegBuilder ten_mcus(uint16_t restart_interval)
{
    JpegBuilder jpeg = gray_header(80, 8);
    if (restart_interval != 0)
        jpeg.dri(restart_interval);
    // The stream stops after the scan header; the caller still has to append the coded data and
    // EOI.
    return jpeg.sos({{1, 0, 0}});
}

// Appends `count` blocks whose first has DC difference 10 and the rest 0, so
// that every block shows DC 10 only if the predictor restarts in between.
void interval(JpegBuilder& jpeg, int count)
{
    BitWriter bits;
    bits.block(luminance_dc, luminance_ac, 10);
    for (int i = 1; i < count; ++i)
        bits.block(luminance_dc, luminance_ac, 0);
    // Each interval is finished into whole bytes by itself, so a restart marker appended next
    // begins on a byte boundary.
    jpeg.raw(bits.finish());
}

// Gray index of a flat block with DC 10 and q 8: (10 + 128) >> 1.
constexpr uint8_t DC10_INDEX = 69;

// A predictor carried across a restart would give DC 20 in the second interval, and so index (20 +
// 128) >> 1 = 74 in place of 69.
void expect_all_blocks_dc10(GlobalHandle dib)
{
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 8; ++y)
            ASSERT_EQ(dib_pixel(dib, x, y), DC10_INDEX) << x << "," << y;
}

TEST(RestartIntervals, IntervalOfFourReadsRst0AndRst1)
{
    // Ten MCUs split into 4 + 4 + 2, so there are two markers, both between intervals.
    JpegBuilder jpeg = ten_mcus(4);
    interval(jpeg, 4);
    jpeg.marker(0xD0);
    interval(jpeg, 4);
    jpeg.marker(0xD1);
    interval(jpeg, 2);
    jpeg.eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    expect_all_blocks_dc10(r.dib);
}

TEST(RestartIntervals, IntervalOfFiveReadsOnlyRst0AndNothingAfterTheLast)
{
    JpegBuilder jpeg = ten_mcus(5);
    interval(jpeg, 5);
    jpeg.marker(0xD0);
    interval(jpeg, 5);
    // Copied before EOI is added, so both streams share the same data. 5 + 5 MCUs need one marker
    // in between; an RST1 after the last interval belongs to no scan and is refused as a stray
    // marker.
    JpegBuilder trailing_rst = jpeg;
    jpeg.eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    expect_all_blocks_dc10(r.dib);

    trailing_rst.marker(0xD1).eoi();
    DecodedFile extra = decode_bytes(*state, trailing_rst.bytes());
    EXPECT_EQ(extra.dib, nullptr);
    EXPECT_EQ(extra.error, extra.path + ": Marker d1 shouldn't be here!\n");
}

TEST(RestartIntervals, IntervalLongerThanTheScanReadsNoMarker)
{
    JpegBuilder jpeg = ten_mcus(20);
    interval(jpeg, 10);
    jpeg.eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    for (int x = 0; x < 80; ++x)
        EXPECT_EQ(dib_pixel(r.dib, x, 0), DC10_INDEX);
}

TEST(RestartIntervals, MarkerOutOfSequenceIsReported)
{
    // Intervals of two need RST0 to RST3. The third marker is written as D3 where D2 is due, and
    // the report names both codes.
    JpegBuilder jpeg = ten_mcus(2);
    interval(jpeg, 2);
    jpeg.marker(0xD0);
    interval(jpeg, 2);
    jpeg.marker(0xD1);
    interval(jpeg, 2);
    jpeg.marker(0xD3);
    interval(jpeg, 2);
    jpeg.eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    EXPECT_EQ(r.dib, nullptr);
    EXPECT_EQ(r.error, r.path + ": RST d2 expected. Got d3 instead!\n");
}

TEST(RestartIntervals, SequenceWrapsAfterRst7)
{
    JpegBuilder jpeg = ten_mcus(1);
    interval(jpeg, 1);
    // Ten intervals of one MCU have nine markers between them: i = 0 to 7 gives D0 to D7, and i =
    // 8 gives D0 again.
    for (int i = 0; i < 9; ++i) {
        jpeg.marker(static_cast<uint8_t>(0xD0 + i % 8));
        interval(jpeg, 1);
    }
    jpeg.eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    expect_all_blocks_dc10(r.dib);
}

// A marker that is a file's last two bytes counts as the end of the file
// (only EOI is taken there), so the refused markers have bytes behind them.
struct MarkerCase {
    const char* name;
    Bytes stream;
    const char* message;  // after "<path>", or nullptr for success
};

// Puts the marker under test after the frame header, where a scan could begin.
Bytes frame_then(std::initializer_list<uint8_t> tail)
{
    JpegBuilder jpeg = gray_header(8, 8);
    jpeg.raw(tail).raw({0, 0});
    return jpeg.bytes();
}

// The optional bytes go straight after SOI, ahead of all tables. The stream ends exactly with EOI.
Bytes picture_8x8(std::initializer_list<uint8_t> before_frame = {})
{
    JpegBuilder jpeg;
    jpeg.soi().raw(before_frame).dqt(0, 8).standard_tables().sof0(8, 8, {{1, 1, 1, 0}});
    jpeg.sos({{1, 0, 0}}).raw(zero_blocks(1)).eoi();
    return jpeg.bytes();
}

TEST(MarkerTables, EachLevelAcceptsOrRefusesItsCodes)
{
    // The APP14 payload contains FF D9 and the comment's single byte is FF, so segments must be
    // passed over by their length, not by searching for the next marker. C8 is accepted before the
    // frame, without a length, and refused after it. A stream whose first marker is not SOI, or
    // that reaches EOI without a frame, is reported as not being a JPEG.
    const MarkerCase cases[] = {
        {"plain picture", picture_8x8(), nullptr},
        {"leading bytes before SOI",
         [] {
             Bytes b{0x00, 0x12};
             Bytes p = picture_8x8();
             b.insert(b.end(), p.begin(), p.end());
             return b;
         }(),
         nullptr},
        {"JPG before the frame", picture_8x8({0xFF, 0xC8}), nullptr},
        {"DAC before the frame", picture_8x8({0xFF, 0xCC, 0x00, 0x04, 0x11, 0x22}), nullptr},
        {"APP14 and COM with FF bytes",
         picture_8x8({0xFF, 0xEE, 0x00, 0x04, 0xFF, 0xD9, 0xFF, 0xFE, 0x00, 0x03, 0xFF}), nullptr},
        {"progressive frame", JpegBuilder().soi().raw({0xFF, 0xC2, 0, 0}).bytes(),
         ": Marker c2 shouldn't be here!\n"},
        {"extended frame", JpegBuilder().soi().raw({0xFF, 0xC1, 0, 0}).bytes(),
         ": Marker c1 shouldn't be here!\n"},
        {"lossless frame", JpegBuilder().soi().raw({0xFF, 0xC3, 0, 0}).bytes(),
         ": Marker c3 shouldn't be here!\n"},
        {"SOS before the frame", JpegBuilder().soi().raw({0xFF, 0xDA, 0, 0}).bytes(),
         ": Marker da shouldn't be here!\n"},
        {"RST outside a scan", JpegBuilder().soi().raw({0xFF, 0xD4, 0, 0}).bytes(),
         ": Marker d4 shouldn't be here!\n"},
        {"second SOF0", frame_then({0xFF, 0xC0}), ": Marker c0 shouldn't be here!\n"},
        {"JPG after the frame", frame_then({0xFF, 0xC8}), ": Marker c8 shouldn't be here!\n"},
        {"second SOI", frame_then({0xFF, 0xD8}), ": Marker d8 shouldn't be here!\n"},
        {"DNL at frame level", frame_then({0xFF, 0xDC}), ": Marker dc shouldn't be here!\n"},
        {"not SOI first", Bytes{0xFF, 0xE0, 0xFF, 0xD8}, " doesn't look like a JPEG...\n"},
        {"no FF at all", Bytes{0x01, 0x02, 0x03}, " doesn't look like a JPEG...\n"},
        {"empty file", Bytes{}, " doesn't look like a JPEG...\n"},
        {"tables but no frame", JpegBuilder().soi().dqt(0, 1).eoi().bytes(),
         " doesn't look like a JPEG...\n"},
    };
    for (const MarkerCase& c : cases) {
        // A fresh state for each case keeps tables defined by an earlier stream from affecting the
        // result.
        auto state = fresh_state();
        DecodedFile r = decode_bytes(*state, c.stream);
        if (c.message == nullptr) {
            EXPECT_NE(r.dib, nullptr) << c.name << ": " << r.error;
        } else {
            EXPECT_EQ(r.dib, nullptr) << c.name;
            EXPECT_EQ(r.error, r.path + c.message) << c.name;
        }
    }
    EXPECT_EQ(global_blocks_alive(), 0);
}

TEST(EndOfFile, EachLevelEndsWithTheEndOfFileReport)
{
    const Bytes whole = picture_8x8();
    // SOI takes bytes 0 and 1, so a cut at 3 leaves a lone FF, and a cut at 6 ends just after the
    // DQT marker and its length. The last two cuts remove EOI, and then one byte of scan data as
    // well.
    const size_t cuts[] = {
        3,                 // stream level, in the marker after SOI
        6,                 // stream level, inside the DQT segment
        whole.size() - 2,  // frame level, after the scan: no EOI
        whole.size() - 3,  // inside the scan's data
    };
    for (size_t cut : cuts) {
        auto state = fresh_state();
        DecodedFile r = decode_bytes(*state, Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(r.dib, nullptr) << cut;
        EXPECT_EQ(r.kind, DecodeError::UNEXPECTED_EOF) << cut << ": " << r.error;
    }
}

TEST(EndOfFile, CutAtEveryOffsetFailsCleanlyWithAMessage)
{
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 4).dqt(1, 6).standard_tables().dri(2);
    // 2x2 sampling makes MCUs of 16x16 pixels, so 24x16 needs two, each with four luminance and
    // two chrominance blocks. The restart interval of 2 covers both, which is why no RST marker
    // appears in the data.
    jpeg.sof0(24, 16, {{1, 2, 2, 0}, {2, 1, 1, 1}, {3, 1, 1, 1}});
    jpeg.segment(0xFE, {'h', 'i'}).sos({{1, 0, 0}, {2, 1, 1}, {3, 1, 1}});
    BitWriter bits;
    for (int mcu = 0; mcu < 2; ++mcu) {
        for (int b = 0; b < 4; ++b)
            bits.block(luminance_dc, luminance_ac, static_cast<int16_t>(b * 3 - 4),
                       {{1, 5}, {9, -3}});
        bits.block(chrominance_dc, chrominance_ac, 7, {{2, 2}});
        bits.block(chrominance_dc, chrominance_ac, -7);
    }
    jpeg.raw(bits.finish()).eoi();
    const Bytes& whole = jpeg.bytes();
    auto state = fresh_state();
    DecodedFile complete = decode_bytes(*state, whole);
    ASSERT_NE(complete.dib, nullptr) << complete.error;
    // The longest cut tried lacks just the two bytes of EOI.
    for (size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        DecodedFile r = decode_bytes(*state, Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(r.dib, nullptr) << cut;
        EXPECT_FALSE(r.error.empty()) << cut;
    }
    // The one block left is the picture of the complete decode, still held here; none of the
    // failed decodes may leave one behind.
    EXPECT_EQ(global_blocks_alive(), 1);
}

TEST(EndOfFile, FileOfExactlyTwoFillsDecodes)
{
    // A comment pads the picture so that EOI ends the file at byte 2000.
    Bytes tail = JpegBuilder().sof0(8, 8, {{1, 1, 1, 0}}).sos({{1, 0, 0}}).bytes();
    Bytes data = flat_blocks({10});
    JpegBuilder head;
    head.soi().dqt(0, 8).standard_tables();
    // The 2 is for EOI and the 4 for the comment's marker and length. The total must be below
    // 2000, or the unsigned subtraction that sizes the comment would wrap to a huge number.
    size_t used = head.bytes().size() + tail.size() + data.size() + 2 + 4;
    ASSERT_LT(used, 2000u);
    head.segment(0xFE, Bytes(2000 - used, 'c')).raw(tail).raw(data).eoi();
    ASSERT_EQ(head.bytes().size(), 2000u);
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, head.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    EXPECT_EQ(dib_pixel(r.dib, 7, 7), DC10_INDEX);
}

// The old text survives a success, so error_flag, not error_text, tells whether the last decode
// failed.
TEST(Lifecycle, SuccessfulDecodeKeepsTheOldTextAndResetsTheFlag)
{
    auto state = fresh_state();
    DecodedFile failed = decode_bytes(*state, Bytes{0x00});
    ASSERT_EQ(failed.dib, nullptr);
    // Bytes behind EOI: the decode never reaches the end of the file.
    Bytes padded = picture_8x8();
    padded.insert(padded.end(), {0, 0});
    DecodedFile ok = decode_bytes(*state, padded);
    ASSERT_NE(ok.dib, nullptr);
    EXPECT_EQ(state->error_flag, 0);
    EXPECT_EQ(std::string(state->error_text), failed.error);
}

TEST(Lifecycle, TablesCarryOverToTheNextFile)
{
    auto state = fresh_state();
    ASSERT_NE(decode_bytes(*state, picture_8x8()).dib, nullptr);
    // This stream has neither quantisation nor Huffman tables. It decodes to index 69 with those
    // left by the previous file, while a fresh state has to refuse the scan.
    JpegBuilder no_tables;
    no_tables.soi().sof0(8, 8, {{1, 1, 1, 0}}).sos({{1, 0, 0}}).raw(flat_blocks({10})).eoi();
    DecodedFile r = decode_bytes(*state, no_tables.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    EXPECT_EQ(dib_pixel(r.dib, 3, 3), DC10_INDEX);

    auto fresh = fresh_state();
    DecodedFile undefined = decode_bytes(*fresh, no_tables.bytes());
    EXPECT_EQ(undefined.kind, DecodeError::BAD_SCAN_COMPONENT);
}

TEST(Lifecycle, CannotOpenNamesThePath)
{
    auto state = fresh_state();
    DecodeResult r = load_jpeg(state.get(), file_request("/nonexistent/dir/pic.jpg"));
    EXPECT_EQ(r.dib, nullptr);
    EXPECT_EQ(r.error, DecodeError::CANNOT_OPEN);
    EXPECT_EQ(r.message, "Can't open /nonexistent/dir/pic.jpg...\n");
    EXPECT_EQ(load_jpeg(state.get(), file_request("")).message, "Can't open ...\n");
}

TEST(Lifecycle, OpensOnlyRegularFilesByName)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node's files under WebAssembly have no FIFOs";
#endif
    // Neither may block: the FIFO has no writer, the directory no data.
    std::string folder = ::testing::TempDir() + "orvane-not-regular-XXXXXX";
    // mkdtemp writes the generated name over the X characters, so it needs the string's own
    // writable buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string fifo = folder + "/pipe.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto state = fresh_state();
    for (const std::string& path : {fifo, folder}) {
        DecodeResult r = load_jpeg(state.get(), file_request(path));
        EXPECT_EQ(r.dib, nullptr);
        EXPECT_EQ(r.message, "Can't open " + path + "...\n");
    }
    // rmdir removes only an empty directory, so the FIFO has to go first.
    unlink(fifo.c_str());
    rmdir(folder.c_str());
}

TEST(Lifecycle, DecodesAStreamAndNamesItAsTold)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 8).standard_tables().sof0(8, 8, {{1, 1, 1, 0}});
    Bytes stream = jpeg.sos({{1, 0, 0}}).raw(flat_blocks({10})).eoi().bytes();
    // Nothing reads the pipe yet, so the whole stream has to fit in its buffer or this write would
    // block. Closing the write end afterwards lets the reader see the end of the data.
    ASSERT_EQ(write(fds[1], stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    close(fds[1]);
    FILE* file = fdopen(fds[0], "rb");
    auto state = fresh_state();
    DecodeRequest request;
    request.stream = file;
    request.name = "-";
    DecodeResult r = load_jpeg(state.get(), request);
    ASSERT_NE(r.dib, nullptr) << r.message;
    EXPECT_EQ(dib_pixel(r.dib, 3, 3), DC10_INDEX);
    // A picture obtained directly from load_jpeg has to be freed by hand.
    global_free(r.dib);
    // The stream is used up but still open for its owner.
    EXPECT_EQ(std::fgetc(file), EOF);
    EXPECT_EQ(std::fclose(file), 0);

    request.stream = nullptr;
    EXPECT_EQ(load_jpeg(state.get(), request).message, "Can't open -...\n");
}

TEST(Lifecycle, EveryFailedAllocationIsReportedAndLeavesNothing)
{
    // Input buffer, Huffman symbols and code lists, MCU buffer and DIB, in
    // turn: each allocation fails once, until the decode needs no more.
    const Bytes stream = picture_8x8();
    bool decoded = false;
    // The number of allocations allowed rises by one per round, so the failure moves on to the
    // next allocation each time. The bound of 64 keeps the loop finite, and the check after it
    // fails if no round got through.
    for (int allowed = 0; allowed < 64 && !decoded; ++allowed) {
        auto state = fresh_state();
        fail_allocations_after(allowed);
        DecodedFile r = decode_bytes(*state, stream);
        // Lifts the limit at once, before anything else in the test allocates.
        fail_allocations_after(-1);
        decoded = r.dib != nullptr;
        if (!decoded) {
            EXPECT_EQ(r.kind, DecodeError::OUT_OF_MEMORY) << allowed << ": " << r.error;
            EXPECT_EQ(global_blocks_alive(), 0) << allowed;
        }
    }
    EXPECT_TRUE(decoded);
}

TEST(Lifecycle, StopFromTheProgressHookFailsWithoutAReport)
{
    JpegBuilder jpeg = gray_header(8, 16);
    jpeg.sos({{1, 0, 0}}).raw(flat_blocks({10, 0})).eoi();
    TempFile file(jpeg.bytes());
    auto state = fresh_state();
    // Leaves an error text in the state, so the empty message expected below also shows that a
    // stopped decode does not hand out an older report.
    ASSERT_EQ(decode_bytes(*state, Bytes{0x00}).kind, DecodeError::NOT_JPEG);
    // The progress hook runs after row 1 and counts its calls in the window;
    // the stop hook asks for a stop once it has run.
    int progress_calls = 0;
    DecodeRequest request = file_request(file.path());
    request.window = &progress_calls;
    request.show_progress = [](ProgressWindow window, int32_t, int32_t) {
        ++*static_cast<int*>(window);
    };
    request.stop = [](ProgressWindow window) { return *static_cast<int*>(window) > 0; };
    DecodeResult r = load_jpeg(state.get(), request);
    EXPECT_EQ(r.dib, nullptr);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(progress_calls, 1);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.hint, "");
    EXPECT_EQ(r.error, DecodeError::NONE);
    EXPECT_EQ(global_blocks_alive(), 0);
}

// Input that holds no picture data: a run of bytes without a marker, or a
// chain of application segments, each as long as a segment can be.
struct PassedOver {
    const char* name;
    Bytes before_frame;
};

// Both inputs are about a megabyte. A segment's length field counts itself, so 65533 bytes of
// payload give its maximum of 65535; sixteen segments with their markers take 16 * 65537 = 1048592
// bytes.
std::vector<PassedOver> passed_over_cases()
{
    Bytes zeros(1 << 20, 0x00);
    Bytes segments;
    for (int i = 0; i < 16; ++i) {
        JpegBuilder app;
        app.segment(APP0 + i % 16, Bytes(65533, 0xA5));
        segments.insert(segments.end(), app.bytes().begin(), app.bytes().end());
    }
    return {{"bytes without a marker", zeros}, {"application segments", segments}};
}

// The hooks are plain functions that don't use their window argument, so the counters live at file
// level. Set both before a decode that uses the two hooks, or counts from an earlier one remain.
int idle_calls = 0;
int stop_at_call = 0;

void count_idle_calls(ProgressWindow)
{
    ++idle_calls;
}

bool stop_at_chosen_call(ProgressWindow)
{
    // Compares for equality, so with stop_at_call at 0 it returns true until the first idle call
    // has been counted. A decode meant to finish with that setting must not ask about stopping
    // before then.
    return idle_calls == stop_at_call;
}

TEST(Lifecycle, IdleHookRunsWhileInputIsPassedOverAndCanStopTheDecode)
{
    for (const PassedOver& c : passed_over_cases()) {
        SCOPED_TRACE(c.name);
        JpegBuilder jpeg;
        jpeg.soi().raw(c.before_frame).dqt(0, 8).standard_tables().sof0(8, 8, {{1, 1, 1, 0}});
        jpeg.sos({{1, 0, 0}}).raw(flat_blocks({10})).eoi();
        TempFile file(jpeg.bytes());
        auto state = fresh_state();
        DecodeRequest request = file_request(file.path());
        request.idle = count_idle_calls;
        request.stop = stop_at_chosen_call;

        // Once for every IDLE_HOOK_BYTES of the megabyte; the picture as
        // without.
        idle_calls = 0;
        stop_at_call = 0;
        DecodeResult r = load_jpeg(state.get(), request);
        ASSERT_NE(r.dib, nullptr) << r.message;
        EXPECT_EQ(dib_pixel(r.dib, 3, 3), DC10_INDEX);
        // The division drops the remainder: the picture's own few bytes must not add up to another
        // call.
        EXPECT_EQ(idle_calls, static_cast<int>(c.before_frame.size() / IDLE_HOOK_BYTES));
        global_free(r.dib);

        // A stop asked for at the third call ends the reading there.
        idle_calls = 0;
        stop_at_call = 3;
        r = load_jpeg(state.get(), request);
        EXPECT_EQ(r.dib, nullptr);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(idle_calls, 3);
        EXPECT_EQ(r.message, "");
        // A stop can't undo reading ahead, so the offset may lie up to two buffers beyond the
        // third call, but no further.
        EXPECT_LE(state->input_offset, 3u * IDLE_HOOK_BYTES + 2 * INPUT_BUFFER_SIZE);
        EXPECT_EQ(global_blocks_alive(), 0);
    }
}

// Before SOI a file may carry a little of something else, but no endless
// stream: a megabyte is searched for the first marker, 0xFF fill bytes
// included, and the window stays answering meanwhile.
TEST(Stream, FirstMarkerIsSearchedForInTheFirstMegabyteOnly)
{
    constexpr size_t MEGABYTE = 1 << 20;
    // MEGABYTE - 2 bytes put the two bytes of SOI exactly at the end of the first megabyte, the
    // last place where it may be found. One byte more moves its code past the limit, and the file
    // is refused.
    const struct {
        const char* name;
        Bytes before;  // what precedes the picture's SOI
        bool decodes;
    } cases[] = {
        {"junk ending the megabyte with SOI", Bytes(MEGABYTE - 2, 0x5A), true},
        {"fill bytes ending the megabyte with SOI", Bytes(MEGABYTE - 2, 0xFF), true},
        {"junk one byte longer", Bytes(MEGABYTE - 1, 0x5A), false},
        {"fill bytes one byte longer", Bytes(MEGABYTE - 1, 0xFF), false},
        {"two megabytes of zeros", Bytes(2 * MEGABYTE, 0x00), false},
    };
    auto state = fresh_state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.before;
        Bytes picture = picture_8x8();
        bytes.insert(bytes.end(), picture.begin(), picture.end());
        TempFile file(bytes);
        DecodeRequest request = file_request(file.path());
        request.idle = count_idle_calls;
        idle_calls = 0;
        stop_at_call = -1;
        DecodeResult r = load_jpeg(state.get(), request);
        EXPECT_EQ(r.dib != nullptr, c.decodes) << r.message;
        if (!c.decodes) {
            EXPECT_EQ(r.message, file.path() + " doesn't look like a JPEG...\n");
        }
        // Holds for refused files too: the hook has to run during the search, not just once a
        // picture has been found.
        EXPECT_GE(idle_calls, 15);
        global_free(r.dib);
    }
}

TEST(Stream, EndlessStreamWithoutAMarkerIsRefused)
{
    // This device delivers zero bytes without end and never an FF, so neither the end of the file
    // nor a marker can finish the search.
    FILE* zeros = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zeros, nullptr);
    auto state = fresh_state();
    DecodeRequest request;
    request.stream = zeros;
    request.name = "-";
    request.idle = count_idle_calls;
    // Only a guard: a search without end is stopped after 64 MiB.
    request.stop = stop_at_chosen_call;
    idle_calls = 0;
    // 1024 calls come to 64 MiB at 64 KiB each. The search limit must act long before that, hence
    // the check that nothing was stopped.
    stop_at_call = 1024;
    DecodeResult r = load_jpeg(state.get(), request);
    std::fclose(zeros);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.message, "- doesn't look like a JPEG...\n");
    EXPECT_LE(state->input_offset, (1u << 20) + INPUT_BUFFER_SIZE);
}

TEST(Lifecycle, LaterScansAfterThePictureWriteNothing)
{
    JpegBuilder jpeg = gray_header(8, 8);
    jpeg.sos({{1, 0, 0}}).raw(flat_blocks({10}));
    // If this scan reached the picture, the pixel would become (-100 + 128) >> 1 = 14. The scan
    // must still be read without an error, since a picture is expected.
    jpeg.sos({{1, 0, 0}}).raw(flat_blocks({-100}));
    jpeg.eoi();
    auto state = fresh_state();
    DecodedFile r = decode_bytes(*state, jpeg.bytes());
    ASSERT_NE(r.dib, nullptr) << r.error;
    EXPECT_EQ(dib_pixel(r.dib, 0, 0), DC10_INDEX);
}

}  // namespace
