/*
 * Turns the command line into a ConvertOptions and a request that tells main what to do.
 * parse_convert_options goes through the arguments once, handling flags itself and passing options
 * with a value to a parser found in VALUE_OPTIONS. Each parser either stores its result or
 * describes the problem and returns false, which ends the parsing. output_format is meant for
 * afterwards, as it may need the output name.
 */
#include "tools/convert_options.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "decoder/decoder.h"
#include "kinds/all_kinds.h"

// A const array at namespace scope would be local to this file; the extern declaration in the
// header makes it visible to main.
const char CONVERT_USAGE[] =
    "Usage: orvane-convert [--gray] [--size=auto|full|half] [--threads=N] [--format=bmp|png]\n"
    "                      [--sync] [--all-kinds] INPUT.jpg OUTPUT.bmp|OUTPUT.png\n";

const char CONVERT_HELP[] =
    "Converts a baseline JPEG file into the 8-bit picture that the Orvane viewer\n"
    "shows: 240 dithered colours, or 128 grays for gray pictures, as a BMP file or\n"
    "as an indexed PNG file of the same colour table and pixels.\n"
    "\n"
    "  --gray         decode only the luma of a colour file, in 128 grays\n"
    "  --size=auto    half size when the picture is wider than 1100 or taller\n"
    "                 than 900 pixels (the default); also --size auto\n"
    "  --size=full    every pixel\n"
    "  --size=half    half width and half height\n"
    "  --threads=N    decode with at most N threads (1 to 16); by default the\n"
    "                 CPUs it may run on, up to 4, for pictures from 1 MP on\n"
    "  --format=bmp   write a BMP file (the default, unless OUTPUT ends in .png)\n"
    "  --format=png   write an 8-bit indexed PNG file (the default for an OUTPUT\n"
    "                 ending in .png, in any case)\n"
    "  --sync         flush the output file to the disk before exiting, so that\n"
    "                 it survives a crash of the machine that follows\n"
    "  --all-kinds    convert also what is not baseline (progressive, extended,\n"
    "                 arithmetic-coded) or not sampled as the viewer's layouts,\n"
    "                 read by libjpeg and drawn in the same look\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --            end of the options: names that follow may start with -\n"
    "\n"
    "INPUT may be - for standard input. OUTPUT may be - for standard output,\n"
    "unless that is a terminal. A device, FIFO or socket named as OUTPUT is\n"
    "written into; a regular file is replaced once the picture is complete,\n"
    "keeping its permissions; a symbolic link keeps pointing at the new file.\n"
    "Exit status: 0 converted, 1 the file could not be decoded or written,\n"
    "2 the command line was wrong.\n";

namespace {

struct SizeChoice {
    const char* name;
    SizeMode mode;
};

// A new size needs a row here and its name in the usage, the help, the message of parse_size and
// VALUE_OPTIONS.
constexpr SizeChoice SIZE_CHOICES[] = {
    {"auto", SIZE_AUTO},
    {"full", SIZE_FULL},
    {"half", SIZE_HALF},
};

// Names must match exactly, in lower case. On failure the options stay unchanged.
bool parse_size(const char* value, ConvertOptions& options, std::string& problem)
{
    for (const SizeChoice& choice : SIZE_CHOICES) {
        if (std::strcmp(value, choice.name) == 0) {
            options.size_mode = choice.mode;
            return true;
        }
    }
    problem = std::string("unknown size '") + value + "' (auto, full or half)";
    return false;
}

struct FormatChoice {
    const char* name;
    PictureFormat format;
};

constexpr FormatChoice FORMAT_CHOICES[] = {
    {"bmp", PICTURE_BMP},
    {"png", PICTURE_PNG},
};

bool parse_format(const char* value, ConvertOptions& options, std::string& problem)
{
    for (const FormatChoice& choice : FORMAT_CHOICES) {
        if (std::strcmp(value, choice.name) == 0) {
            options.format = choice.format;
            // Recorded separately because BMP is also the default: with an output named x.png,
            // --format=bmp gives a BMP, while no option at all gives a PNG.
            options.format_given = true;
            return true;
        }
    }
    problem = std::string("unknown format '") + value + "' (bmp or png)";
    return false;
}

bool ends_in_png(const char* name)
{
    size_t length = std::strlen(name);
    // The length test keeps the pointer inside the string for names shorter than the suffix.
    // "A.PNG" matches, "png" does not.
    return length >= 4 && strcasecmp(name + length - 4, ".png") == 0;
}

bool parse_threads(const char* value, ConvertOptions& options, std::string& problem)
{
    char* end = nullptr;
    long count = std::strtol(value, &end, 10);
    // `end` equals `value` when there is no number at all, and points at the rest for input such
    // as "4x". A number too large for long comes back as LONG_MAX and fails the upper bound. The
    // bound is a constant, but "1 to 16" is spelled out in the message, in VALUE_OPTIONS and in
    // the help, so a new limit has to reach them too.
    if (end == value || *end != '\0' || count < 1 || count > long{MAX_DECODE_THREADS}) {
        problem = std::string("bad thread count '") + value + "' (1 to 16)";
        return false;
    }
    options.threads = static_cast<uint8_t>(count);
    return true;
}

// Options that take a value, as --name=VALUE or as --name VALUE.
struct ValueOption {
    const char* name;
    const char* values;  // what the value may be, for the message when it is missing
    // One signature for all parsers lets the argument loop call them without knowing which option
    // it has.
    bool (*parse)(const char* value, ConvertOptions& options, std::string& problem);
};

constexpr ValueOption VALUE_OPTIONS[] = {
    {"--size", "auto, full or half", parse_size},
    {"--threads", "1 to 16", parse_threads},
    {"--format", "bmp or png", parse_format},
};

// The option of VALUE_OPTIONS that `arg` gives, with its value when the
// argument holds it; nullptr for any other argument.
const ValueOption* value_option(const char* arg, const char*& value)
{
    for (const ValueOption& option : VALUE_OPTIONS) {
        size_t length = std::strlen(option.name);
        if (std::strncmp(arg, option.name, length) != 0)
            continue;
        // The character after the name decides. "--size" takes its value from the next argument,
        // "--size=half" holds it from index 7 on, and "--sizes" matches neither case and ends up
        // as an unknown option.
        if (arg[length] == '\0') {
            value = nullptr;
            return &option;
        }
        if (arg[length] == '=') {
            value = arg + length + 1;
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

// Options and operands may come in any order, and a repeated option overrides the earlier one.
// Parsing stops at the first error or at a request for help or the version, so whichever comes
// first wins. `options` may be partly filled in unless the result is REQUEST_CONVERT.
ConvertRequest parse_convert_options(int argc, char** argv, ConvertOptions& options,
                                     std::string& problem)
{
    const char* operands[2] = {};
    int operand_count = 0;
    bool options_ended = false;
    const char* value = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" is an operand, as it names standard input or output. After "--" everything is
        // an operand.
        bool is_option = !options_ended && arg[0] == '-' && arg[1] != '\0';
        if (!is_option) {
            if (operand_count == 2) {
                problem = std::string("unexpected argument '") + arg + "'";
                return REQUEST_USAGE_ERROR;
            }
            operands[operand_count++] = arg;
        } else if (std::strcmp(arg, "--") == 0) {
            options_ended = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return REQUEST_HELP;
        } else if (std::strcmp(arg, "--version") == 0) {
            return REQUEST_VERSION;
        } else if (std::strcmp(arg, "--gray") == 0) {
            options.gray_only = true;
        } else if (std::strcmp(arg, "--sync") == 0) {
            options.sync = true;
        } else if (std::strcmp(arg, "--all-kinds") == 0) {
            // Refused here, before any file is opened, when the build cannot honour it.
            if (!all_kinds_available()) {
                problem = "--all-kinds is not available: this build has no libjpeg";
                return REQUEST_USAGE_ERROR;
            }
            options.all_kinds = true;
        } else if (const ValueOption* option = value_option(arg, value)) {
            // A null value means the option stood alone, so it needs a following argument. This
            // check also keeps the ++i below within argv.
            if (value == nullptr && i + 1 == argc) {
                problem = std::string(option->name) + " needs a value (" + option->values + ")";
                return REQUEST_USAGE_ERROR;
            }
            // The next argument is taken whatever it looks like: "--size --gray" passes "--gray"
            // to parse_size, which rejects it. Advancing i keeps it from being read again as an
            // option.
            if (!option->parse(value != nullptr ? value : argv[++i], options, problem))
                return REQUEST_USAGE_ERROR;
        } else {
            problem = std::string("unknown option '") + arg + "'";
            return REQUEST_USAGE_ERROR;
        }
    }
    if (operand_count < 2) {
        problem = operand_count == 0 ? "no input file" : "no output file";
        return REQUEST_USAGE_ERROR;
    }
    // These point into argv and are not copies, so argv must outlive the options.
    options.input = operands[0];
    options.output = operands[1];
    return REQUEST_CONVERT;
}

PictureFormat output_format(const ConvertOptions& options)
{
    if (options.format_given)
        return options.format;
    // The output name is read here, so it must be set unless a format was given. "-" is too short
    // for the suffix and gives BMP.
    return ends_in_png(options.output) ? PICTURE_PNG : PICTURE_BMP;
}
