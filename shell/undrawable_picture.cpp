#include "shell/undrawable_picture.h"

#include <cstdio>
#include <string>

#include "shell/commands.h"
#include "shell/display.h"
#include "shell/menu.h"
#include "shell/shell_state.h"
#include "text/control_characters.h"

namespace {

// The decoder's words for a picture it has no memory for, and the line
// that names the file.
constexpr const char* OUT_OF_MEMORY = "out of memory...";
constexpr const char* NOT_DRAWN = "not enough memory to draw ";

}  // namespace

void drop_undrawable_picture()
{
    release_picture();
    post_message(shell.main_window, WM_PICTURE_NOT_DRAWN, 0, 0);
}

void report_undrawable_picture()
{
    // A picture decoded since is shown as it is.
    if (shell.image_dib == nullptr)
        show_no_picture();
    std::fprintf(stderr, "orvane: %s\norvane: %s%s\n", OUT_OF_MEMORY, NOT_DRAWN,
                 escape_control_characters(shell.file_name).c_str());
    std::string text = std::string(OUT_OF_MEMORY) + "\n" + NOT_DRAWN +
                       replace_control_characters(shell.file_name) + "\n";
    message_box(shell.main_window, text.c_str(), APP_TITLE);
}
