// orvane [FILE.jpg]: shows a baseline JPEG file in a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window_services.h"
#include "shell/shell_state.h"
#include "shell/win_main.h"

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
    "Keys:\n"
    "  Ctrl+O               open a file\n"
    "  F5, Ctrl+R           decode the file again (Redraw)\n"
    "  N, Space             next picture of the folder\n"
    "  P, BackSpace         previous picture of the folder\n"
    "  F11, F               full screen on or off; Escape leaves it\n"
    "  Ctrl+C               copy the picture as shown\n"
    "  arrows               scroll 8 pixels\n"
    "  Page Up, Page Down   scroll a quarter of the window\n"
    "  Home, End            top or bottom of the picture\n"
    "  F1                   about the program\n"
    "  Ctrl+Q, Ctrl+W       quit\n"
    "Dragging with the left button moves the picture; a file rewritten on\n"
    "disk is shown again.\n";

}  // namespace

int main(int argc, char** argv)
{
    std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (first == "--version") {
        std::puts("orvane " ORVANE_VERSION);
        return 0;
    }
    decode_paths =
        chosen_code_paths(std::getenv("ORVANE_REFERENCE"), std::getenv("ORVANE_THREADS"), 0);
    start_platform(argv[0]);
    int code = WinMain(first);
    stop_platform();
    return code;
}
