// Times orvane-convert against libjpeg-turbo's djpeg making the same kind of
// picture (8-bit, ordered dither, one pass), full size and half size, on
// each file given, as a user runs them: each writes a named BMP file (the
// same name every run, so that orvane replaces the file it wrote before), in
// a folder made for the run under the current one or under --out-dir, which
// is removed at the end. The programs run in turn, their order rotating from run
// to run, so that a change in the machine's load hits all of them; the table
// gives megapixels of the source picture per second from the median wall
// time, the ratio of the median wall times, and each program's peak resident
// memory (from wait4).
//
// When the converter offers --threads=N, orvane runs twice per turn: with
// --threads=1 and with its default (every core, as a user gets it), or with
// the count given by --threads.
//
// --sync passes --sync to orvane, for the cost of its flushes to the disk;
// --all-kinds passes --all-kinds, for files that are not baseline.
//
//   orvane_convert_benchmark [--runs N] [--threads N] [--markdown] [--sync] [--all-kinds]
//                            [--out-dir DIR] [--converter PATH] [--djpeg PATH]
//                            FILE.jpg...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds;
    long peak_kib;
};

struct JpegSize {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Width, height and component count from the first frame header of any
// kind (SOF0 to SOF15 but DHT, JPG and DAC).
JpegSize read_jpeg_size(const char* path)
{
    JpegSize size;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return size;
    int previous = 0;
    int byte;
    while ((byte = std::fgetc(file)) != EOF) {
        if (previous == 0xFF && (byte & 0xF0) == 0xC0 && byte != 0xC4 && byte != 0xC8 &&
            byte != 0xCC) {
            unsigned char header[8];
            if (std::fread(header, 1, sizeof header, file) == sizeof header) {
                size.height = header[3] << 8 | header[4];
                size.width = header[5] << 8 | header[6];
                size.components = header[7];
            }
            break;
        }
        previous = byte;
    }
    std::fclose(file);
    return size;
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

std::vector<char*> argument_vector(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs the command with standard output to /dev/null; exits on failure.
Run run(const std::vector<std::string>& command)
{
    std::vector<char*> argv = argument_vector(command);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    double start = now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    double seconds = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed:");
        for (const std::string& arg : command)
            std::fprintf(stderr, " %s", arg.c_str());
        std::fprintf(stderr, "\n");
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

// Whether the converter's help names a --threads=N option.
bool offers_threads(const std::string& converter)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const std::vector<std::string> command = {converter, "--help"};
    std::vector<char*> argv = argument_vector(command);
    pid_t pid;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string help;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        help.append(buffer, static_cast<size_t>(got));
    close(pipe_ends[0]);
    if (!started) {
        std::fprintf(stderr, "cannot run %s\n", converter.c_str());
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return help.find("--threads=") != std::string::npos;
}

double median_seconds(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    size_t n = runs.size();
    return n % 2 == 1 ? runs[n / 2].seconds : (runs[n / 2 - 1].seconds + runs[n / 2].seconds) / 2;
}

double peak_mib(const std::vector<Run>& runs)
{
    long peak = 0;
    for (const Run& r : runs)
        peak = std::max(peak, r.peak_kib);
    return peak / 1024.0;
}

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

std::string load_average()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}

// statfs's f_type: 0xef53 ext4, 0x01021994 tmpfs, 0x9123683e btrfs, ...
unsigned long file_system_type(const std::string& path)
{
    struct statfs info = {};
    return statfs(path.c_str(), &info) == 0 ? static_cast<unsigned long>(info.f_type) : 0;
}

// One program's runs on one file and size.
struct Contender {
    std::vector<std::string> command;
    std::vector<Run> runs;
};

struct Worst {
    double ratio = 0;
    std::string where;
};

void note_worst(Worst& worst, double ratio, const char* file, bool half)
{
    if (ratio > worst.ratio) {
        worst.ratio = ratio;
        worst.where = std::string(file) + (half ? " half" : " full");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string all_threads;
    bool markdown = false;
    std::string converter = ORVANE_CONVERT;
    std::string djpeg = "djpeg";
    std::string out_parent = ".";
    bool sync = false;
    bool all_kinds = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--threads" && i + 1 < argc)
            all_threads = argv[++i];
        else if (arg == "--markdown")
            markdown = true;
        else if (arg == "--sync")
            sync = true;
        else if (arg == "--all-kinds")
            all_kinds = true;
        else if (arg == "--out-dir" && i + 1 < argc)
            out_parent = argv[++i];
        else if (arg == "--converter" && i + 1 < argc)
            converter = argv[++i];
        else if (arg == "--djpeg" && i + 1 < argc)
            djpeg = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--threads N] [--markdown] [--sync] [--all-kinds] "
                         "[--out-dir DIR] "
                         "[--converter PATH] [--djpeg PATH] FILE.jpg...\n",
                         argv[0]);
            return 2;
        } else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s: no files (the corpus folder is empty or missing?)\n", argv[0]);
        return 2;
    }
    const bool threads = offers_threads(converter);
    std::string out_dir = out_parent + "/orvane-bench-XXXXXX";
    if (mkdtemp(out_dir.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder in %s\n", argv[0], out_parent.c_str());
        return 1;
    }
    const std::string their_out = out_dir + "/djpeg.bmp";
    const std::string one_out = out_dir + "/orvane-1.bmp";
    const std::string all_out = out_dir + "/orvane-all.bmp";

    utsname machine = {};
    uname(&machine);
    std::printf("%s %s, %u hardware threads; load average at start %s\n", machine.nodename,
                machine.machine, std::thread::hardware_concurrency(), load_average().c_str());
    std::printf("Each program writes a named BMP file in %s (file system type 0x%lx)%s.\n",
                out_dir.c_str(), file_system_type(out_dir), sync ? ", orvane with --sync" : "");
    std::printf("%d runs each, in rotating order; MP/s = source megapixels / median wall time;\n"
                "ratio = orvane median wall time / djpeg median wall time: below 1 means orvane "
                "is faster;\npeak = largest resident set of any run, MiB.\n",
                runs);
    if (threads)
        std::printf("1 thr = orvane-convert --threads=1; all = %s.\n",
                    all_threads.empty() ? "its default thread count"
                                        : ("--threads=" + all_threads).c_str());
    else
        std::printf("This orvane-convert has no --threads option: one column.\n");
    std::printf("\n");

    if (markdown) {
        if (threads)
            std::printf("| file | size | djpeg MP/s | orvane 1 thr MP/s | ratio 1 thr | orvane all "
                        "MP/s | ratio all | djpeg peak | orvane 1 thr peak | orvane all peak |\n"
                        "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|\n");
        else
            std::printf("| file | size | djpeg MP/s | orvane MP/s | ratio | djpeg peak | orvane "
                        "peak |\n|---|---|--:|--:|--:|--:|--:|\n");
    } else {
        if (threads)
            std::printf("%-18s %-4s %7s %7s %6s %7s %6s %7s %7s %7s\n", "", "", "djpeg", "1 thr",
                        "1 thr", "all", "all", "djpeg", "1 thr", "all");
        else
            std::printf("%-18s %-4s %7s %7s %6s %7s %7s\n", "", "", "djpeg", "orvane", "", "djpeg",
                        "orvane");
        std::printf("%-18s %-4s %7s %7s %6s", "file", "size", "MP/s", "MP/s", "ratio");
        if (threads)
            std::printf(" %7s %6s", "MP/s", "ratio");
        std::printf(" %7s %7s", "peak", "peak");
        if (threads)
            std::printf(" %7s", "peak");
        std::printf("\n");
    }

    Worst worst_one;
    Worst worst_all;
    for (const char* file : files) {
        JpegSize size = read_jpeg_size(file);
        if (size.width == 0) {
            std::fprintf(stderr, "%s: no frame header\n", file);
            return 1;
        }
        double megapixels = double(size.width) * size.height / 1e6;
        // The gray ramp has 128 levels, the colour cube 240 of 256.
        const char* colours = size.components == 1 ? "128" : "256";
        for (bool half : {false, true}) {
            const std::string size_option = half ? "--size=half" : "--size=full";
            std::vector<Contender> contenders;
            Contender theirs;
            theirs.command = {djpeg,   "-dct",     "int",     "-bmp",   "-colors",
                              colours, "-onepass", "-dither", "ordered"};
            if (half) {
                theirs.command.push_back("-scale");
                theirs.command.push_back("1/2");
            }
            theirs.command.insert(theirs.command.end(), {"-outfile", their_out, file});
            contenders.push_back(theirs);
            Contender ours;
            ours.command = {converter, size_option, file, one_out};
            if (threads)
                ours.command.insert(ours.command.begin() + 1, "--threads=1");
            if (sync)
                ours.command.insert(ours.command.begin() + 1, "--sync");
            if (all_kinds)
                ours.command.insert(ours.command.begin() + 1, "--all-kinds");
            contenders.push_back(ours);
            if (threads) {
                Contender ours_all;
                ours_all.command = {converter, size_option, file, all_out};
                if (!all_threads.empty())
                    ours_all.command.insert(ours_all.command.begin() + 1,
                                            "--threads=" + all_threads);
                if (sync)
                    ours_all.command.insert(ours_all.command.begin() + 1, "--sync");
                if (all_kinds)
                    ours_all.command.insert(ours_all.command.begin() + 1, "--all-kinds");
                contenders.push_back(ours_all);
            }

            for (int r = 0; r < runs; ++r) {
                for (size_t k = 0; k < contenders.size(); ++k) {
                    Contender& next = contenders[(r + k) % contenders.size()];
                    next.runs.push_back(run(next.command));
                }
            }

            const double their_time = median_seconds(contenders[0].runs);
            const double one_time = median_seconds(contenders[1].runs);
            const double one_ratio = one_time / their_time;
            note_worst(worst_one, one_ratio, base_name(file), half);
            double all_time = 0;
            double all_ratio = 0;
            if (threads) {
                all_time = median_seconds(contenders[2].runs);
                all_ratio = all_time / their_time;
                note_worst(worst_all, all_ratio, base_name(file), half);
            }
            const char* size_name = half ? "half" : "full";
            if (markdown) {
                std::printf("| %s | %s | %.1f | %.1f | %.2f |", base_name(file), size_name,
                            megapixels / their_time, megapixels / one_time, one_ratio);
                if (threads)
                    std::printf(" %.1f | %.2f |", megapixels / all_time, all_ratio);
                std::printf(" %.1f | %.1f |", peak_mib(contenders[0].runs),
                            peak_mib(contenders[1].runs));
                if (threads)
                    std::printf(" %.1f |", peak_mib(contenders[2].runs));
            } else {
                std::printf("%-18s %-4s %7.1f %7.1f %6.2f", base_name(file), size_name,
                            megapixels / their_time, megapixels / one_time, one_ratio);
                if (threads)
                    std::printf(" %7.1f %6.2f", megapixels / all_time, all_ratio);
                std::printf(" %7.1f %7.1f", peak_mib(contenders[0].runs),
                            peak_mib(contenders[1].runs));
                if (threads)
                    std::printf(" %7.1f", peak_mib(contenders[2].runs));
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("\nlargest ratio, %s: %.2f (%s)\n", threads ? "1 thread" : "orvane",
                worst_one.ratio, worst_one.where.c_str());
    if (threads)
        std::printf("largest ratio, all threads: %.2f (%s)\n", worst_all.ratio,
                    worst_all.where.c_str());
    std::printf("load average at end %s\n", load_average().c_str());
    for (const std::string& out : {their_out, one_out, all_out})
        unlink(out.c_str());
    rmdir(out_dir.c_str());
    return 0;
}
