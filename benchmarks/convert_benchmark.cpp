// Times orvane-convert against libjpeg-turbo's djpeg making the same kind of
// picture (8-bit, ordered dither, one pass), full size and half size, on
// each file given. The two programs run alternately, so that a change in the
// machine's load hits both; the table gives medians of wall time, megapixels
// of the source picture per second, their ratio and each program's peak
// resident memory.
//
//   orvane_convert_benchmark [--runs N] [--converter PATH] [--djpeg PATH] FILE.jpg...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Width, height and component count from the first SOF0 segment.
JpegSize read_jpeg_size(const char* path)
{
    JpegSize size;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return size;
    int previous = 0;
    int byte;
    while ((byte = std::fgetc(file)) != EOF) {
        if (previous == 0xFF && byte == 0xC0) {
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

// Runs the command with standard output to /dev/null; exits on failure.
Run run(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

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

double median_seconds(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    size_t n = runs.size();
    return n % 2 == 1 ? runs[n / 2].seconds : (runs[n / 2 - 1].seconds + runs[n / 2].seconds) / 2;
}

long peak_kib(const std::vector<Run>& runs)
{
    long peak = 0;
    for (const Run& r : runs)
        peak = std::max(peak, r.peak_kib);
    return peak;
}

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string converter = ORVANE_CONVERT;
    std::string djpeg = "djpeg";
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--converter" && i + 1 < argc)
            converter = argv[++i];
        else if (arg == "--djpeg" && i + 1 < argc)
            djpeg = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--converter PATH] [--djpeg PATH] FILE.jpg...\n",
                         argv[0]);
            return 2;
        } else
            files.push_back(argv[i]);
    }

    std::printf("%d runs each, alternating; MP/s of the source picture from the median wall time;\n"
                "ratio = orvane MP/s / djpeg MP/s; peak = largest resident set of any run.\n\n",
                runs);
    std::printf("%-22s %-4s %10s %10s %6s %11s %11s\n", "file", "size", "orvane", "djpeg", "ratio",
                "orvane peak", "djpeg peak");
    std::printf("%-22s %-4s %10s %10s %6s %11s %11s\n", "", "", "MP/s", "MP/s", "", "MiB", "MiB");
    for (const char* file : files) {
        JpegSize size = read_jpeg_size(file);
        if (size.width == 0) {
            std::fprintf(stderr, "%s: no baseline frame header\n", file);
            return 1;
        }
        double megapixels = double(size.width) * size.height / 1e6;
        // The gray ramp has 128 levels, the colour cube 240 of 256.
        const char* colours = size.components == 1 ? "128" : "256";
        for (bool half : {false, true}) {
            std::vector<std::string> ours = {converter, half ? "--size=half" : "--size=full", file,
                                             "-"};
            std::vector<std::string> theirs = {djpeg,   "-dct",     "int",     "-bmp",   "-colors",
                                               colours, "-onepass", "-dither", "ordered"};
            if (half) {
                theirs.push_back("-scale");
                theirs.push_back("1/2");
            }
            theirs.push_back(file);

            std::vector<Run> our_runs;
            std::vector<Run> their_runs;
            for (int r = 0; r < runs; ++r) {
                // Alternate which goes first, too.
                if (r % 2 == 0) {
                    our_runs.push_back(run(ours));
                    their_runs.push_back(run(theirs));
                } else {
                    their_runs.push_back(run(theirs));
                    our_runs.push_back(run(ours));
                }
            }
            double our_rate = megapixels / median_seconds(our_runs);
            double their_rate = megapixels / median_seconds(their_runs);
            std::printf("%-22s %-4s %10.1f %10.1f %6.2f %11.1f %11.1f\n", base_name(file),
                        half ? "half" : "full", our_rate, their_rate, our_rate / their_rate,
                        peak_kib(our_runs) / 1024.0, peak_kib(their_runs) / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
