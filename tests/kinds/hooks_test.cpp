// The request's hooks during a decode through libjpeg: progress rises to
// the end, and a stop ends the decode without a message, while libjpeg
// reads or while the rows are drawn, on one thread or several.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "kinds/all_kinds.h"
#include "kinds_helpers.h"
#include "output/output_state.h"

namespace {

// What one decode has shown so far and when it is to be stopped. With the defaults it runs to its
// end, as no share is above 100.
struct Watch {
    std::vector<int> percents;
    size_t stop_after = 0;  // 0: never
    int stop_above = 100;   // a stop once a share above it is shown
};

// The hooks are plain functions without a context argument, so they find the current Watch here;
// decode_watched sets it before each decode.
Watch* watch = nullptr;

void note_progress(ProgressWindow, int32_t y, int32_t height)
{
    // y counts the rows still to come: with a height of 200, y = 200 gives 0, y = 50 gives 75 and
    // y = 0 gives 100.
    watch->percents.push_back(static_cast<int>((height - y) * 100 / height));
}

bool stop_now(ProgressWindow)
{
    // Both conditions stay true once met, as long as the shares do not fall, so a later question
    // gets the same answer.
    return (watch->stop_after != 0 && watch->percents.size() >= watch->stop_after) ||
           (!watch->percents.empty() && watch->percents.back() > watch->stop_above);
}

// The bytes are taken by value because fmemopen wants a writable buffer and reads from it in
// place; the parameter outlives the stream. The caller owns the DIB in the result and has to free
// it.
DecodeResult decode_watched(DecoderState* state, Bytes jpeg, Watch& watched,
                            const CodePaths& paths = CodePaths{})
{
    watch = &watched;
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(jpeg.data(), jpeg.size(), "rb"),
                                                 std::fclose);
    DecodeRequest request;
    request.stream = stream.get();
    request.name = "test.jpg";
    request.size_mode = SIZE_FULL;
    request.show_progress = note_progress;
    request.stop = stop_now;
    request.paths = paths;
    return load_jpeg_of_any_kind(state, request, true);
}

TEST(Hooks, ProgressRisesThroughTheReadingAndTheDrawing)
{
    OwnedDecoderState state = make_decoder_state();
    Watch watched;
    DecodeResult result = decode_watched(
        state.get(), jpegtran(fixture_bytes("420_227x149"), {"-progressive"}), watched);
    ASSERT_NE(result.dib, nullptr) << result.message;
    global_free(result.dib);
    // Enough reports that the comparison of neighbours below means something.
    ASSERT_GT(watched.percents.size(), 10u);
    for (size_t i = 1; i < watched.percents.size(); ++i)
        EXPECT_GE(watched.percents[i], watched.percents[i - 1]);
    EXPECT_GE(watched.percents.back(), 90);
    EXPECT_LE(watched.percents.back(), 100);
}

TEST(Hooks, AStopWhileLibjpegReadsEndsTheDecodeWithoutAMessage)
{
    OwnedDecoderState state = make_decoder_state();
    Bytes progressive = jpegtran(fixture_bytes("420_227x149"), {"-progressive"});
    // A stop at the very first report and one well into the reading.
    for (size_t stop_after : {1, 30}) {
        Watch watched;
        watched.stop_after = stop_after;
        int blocks = global_blocks_alive();
        DecodeResult result = decode_watched(state.get(), progressive, watched);
        EXPECT_EQ(result.dib, nullptr);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.error, DecodeError::NONE);
        EXPECT_EQ(result.message, "");
        // No progress is reported after the stop was asked for.
        EXPECT_EQ(watched.percents.size(), stop_after);
        EXPECT_EQ(global_blocks_alive(), blocks);
    }
    // The record serves the next decode.
    Watch watched;
    DecodeResult next = decode_watched(state.get(), progressive, watched);
    EXPECT_NE(next.dib, nullptr) << next.message;
    global_free(next.dib);
}

TEST(Hooks, AStopWhileTheRowsAreDrawnEndsTheDecodeWithoutAMessage)
{
    OwnedDecoderState state = make_decoder_state();
    Bytes progressive = jpegtran(fixture_bytes("gray_24x901"), {"-progressive"});
    CodePaths on_threads = fastest_code_paths(3);
    // The pipelined loop is set explicitly, so that the stop also has to end a drawing shared
    // between threads.
    on_threads.mcu_loop = McuLoop::PIPELINED;
    for (const CodePaths& paths : {fastest_code_paths(1), on_threads}) {
        Watch watched;
        // libjpeg's reading shows up to 70 % of the decode.
        watched.stop_above = 75;
        int blocks = global_blocks_alive();
        DecodeResult result = decode_watched(state.get(), progressive, watched, paths);
        EXPECT_EQ(result.dib, nullptr);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.message, "");
        // The last share is above 75, where the stop was asked for, and below 100, so the drawing
        // was left before its end.
        EXPECT_LT(watched.percents.back(), 100);
        EXPECT_EQ(global_blocks_alive(), blocks);
    }
    // A fresh Watch does not stop, and the same decoder state must still draw a whole picture on
    // threads after two broken-off decodes.
    Watch watched;
    DecodeResult next = decode_watched(state.get(), progressive, watched, on_threads);
    EXPECT_NE(next.dib, nullptr) << next.message;
    global_free(next.dib);
}

}  // namespace
