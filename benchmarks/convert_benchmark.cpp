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
// --two-cpus adds a third orvane run per turn: its default thread count on
// the first two CPUs that the benchmark may run on, as a user with two cores
// gets it.
//
// --sync passes --sync to orvane, for the cost of its flushes to the disk;
// --all-kinds passes --all-kinds, for files that are not baseline.
//
//   orvane_convert_benchmark [--runs N] [--threads N] [--two-cpus] [--markdown]
//                            [--sync] [--all-kinds] [--out-dir DIR]
//                            [--converter PATH] [--djpeg PATH] FILE.jpg...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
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

// Runs the command with standard output to /dev/null, on the CPUs of
// `cpus` when it is given (the child takes the mask the benchmark has when
// it starts it); exits on failure.
Run run(const std::vector<std::string>& command, const cpu_set_t* cpus)
{
    cpu_set_t own;
    if (cpus != nullptr) {
        sched_getaffinity(0, sizeof own, &own);
        sched_setaffinity(0, sizeof *cpus, cpus);
    }
    std::vector<char*> argv = argument_vector(command);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    double start = now();
    pid_t pid;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    if (cpus != nullptr)
        sched_setaffinity(0, sizeof own, &own);
    if (!started) {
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

// The first two CPUs of those the benchmark may run on; false when it may
// run on fewer.
bool first_two_cpus(cpu_set_t& two)
{
    cpu_set_t allowed;
    CPU_ZERO(&two);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    return taken == 2;
}

// One program's runs on one file and size, and the CPUs it runs on when not
// all of the benchmark's.
struct Contender {
    std::vector<std::string> command;
    const cpu_set_t* cpus = nullptr;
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
    bool two_cpus = false;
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
        else if (arg == "--two-cpus")
            two_cpus = true;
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
                         "usage: %s [--runs N] [--threads N] [--two-cpus] [--markdown] [--sync] "
                         "[--all-kinds] [--out-dir DIR] [--converter PATH] [--djpeg PATH] "
                         "FILE.jpg...\n",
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
    cpu_set_t two;
    if (two_cpus && (!threads || !first_two_cpus(two))) {
        std::fprintf(stderr, "%s: --two-cpus needs a converter with --threads and two CPUs\n",
                     argv[0]);
        return 2;
    }
    std::string out_dir = out_parent + "/orvane-bench-XXXXXX";
    if (mkdtemp(out_dir.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder in %s\n", argv[0], out_parent.c_str());
        return 1;
    }

    // The columns after djpeg's: orvane on one thread, with its default or
    // the given thread count, and the default on two CPUs.
    struct Column {
        const char* name;
        std::string option;  // --threads=N, or none
        const cpu_set_t* cpus;
        std::string out;
        Worst worst;
    };
    std::vector<Column> columns;
    if (threads) {
        columns.push_back({"1 thr", "--threads=1", nullptr, out_dir + "/orvane-1.bmp", {}});
        columns.push_back({"all",
                           all_threads.empty() ? "" : "--threads=" + all_threads,
                           nullptr,
                           out_dir + "/orvane-all.bmp",
                           {}});
        if (two_cpus)
            columns.push_back({"2 CPUs", "", &two, out_dir + "/orvane-2.bmp", {}});
    } else {
        columns.push_back({"orvane", "", nullptr, out_dir + "/orvane.bmp", {}});
    }
    const std::string their_out = out_dir + "/djpeg.bmp";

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
        std::printf("1 thr = orvane-convert --threads=1; all = %s%s.\n",
                    all_threads.empty() ? "its default thread count"
                                        : ("--threads=" + all_threads).c_str(),
                    two_cpus ? "; 2 CPUs = its default thread count on the first two CPUs" : "");
    else
        std::printf("This orvane-convert has no --threads option: one column.\n");
    std::printf("\n");

    if (markdown) {
        std::printf("| file | size | djpeg MP/s |");
        for (const Column& column : columns)
            std::printf(" %s MP/s | ratio %s |", column.name, column.name);
        std::printf(" djpeg peak |");
        for (const Column& column : columns)
            std::printf(" %s peak |", column.name);
        std::printf("\n|---|---|--:|");
        for (size_t c = 0; c < 3 * columns.size() + 1; ++c)
            std::printf("--:|");
        std::printf("\n");
    } else {
        std::printf("%-18s %-4s %7s", "", "", "djpeg");
        for (const Column& column : columns)
            std::printf(" %7s %6s", column.name, column.name);
        std::printf(" %7s", "djpeg");
        for (const Column& column : columns)
            std::printf(" %7s", column.name);
        std::printf("\n%-18s %-4s %7s", "file", "size", "MP/s");
        for (size_t c = 0; c < columns.size(); ++c)
            std::printf(" %7s %6s", "MP/s", "ratio");
        for (size_t c = 0; c <= columns.size(); ++c)
            std::printf(" %7s", "peak");
        std::printf("\n");
    }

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
            for (const Column& column : columns) {
                Contender ours;
                ours.command = {converter, size_option, file, column.out};
                if (!column.option.empty())
                    ours.command.insert(ours.command.begin() + 1, column.option);
                if (sync)
                    ours.command.insert(ours.command.begin() + 1, "--sync");
                if (all_kinds)
                    ours.command.insert(ours.command.begin() + 1, "--all-kinds");
                ours.cpus = column.cpus;
                contenders.push_back(ours);
            }

            for (int r = 0; r < runs; ++r) {
                for (size_t k = 0; k < contenders.size(); ++k) {
                    Contender& next = contenders[(r + k) % contenders.size()];
                    next.runs.push_back(run(next.command, next.cpus));
                }
            }

            const double their_time = median_seconds(contenders[0].runs);
            const char* size_name = half ? "half" : "full";
            std::printf(markdown ? "| %s | %s | %.1f |" : "%-18s %-4s %7.1f", base_name(file),
                        size_name, megapixels / their_time);
            for (size_t c = 0; c < columns.size(); ++c) {
                const double time = median_seconds(contenders[c + 1].runs);
                note_worst(columns[c].worst, time / their_time, base_name(file), half);
                std::printf(markdown ? " %.1f | %.2f |" : " %7.1f %6.2f", megapixels / time,
                            time / their_time);
            }
            for (const Contender& contender : contenders)
                std::printf(markdown ? " %.1f |" : " %7.1f", peak_mib(contender.runs));
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("\n");
    for (const Column& column : columns)
        std::printf("largest ratio, %s: %.2f (%s)\n", column.name, column.worst.ratio,
                    column.worst.where.c_str());
    std::printf("load average at end %s\n", load_average().c_str());
    unlink(their_out.c_str());
    for (const Column& column : columns)
        unlink(column.out.c_str());
    rmdir(out_dir.c_str());
    return 0;
}
