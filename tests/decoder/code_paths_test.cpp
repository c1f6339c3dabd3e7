// The programs' choice of code paths from their settings, and its reach: a
// decode runs the kernels of its own paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <sched.h>
#include <vector>

#include "decode_helpers.h"
#include "decoder/code_paths.h"
#include "output/output_kernels.h"
#include "transform/idct_batch.h"

namespace {

#if !defined(__EMSCRIPTEN__)
// WebAssembly has no affinity mask to set.
// The CPUs of this thread's affinity mask, restored when the object goes.
class AffinityGuard {
public:
    // Pid 0 means the calling thread. If the mask can't be read, valid_ stays false: the
    // destructor then leaves the mask alone and cpus() returns an empty list, which the test using
    // it rejects.
    AffinityGuard()
    {
        CPU_ZERO(&saved_);
        valid_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    }
    ~AffinityGuard()
    {
        if (valid_)
            sched_setaffinity(0, sizeof saved_, &saved_);
    }
    AffinityGuard(const AffinityGuard&) = delete;
    AffinityGuard& operator=(const AffinityGuard&) = delete;

    // CPU numbers come out in ascending order and may have gaps, such as 2, 3, 6.
    std::vector<int> cpus() const
    {
        std::vector<int> list;
        for (int cpu = 0; valid_ && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_))
                list.push_back(cpu);
        return list;
    }

private:
    cpu_set_t saved_;
    bool valid_ = false;
};

// Replaces the whole mask rather than adding to it, so a later call may widen it again. Returns
// false when the system refuses the mask, as it does for an empty list.
bool run_on(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

#endif

// Copies the whole global block while it is locked. The handle still belongs to the caller, who
// must free it.
std::vector<uint8_t> dib_bytes(GlobalHandle dib)
{
    const uint8_t* bytes = global_lock(dib);
    std::vector<uint8_t> copy(bytes, bytes + global_size(dib));
    global_unlock(dib);
    return copy;
}

// The setting "1" overrides both thread counts given here, 8 and 5, and forces one thread. It must
// match exactly: "1 " and "11" select the fastest paths like any other text.
TEST(CodePaths, ReferenceSettingOneAsksForEveryStagesReferenceOnOneThread)
{
    const CodePaths reference = chosen_code_paths("1", "8", 5);
    EXPECT_EQ(reference, reference_code_paths());
    EXPECT_FALSE(reference.fast_entropy);
    EXPECT_EQ(reference.transforms, CodePath::reference);
    EXPECT_EQ(reference.output, CodePath::reference);
    EXPECT_EQ(reference.mcu_loop, McuLoop::PLAIN);
    EXPECT_EQ(reference.threads, 1);
    for (const char* other : {"0", "", "yes", "1 ", "11"})
        EXPECT_EQ(chosen_code_paths(other, "2", 0), fastest_code_paths(2)) << other;
}

// A nonzero option beats the setting, so "2" with option 5 gives 5. Counts above 16 are cut to 16
// from either source, while zero, negative or malformed settings such as "2x" fall back to the
// default count.
TEST(CodePaths, TheOptionWinsThenTheSettingThenTheCpus)
{
    struct Case {
        const char* setting;
        unsigned option;
        unsigned threads;  // 0: the default count
    };
    const Case cases[] = {
        {"2", 5, 5}, {nullptr, 1, 1}, {"2", 0, 2},  {"16", 0, 16}, {"99", 0, 16}, {nullptr, 0, 0},
        {"0", 0, 0}, {"-3", 0, 0},    {"2x", 0, 0}, {"", 0, 0},    {"x", 0, 0},   {"7", 20, 16},
    };
    const unsigned default_threads = chosen_code_paths(nullptr, nullptr, 0).threads;
    EXPECT_GE(default_threads, 1u);
    EXPECT_LE(default_threads, 4u);
    for (const Case& c : cases) {
        const CodePaths paths = chosen_code_paths(nullptr, c.setting, c.option);
        const unsigned expected = c.threads != 0 ? c.threads : default_threads;
        EXPECT_EQ(paths, fastest_code_paths(expected))
            << (c.setting != nullptr ? c.setting : "unset") << ", option " << c.option;
        EXPECT_EQ(paths.threads, expected);
        EXPECT_EQ(paths.mcu_loop, McuLoop::AUTOMATIC);
    }
}

#if !defined(__EMSCRIPTEN__)
// As under taskset: the default counts the CPUs the process may run on, up
// to four.
TEST(CodePaths, TheDefaultThreadsAreTheCpusThisProcessMayRunOnUpToFour)
{
    // Restores the mask on the way out, even when an ASSERT below returns early.
    AffinityGuard guard;
    const std::vector<int> cpus = guard.cpus();
    ASSERT_FALSE(cpus.empty());
    // Going up to five CPUs, where the machine has them, reaches the cap: five allowed CPUs must
    // still give four threads. With two CPUs just the counts 1 and 2 are tried.
    for (size_t count = 1; count <= std::min<size_t>(cpus.size(), 5); ++count) {
        ASSERT_TRUE(run_on(std::vector<int>(cpus.begin(), cpus.begin() + count)));
        EXPECT_EQ(chosen_code_paths(nullptr, nullptr, 0).threads, std::min<size_t>(count, 4))
            << count << " CPUs";
    }
}
#endif

TEST(CodePaths, TheFastestPathsHaveKernelsWhereTheBuildHasThem)
{
    const CodePaths fast = fastest_code_paths(3);
    EXPECT_TRUE(fast.fast_entropy);
    EXPECT_TRUE(code_path_available(fast.transforms));
    EXPECT_TRUE(code_path_available(fast.output));
    // Kernel tables are required to exist only where SSE2 is available; elsewhere a null table is
    // not a failure.
    if (code_path_available(CodePath::sse2)) {
        EXPECT_NE(transform_kernels(fast.transforms), nullptr);
        EXPECT_NE(output_kernels(fast.output), nullptr);
    }
}

// Two decodes in one process, one on the reference code and one on the
// fastest paths, taking turns: each frame runs the kernels of its own
// decode's paths, and both give the same bytes.
TEST(CodePaths, EachDecodeRunsTheKernelsOfItsOwnPaths)
{
    const std::string file = std::string(ORVANE_FIXTURE_DIR) + "/420_100x75.jpg";
    DecodeRequest on_reference = file_request(file);
    on_reference.paths = reference_code_paths();
    DecodeRequest on_fast = file_request(file);
    on_fast.paths = fastest_code_paths(1);
    auto reference = std::make_unique<DecoderState>();
    auto fast = std::make_unique<DecoderState>();
    for (int round = 0; round < 2; ++round) {
        DecodeResult by_reference = load_jpeg(reference.get(), on_reference);
        DecodeResult by_fast = load_jpeg(fast.get(), on_fast);
        ASSERT_NE(by_reference.dib, nullptr);
        ASSERT_NE(by_fast.dib, nullptr);
        // A null kernel pointer stands for the reference code. Both decodes have finished by now,
        // so these checks would notice one overwriting the other's choice, and the second round
        // repeats them on states that have been used before.
        EXPECT_EQ(reference->transform_kernels, nullptr);
        EXPECT_EQ(reference->output.kernels, nullptr);
        EXPECT_EQ(fast->transform_kernels, transform_kernels(on_fast.paths.transforms));
        EXPECT_EQ(fast->output.kernels, output_kernels(on_fast.paths.output));
        EXPECT_EQ(dib_bytes(by_reference.dib), dib_bytes(by_fast.dib));
        global_free(by_reference.dib);
        global_free(by_fast.dib);
    }
}

}  // namespace
