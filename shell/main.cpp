// orvane [--all-kinds] [FILE.jpg | FOLDER]...: shows JPEG files in a window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kinds/all_kinds.h"
#include "platform/window_services.h"
#include "shell/key_help.h"
#include "shell/picture_list.h"
#include "shell/shell_state.h"
#include "shell/viewer_main.h"

namespace {

// Ends with the heading "Keys:" because main prints key_help() straight after it, and then
// USAGE_END.
constexpr const char* USAGE =
    "Usage: orvane [--all-kinds] [FILE.jpg | FOLDER]...\n"
    "Shows baseline JPEG files in a window, through 240 dithered colours or\n"
    "128 grays, at full or half size.\n"
    "\n"
    "  --all-kinds  show also what is not baseline (progressive, extended,\n"
    "               arithmetic-coded) or not sampled as the viewer's layouts,\n"
    "               read by libjpeg and drawn in the same look; as the Display\n"
    "               menu's All kinds, which is remembered from run to run\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "  --           end of the options: names that follow may start with -\n"
    "\n"
    "A file is shown and N and P walk its folder; a folder opens at its first\n"
    "JPEG file. Several names are walked in their order instead, a folder among\n"
    "them standing for its JPEG files.\n"
    "\n"
    "Keys:\n";

// The mouse, after the key list.
constexpr const char* USAGE_END =
    "Dragging with the left button moves the picture; a file rewritten on\n"
    "disk is shown again.\n";

}  // namespace

// The options are read by place, not searched for: --all-kinds counts only as the first argument,
// and --help, --version and -- only right after it or in its stead. A later word is taken as a
// name, even one that starts with a dash.
int main(int argc, char** argv)
{
    int next = 1;
    bool all_kinds = argc > next && std::strcmp(argv[next], "--all-kinds") == 0;
    if (all_kinds) {
        if (!all_kinds_available()) {
            std::fputs("orvane: --all-kinds is not available: this build has no libjpeg\n", stderr);
            return 2;
        }
        ++next;
    }
    // Empty when no argument is left, which matches none of the options below.
    std::string first = argc > next ? argv[next] : "";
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
    // "orvane -- --help" thus opens a file called --help.
    int names_start = first == "--" ? next + 1 : next;
    // argc may be 0 while names_start is 1; the min then keeps the range empty instead of starting
    // it past its end.
    std::vector<std::string> names(argv + std::min(names_start, argc), argv + argc);
    // Done before start_platform, so complaints about folders come first on standard error, and
    // shell.picture_list is set before the viewer runs.
    std::string start_file = start_pictures(names);
    start_platform(argv[0]);
    int code = viewer_main(start_file, all_kinds);
    stop_platform();
    return code;
}
