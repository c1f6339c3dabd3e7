/*
 * Lets one input be read twice. A seekable source is handed out directly and later sought back;
 * any other is read through a recording stream that copies its bytes into `kept`. The calls go
 * start, replay, close, on one ReplayableInput that must not move in between.
 */
#include "kinds/replayable_input.h"

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decoder/decode_driver.h"
#include "decoder/input_buffer.h"

namespace {

// A stream that can be sought back: a regular file, or one in memory.
bool seekable(FILE* stream)
{
    int fd = fileno(stream);
    struct stat info = {};
    // A stream in memory has no descriptor (fd is -1), so ftello alone decides for it.
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)))
        return false;
    return ftello(stream) >= 0;
}

ssize_t read_kept(void* cookie, char* to, size_t room)
{
    ReplayableInput& input = *static_cast<ReplayableInput*>(cookie);
    size_t count = read_available(input.source, reinterpret_cast<uint8_t*>(to), room);
    // A chunk that would pass the limit is left out whole, yet the decoder still receives it.
    if (input.kept.size() + count <= REPLAY_LIMIT)
        input.kept.insert(input.kept.end(), to, to + count);
    else
        input.kept_whole = false;
    return static_cast<ssize_t>(count);
}

}  // namespace

FILE* start_replayable_input(const DecodeRequest& request, ReplayableInput& input)
{
    if (request.path != nullptr) {
        input.opened = open_regular_file(request.path);
        input.source = input.opened;
    } else {
        input.source = request.stream;
    }
    if (input.source == nullptr)
        return nullptr;
    if (seekable(input.source)) {
        input.start = ftello(input.source);
        return input.source;
    }
    // The recorder holds the address of `input`, and without a close function its fclose leaves
    // the source open.
    cookie_io_functions_t functions = {read_kept, nullptr, nullptr, nullptr};
    input.recorder = fopencookie(&input, "rb", functions);
    return input.recorder;
}

bool replay_input(ReplayableInput& input, SecondReading& reading)
{
    reading.stream = input.source;
    if (input.start >= 0)
        return fseeko(input.source, input.start, SEEK_SET) == 0;
    // Points into `kept`, so `input` must outlive the reading.
    reading.replay = input.kept.data();
    reading.replay_size = input.kept.size();
    return input.kept_whole;
}

void close_replayable_input(ReplayableInput& input)
{
    if (input.recorder != nullptr)
        std::fclose(input.recorder);
    // A stream the request brought is left open for its owner.
    if (input.opened != nullptr)
        std::fclose(input.opened);
    input = ReplayableInput{};
}
