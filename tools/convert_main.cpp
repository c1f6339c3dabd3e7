// orvane-convert: a JPEG file in, the viewer's 8-bit BMP out.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "decoder/decoder.h"
#include "tools/bmp_file.h"
#include "tools/convert_options.h"
#include "tools/output_file.h"

namespace {

constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Large and kept for the whole run, as the viewer keeps it.
DecoderState state;

int finish_standard_output()
{
    return std::fflush(stdout) == 0 ? EXIT_CONVERTED : EXIT_FAILED;
}

// The decoder's message ends in a newline that the converter's own line
// does not repeat.
void print_decoder_failure()
{
    std::string text = state.error_text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::fprintf(stderr, "orvane-convert: %s\n", text.c_str());
}

int convert(const ConvertOptions& options)
{
    bool to_standard_output = std::strcmp(options.output, "-") == 0;
    if (to_standard_output && isatty(STDOUT_FILENO)) {
        std::fputs("orvane-convert: will not write a bitmap to a terminal; "
                   "name an output file or redirect standard output\n",
                   stderr);
        return EXIT_USAGE;
    }

    GlobalHandle dib =
        load_jpeg(state, nullptr, options.input, options.gray_only, options.size_mode);
    if (dib == nullptr) {
        print_decoder_failure();
        return EXIT_FAILED;
    }

    int written;
    if (to_standard_output) {
        // A closed pipe then shows as EPIPE and is reported like any other.
        std::signal(SIGPIPE, SIG_IGN);
        written = write_bmp(STDOUT_FILENO, dib);
    } else {
        written = write_output_file(options.output, dib);
    }
    int saved = errno;
    global_free(dib);
    if (written != 0) {
        std::fprintf(stderr, "orvane-convert: cannot write %s: %s\n",
                     to_standard_output ? "standard output" : options.output, std::strerror(saved));
        return EXIT_FAILED;
    }
    return EXIT_CONVERTED;
}

}  // namespace

int main(int argc, char** argv)
{
    ConvertOptions options;
    std::string problem;
    switch (parse_convert_options(argc, argv, options, problem)) {
    case REQUEST_HELP:
        std::fputs(CONVERT_USAGE, stdout);
        std::fputs(CONVERT_HELP, stdout);
        return finish_standard_output();
    case REQUEST_VERSION:
        std::fputs("orvane-convert " ORVANE_VERSION "\n", stdout);
        return finish_standard_output();
    case REQUEST_USAGE_ERROR:
        std::fprintf(stderr, "orvane-convert: %s\n%sTry 'orvane-convert --help' for more.\n",
                     problem.c_str(), CONVERT_USAGE);
        return EXIT_USAGE;
    case REQUEST_CONVERT:
        break;
    }
    return convert(options);
}
