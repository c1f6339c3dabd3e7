// orvane-convert: a JPEG file in, the viewer's 8-bit picture out as a BMP or
// PNG file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "decoder/code_paths.h"
#include "decoder/decoder.h"
#include "kinds/all_kinds.h"
#include "text/control_characters.h"
#include "tools/convert_options.h"
#include "tools/input_file.h"
#include "tools/open_into.h"
#include "tools/output_target.h"
#include "tools/picture_file.h"
#include "tools/replace_file.h"
#include "tools/same_file.h"
#include "tools/signal_guard.h"

namespace {

constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Help and version text may still sit in the stdio buffer, so a full disk or closed pipe can show
// up as late as this flush.
int finish_standard_output()
{
    return std::fflush(stdout) == 0 ? EXIT_CONVERTED : EXIT_FAILED;
}

// One line on standard error, whose names cannot start lines of their own.
void print_line(const std::string& text)
{
    // Escaping happens here for the whole text, so callers pass names and messages as they are.
    std::fprintf(stderr, "orvane-convert: %s\n", escape_control_characters(text).c_str());
}

// The caller reads errno into `error` before the strings built here can change it.
void print_write_failure(const char* output, int error)
{
    print_line(std::string("cannot write ") + output + ": " + std::strerror(error));
}

// A bitmap is no text for a terminal, nor a picture typed in at one.
int refuse_terminal_output()
{
    std::fputs("orvane-convert: will not write a bitmap to a terminal; name an output file or "
               "redirect standard output\n",
               stderr);
    return EXIT_USAGE;
}

int refuse_terminal_input()
{
    std::fputs("orvane-convert: will not read a picture from a terminal; name an input file or "
               "redirect standard input\n",
               stderr);
    return EXIT_USAGE;
}

// With --sync, a regular file behind an open descriptor (standard output
// sent to a file) reaches the disk too; devices, FIFOs and sockets have
// nothing to flush.
int write_descriptor(const OutputTarget& target, GlobalHandle dib, PictureFormat format,
                     bool durable)
{
    if (write_picture(target.descriptor, dib, format) != 0)
        return -1;
    // The type is tested first because fsync fails on a pipe or socket, which would turn a good
    // write into a failure.
    if (durable && S_ISREG(target.info.st_mode))
        return fsync(target.descriptor);
    return 0;
}

// Sends the picture the way target.kind says and turns the result into an exit status. A failing
// branch must leave its own errno, since the message at the end is made from it.
int write_output(OutputTarget& target, const char* output, GlobalHandle dib, PictureFormat format,
                 bool durable)
{
    int written = -1;
    if (target.kind == OUTPUT_DESCRIPTOR) {
        written = write_descriptor(target, dib, format, durable);
    } else if (target.kind == OUTPUT_INTO) {
        int fd = open_into(target);
        // A path such as /dev/tty is known to be a terminal only once it is open, so the test on
        // standard output in convert_into does not cover it.
        if (fd >= 0 && isatty(fd)) {
            close(fd);
            return refuse_terminal_output();
        }
        if (fd >= 0) {
            written = write_picture(fd, dib, format);
            // The first failure is the one reported: an error from close counts only when the
            // picture was written, and otherwise the errno of the write is put back.
            int saved = errno;
            if (close(fd) != 0 && written == 0)
                written = -1;
            else
                errno = saved;
        }
    }
    // Not an else branch: open_into may have found a regular file and changed the kind to
    // OUTPUT_REPLACE, and the picture then has to be written this way.
    if (target.kind == OUTPUT_REPLACE)
        written = replace_file(target.folder, target.name.c_str(),
                               target.exists ? &target.info : nullptr, dib, format, durable);
    if (written != 0) {
        print_write_failure(output, errno);
        return EXIT_FAILED;
    }
    return EXIT_CONVERTED;
}

// Settles the output before it opens the input, so a bad output is reported without waiting for an
// input FIFO or decoding anything. The picture is written only after decoding has succeeded.
int convert_into(const ConvertOptions& options, OutputTarget& target)
{
    const char* output_name = options.output;
    if (std::strcmp(options.output, "-") == 0) {
        output_name = "standard output";
        target.kind = OUTPUT_DESCRIPTOR;
        target.descriptor = STDOUT_FILENO;
        target.exists = fstat(STDOUT_FILENO, &target.info) == 0;
    } else if (resolve_output(options.output, target) != 0) {
        print_write_failure(output_name, errno);
        return EXIT_FAILED;
    }
    if (target.kind == OUTPUT_DESCRIPTOR && isatty(target.descriptor))
        return refuse_terminal_output();
    // A file the user may not write is not replaced either.
    if (target.kind == OUTPUT_REPLACE && target.exists &&
        faccessat(target.folder, target.name.c_str(), W_OK, AT_EACCESS) != 0) {
        print_write_failure(output_name, errno);
        return EXIT_FAILED;
    }

    InputFile input;
    // A failed open does not return here: the request carries a null stream on to the decoder.
    bool opened = open_input(options.input, input);
    if (opened && isatty(fileno(input.file))) {
        close_input(input);
        return refuse_terminal_input();
    }
    if (opened && is_input_file(input, target)) {
        close_input(input);
        print_line(std::string(output_name) + " is the input file; not written over");
        return EXIT_FAILED;
    }
    OwnedDecoderState state = make_decoder_state();
    DecodeRequest request;
    request.stream = opened ? input.file : nullptr;
    request.name = options.input;
    request.gray_only = options.gray_only;
    request.size_mode = options.size_mode;
    // Either variable may be unset, in which case a null pointer is passed.
    request.paths = chosen_code_paths(std::getenv("ORVANE_REFERENCE"),
                                      std::getenv("ORVANE_THREADS"), options.threads);
    DecodeResult decoded = load_jpeg_of_any_kind(state.get(), request, options.all_kinds);
    // The decoder has finished reading, so the input is closed before the output is written.
    close_input(input);
    if (decoded.dib == nullptr) {
        print_decode_failure(stderr, "orvane-convert", decoded);
        // Does nothing unless the output is a FIFO. The earlier returns do not come this way.
        end_fifo_reader(target);
        return EXIT_FAILED;
    }
    int result =
        write_output(target, output_name, decoded.dib, output_format(options), options.sync);
    // The DIB belongs to this function and is freed whether or not the write succeeded.
    global_free(decoded.dib);
    return result;
}

// convert_into has many returns; wrapping it gives release_output one place that follows them all.
// The signal guard is installed before the output is resolved.
int convert(const ConvertOptions& options)
{
    install_signal_guard();
    OutputTarget target;
    int result = convert_into(options, target);
    release_output(target);
    return result;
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
        // ORVANE_VERSION must be a string literal, since it is joined to its neighbours at compile
        // time.
        std::fputs("orvane-convert " ORVANE_VERSION "\n", stdout);
        return finish_standard_output();
    case REQUEST_USAGE_ERROR:
        // `problem` may quote an argument and needs escaping. The usage text is fixed and has line
        // breaks to keep, so it is printed directly.
        print_line(problem);
        std::fprintf(stderr, "%sTry 'orvane-convert --help' for more.\n", CONVERT_USAGE);
        return EXIT_USAGE;
    case REQUEST_CONVERT:
        break;
    }
    return convert(options);
}
