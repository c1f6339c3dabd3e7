// orvane [FILE.jpg]: shows a baseline JPEG file in a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window_services.h"
#include "shell/key_help.h"
#include "shell/shell_state.h"
#include "shell/viewer_main.h"

namespace {

constexpr const char* USAGE =
    "Usage: orvane [FILE.jpg]\n"
    "Shows a baseline JPEG file in a window, through 240 dithered colours or\n"
    "128 grays, at full or half size.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Any other first argument is the name of the file to show.\n"
    "\n"
    "Keys:\n";

// The mouse, after the key list.
constexpr const char* USAGE_END =
    "Dragging with the left button moves the picture; a file rewritten on\n"
    "disk is shown again.\n";

}  // namespace

int main(int argc, char** argv)
{
    std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        std::fputs(USAGE, stdout);
        std::fputs(key_help().c_str(), stdout);
        std::fputs(USAGE_END, stdout);
        return 0;
    }
    if (first == "--version") {
        std::puts("orvane " ORVANE_VERSION);
        return 0;
    }
    decode_paths =
        chosen_code_paths(std::getenv("ORVANE_REFERENCE"), std::getenv("ORVANE_THREADS"), 0);
    start_platform(argv[0]);
    int code = viewer_main(first);
    stop_platform();
    return code;
}
