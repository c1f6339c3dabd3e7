// The floor under `orvane-convert --all-kinds`: how long libjpeg takes to
// read a file's quantised coefficients (jpeg_read_coefficients, the file
// already in memory), beside djpeg's whole run on the same file and the two
// halves of the same decode inside one process, as djpeg makes it: the input
// pass (jpeg_start_decompress, which reads every scan of a progressive file
// into its coefficients) and the output pass (jpeg_read_scanlines: the
// inverse transforms, upsampling, colour conversion and ordered dither). The
// three run in turn, `runs` times per file, and the table gives their median
// times and each one's ratio to djpeg's whole run: the converter, which must
// read the coefficients too, cannot take less than the first.
//
//   coefficient_floor [--runs N] [--djpeg PATH] FILE.jpg...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

extern char** environ;

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<unsigned char> read_whole(const char* path)
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    unsigned char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// libjpeg's default error handling, which ends the program on a damaged
// file: the files measured are whole.
void start_reading(jpeg_decompress_struct& cinfo, jpeg_error_mgr& error,
                   const std::vector<unsigned char>& bytes)
{
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
}

double read_coefficients(const std::vector<unsigned char>& bytes)
{
    double start = now();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    start_reading(cinfo, error, bytes);
    jpeg_read_coefficients(&cinfo);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return now() - start;
}

struct Passes {
    double input;
    double output;
};

// djpeg -dct int -colors 256 -onepass -dither ordered, without the BMP.
Passes decode_as_djpeg(const std::vector<unsigned char>& bytes)
{
    double start = now();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    start_reading(cinfo, error, bytes);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 256;
    cinfo.two_pass_quantize = FALSE;
    cinfo.dither_mode = JDITHER_ORDERED;
    jpeg_start_decompress(&cinfo);
    double input_done = now();
    std::vector<JSAMPLE> row(size_t{cinfo.output_width} * cinfo.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return {input_done - start, now() - input_done};
}

// djpeg's whole run, writing its BMP to a named file as a user runs it.
double run_djpeg(const std::string& djpeg, const char* path, const std::string& out)
{
    std::vector<std::string> command = {djpeg,     "-dct",     "int",      "-bmp",
                                        "-colors", "256",      "-onepass", "-dither",
                                        "ordered", "-outfile", out,        path};
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    double start = now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "djpeg failed on %s\n", path);
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 9;
    std::string djpeg = "djpeg";
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--djpeg" && i + 1 < argc)
            djpeg = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: %s [--runs N] [--djpeg PATH] FILE.jpg...\n", argv[0]);
            return 2;
        } else
            files.push_back(argv[i]);
    }
    char folder[] = "coefficient_floor.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "cannot make a folder here\n");
        return 1;
    }
    const std::string out = std::string(folder) + "/out.bmp";
    std::printf("Medians of %d runs in turn, ms; ratio to djpeg's whole run.\n\n", runs);
    std::printf("| file | djpeg whole | read coefficients | ratio | djpeg input pass | ratio | "
                "djpeg output pass | ratio |\n|---|--:|--:|--:|--:|--:|--:|--:|\n");
    for (const char* path : files) {
        const std::vector<unsigned char> bytes = read_whole(path);
        std::vector<double> whole, read, input, output;
        for (int r = 0; r < runs; ++r) {
            whole.push_back(run_djpeg(djpeg, path, out));
            read.push_back(read_coefficients(bytes));
            Passes passes = decode_as_djpeg(bytes);
            input.push_back(passes.input);
            output.push_back(passes.output);
        }
        const double base = median(whole);
        const std::string name = path;
        std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.2f |\n",
                    name.substr(name.find_last_of('/') + 1).c_str(), base * 1e3, median(read) * 1e3,
                    median(read) / base, median(input) * 1e3, median(input) / base,
                    median(output) * 1e3, median(output) / base);
    }
    unlink(out.c_str());
    rmdir(folder);
    return 0;
}
