/*
 * Runs one decode on a worker thread and replays its hook calls on the thread that asks for the
 * result. begin_startup_decode fills a record with hooks that only queue, and starts run on it;
 * decode_of_any_kind takes the record out of `startup`, empties the queue, joins and hands the
 * result over. The record's mutex guards the queue and `done`; the result and the failure are read
 * only after the join.
 */
#include "shell/startup_decode.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "kinds/all_kinds.h"
#include "memory/memory.h"

namespace {

// A hook call as the decoder made it: the progress hook's rows, or the idle
// hook.
struct HookCall {
    bool progress = false;
    int32_t y = 0;
    int32_t height = 0;
};

// Owns the text that its request points to, and must stay at one address while the thread runs, as
// the thread and the hooks hold pointers to it.
struct StartupDecode {
    std::string path;
    std::string name;
    DecodeRequest request;
    bool all_kinds = false;
    std::mutex mutex;
    std::condition_variable called;
    std::deque<HookCall> calls;  // made and not yet played back
    bool done = false;
    DecodeResult result;
    std::exception_ptr failure;  // what the decode threw, for the window's decode to throw
    // Set by the window's side and polled by the decoder without the mutex, hence atomic.
    std::atomic<bool> stop{false};
    std::thread thread;

    ~StartupDecode()
    {
        // The stop comes before the join, so that an unwanted decode can end early; the join comes
        // before the members go, as the thread still uses them.
        stop = true;
        if (thread.joinable())
            thread.join();
        global_free(result.dib);
    }
};

std::unique_ptr<StartupDecode> startup;

// The decoder hands its window back to the hooks unread here: begin_startup_decode put the
// record's own address there.
StartupDecode& decode_of(ProgressWindow window)
{
    return *static_cast<StartupDecode*>(window);
}

void note_call(StartupDecode& decode, const HookCall& call)
{
    std::lock_guard<std::mutex> lock(decode.mutex);
    decode.calls.push_back(call);
    decode.called.notify_one();
}

void note_progress(ProgressWindow window, int32_t y, int32_t height)
{
    note_call(decode_of(window), {true, y, height});
}

void note_idle(ProgressWindow window)
{
    note_call(decode_of(window), {});
}

bool stop_asked(ProgressWindow window)
{
    return decode_of(window).stop;
}

void run(StartupDecode* decode, DecoderState* state)
{
    try {
        decode->result = load_jpeg_of_any_kind(state, decode->request, decode->all_kinds);
    } catch (...) {
        decode->failure = std::current_exception();
    }
    // Set under the mutex, so that a player between its check and its wait cannot miss the
    // wake-up. A throw gets here too, or play_back would wait for ever.
    std::lock_guard<std::mutex> lock(decode->mutex);
    decode->done = true;
    decode->called.notify_one();
}

// Window and hooks are left out, since the record's own replaced them. The null check comes first
// because a std::string cannot be compared with a null pointer.
bool same_decode(const StartupDecode& decode, const DecodeRequest& request, bool all_kinds)
{
    return request.path != nullptr && decode.path == request.path && decode.name == request.name &&
           decode.request.gray_only == request.gray_only &&
           decode.request.size_mode == request.size_mode && decode.request.paths == request.paths &&
           decode.all_kinds == all_kinds;
}

// Plays the decode's hook calls back on `request`'s hooks until it ends;
// a stop asked by them is passed on. Returns whether one was.
bool play_back(StartupDecode& decode, const DecodeRequest& request)
{
    bool stopped = false;
    for (;;) {
        std::unique_lock<std::mutex> lock(decode.mutex);
        decode.called.wait(lock, [&] { return !decode.calls.empty() || decode.done; });
        // Woken with an empty queue means done. Calls still queued when the decode ends are played
        // first: with three left and `done` set, the loop runs three times more.
        if (decode.calls.empty())
            return stopped;
        HookCall call = decode.calls.front();
        decode.calls.pop_front();
        // Released before the hooks run, so that the decoder can go on queueing while they work.
        lock.unlock();
        // After a stop the decoder calls no hook more.
        if (stopped)
            continue;
        if (call.progress && request.show_progress != nullptr)
            request.show_progress(request.window, call.y, call.height);
        else if (!call.progress && request.idle != nullptr)
            request.idle(request.window);
        if (request.stop != nullptr && request.stop(request.window)) {
            stopped = true;
            decode.stop = true;
        }
    }
}

}  // namespace

void begin_startup_decode(DecoderState* state, const DecodeRequest& request, bool all_kinds)
{
    // Joins an earlier thread before a new one is started on a decoder state.
    drop_startup_decode();
    if (request.path == nullptr)
        return;
    auto decode = std::make_unique<StartupDecode>();
    decode->path = request.path;
    decode->name = request.name;
    decode->request = request;
    // Points the request at the record's copies, which outlive the caller's strings; moving the
    // unique_ptr later leaves their addresses unchanged.
    decode->request.path = decode->path.c_str();
    decode->request.name = decode->name.c_str();
    decode->request.window = decode.get();
    decode->request.show_progress = note_progress;
    decode->request.idle = note_idle;
    decode->request.stop = stop_asked;
    decode->all_kinds = all_kinds;
    try {
        decode->thread = std::thread(run, decode.get(), state);
    } catch (const std::system_error&) {
        return;
    }
    startup = std::move(decode);
}

DecodeResult decode_of_any_kind(DecoderState* state, const DecodeRequest& request, bool all_kinds)
{
    if (startup == nullptr || !same_decode(*startup, request, all_kinds)) {
        // Ends the other decode first, since the one run here may use the same decoder state.
        drop_startup_decode();
        return load_jpeg_of_any_kind(state, request, all_kinds);
    }
    std::unique_ptr<StartupDecode> decode = std::move(startup);
    bool stopped = play_back(*decode, request);
    decode->thread.join();
    if (decode->failure)
        std::rethrow_exception(decode->failure);
    DecodeResult result = std::move(decode->result);
    // The caller owns the picture now; without this the record's destructor would free it.
    decode->result.dib = nullptr;
    // The thread may be far ahead of the playback: a stop asked at the second queued call can find
    // the whole picture decoded. That picture is dropped, so the caller sees a stopped decode
    // either way.
    if (stopped && !result.stopped) {
        // Ended where the stop was asked, as the decoder would have ended.
        global_free(result.dib);
        result = DecodeResult{};
        result.stopped = true;
    }
    return result;
}

void drop_startup_decode()
{
    startup.reset();
}
