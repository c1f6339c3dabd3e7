// Input that arrives through a pipe a piece at a time: decoded exactly as the
// same bytes in a file are, and as soon as the picture's bytes are in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "decode_helpers.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
    Bytes dib;
    std::string message;
    DecodeError kind = DecodeError::NONE;
};

Outcome outcome_of(const DecodeResult& r)
{
    Outcome outcome{{}, r.message, r.error};
    if (r.dib != nullptr) {
        const uint8_t* bytes = global_lock(r.dib);
        outcome.dib.assign(bytes, bytes + global_size(r.dib));
        global_unlock(r.dib);
        global_free(r.dib);
    }
    return outcome;
}

// The pieces a pipe's writer sends: single bytes, pieces that end just before,
// at and after a fill's end, and larger ones.
const size_t PIECES[] = {1, 999, 2, 1000, 1001, 7, 500, 4096, 3};

// Writes `bytes` into the pipe in PIECES, in turn, each once the reader has
// taken the one before, so that every read gives one piece; stops early once
// `done` is set, and closes the pipe.
void feed_in_pieces(int fd, const Bytes& bytes, const std::atomic<bool>& done)
{
    size_t sent = 0;
    for (size_t i = 0; sent < bytes.size() && !done; ++i) {
        size_t piece = std::min(PIECES[i % std::size(PIECES)], bytes.size() - sent);
        for (size_t written = 0; written < piece;) {
            ssize_t n = write(fd, bytes.data() + sent + written, piece - written);
            ASSERT_GT(n, 0);
            written += static_cast<size_t>(n);
        }
        sent += piece;
        int queued = 0;
        while (!done && ioctl(fd, FIONREAD, &queued) == 0 && queued > 0)
            std::this_thread::sleep_for(20us);
    }
    close(fd);
}

// The decode of `bytes` from a pipe fed in pieces, named `name`.
Outcome decode_from_pipe(DecoderState& state, const Bytes& bytes, const std::string& name)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::atomic<bool> done = false;
    std::thread writer(feed_in_pieces, fds[1], std::cref(bytes), std::cref(done));
    FILE* file = fdopen(fds[0], "rb");
    DecodeRequest request = file_request(name);
    request.path = nullptr;
    request.stream = file;
    Outcome outcome = outcome_of(load_jpeg(&state, request));
    done = true;
    writer.join();
    std::fclose(file);
    return outcome;
}

// Every committed fixture, some of them cut short or damaged, and pictures
// whose EOI ends a full fill or lies behind a megabyte of other bytes.
std::vector<std::pair<std::string, Bytes>> streams()
{
    std::vector<std::pair<std::string, Bytes>> all;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_FIXTURE_DIR)) {
        if (entry.path().extension() == ".jpg")
            all.emplace_back(entry.path().filename().string(), read_file_bytes(entry.path()));
    }
    std::sort(all.begin(), all.end());
    const Bytes whole = read_file_bytes(std::string(ORVANE_FIXTURE_DIR) + "/422_100x75.jpg");
    for (size_t length : {size_t{1}, size_t{999}, size_t{1000}, size_t{1001}, size_t{2000},
                          whole.size() / 2, whole.size() - 2, whole.size() - 1})
        all.emplace_back("cut at " + std::to_string(length),
                         Bytes(whole.begin(), whole.begin() + length));
    Bytes damaged = whole;
    damaged[damaged.size() - 40] = 0xFF;
    damaged[damaged.size() - 39] = 0xD3;
    all.emplace_back("marker in the data", damaged);

    JpegBuilder picture = gray_header(8, 8);
    picture.sos({{1, 0, 0}}).raw(zero_blocks(1)).eoi();
    Bytes full_fills(2000 - picture.bytes().size(), 0x00);
    full_fills.insert(full_fills.end(), picture.bytes().begin(), picture.bytes().end());
    all.emplace_back("EOI ends the second fill", full_fills);
    Bytes far(1 << 20, 0x00);
    far.insert(far.end(), picture.bytes().begin(), picture.bytes().end());
    all.emplace_back("SOI a megabyte in", far);
    far.insert(far.begin(), 0x00);
    all.emplace_back("SOI a megabyte and a byte in", far);
    return all;
}

TEST(PipeInput, PiecesDecodeAsTheFileDoes)
{
    auto state = fresh_state();
    for (const auto& [name, bytes] : streams()) {
        SCOPED_TRACE(name);
        TempFile file(bytes);
        Outcome from_file = outcome_of(load_jpeg(state.get(), file_request(file.path())));
        Outcome from_pipe = decode_from_pipe(*state, bytes, file.path());
        EXPECT_EQ(from_pipe.message, from_file.message);
        EXPECT_EQ(from_pipe.kind, from_file.kind);
        EXPECT_TRUE(from_pipe.dib == from_file.dib);
    }
}

// The writer keeps the pipe open after the picture: the decode ends at EOI,
// whether EOI ends a short fill or a full one.
TEST(PipeInput, PictureIsDecodedOnceItsBytesHaveArrived)
{
    JpegBuilder picture = gray_header(8, 8);
    picture.sos({{1, 0, 0}}).raw(zero_blocks(1)).eoi();
    const Bytes& short_fill = picture.bytes();
    Bytes full_fill(1000 - short_fill.size(), 0x00);
    full_fill.insert(full_fill.end(), short_fill.begin(), short_fill.end());
    auto state = fresh_state();
    for (const Bytes& bytes : {short_fill, full_fill}) {
        SCOPED_TRACE(bytes.size());
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        FILE* file = fdopen(fds[0], "rb");
        DecodeRequest request;
        request.stream = file;
        request.name = "-";
        auto decoded =
            std::async(std::launch::async, [&] { return load_jpeg(state.get(), request); });
        bool ended = decoded.wait_for(10s) == std::future_status::ready;
        // Ends a decode that waits for the pipe's end.
        close(fds[1]);
        Outcome outcome = outcome_of(decoded.get());
        std::fclose(file);
        EXPECT_TRUE(ended) << "the decode waited for the end of the pipe";
        EXPECT_FALSE(outcome.dib.empty()) << outcome.message;
    }
}

}  // namespace
