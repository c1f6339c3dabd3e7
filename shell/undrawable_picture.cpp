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

// As after a failed decode: no picture, no scroll bars, the window's own
// title, the window keeping its size.
void show_no_picture()
{
    WindowHandle window = shell.main_window;
    shell.picture_width = 0;
    shell.picture_height = 0;
    shell.scroll_x = 0;
    shell.scroll_y = 0;
    Rect client = get_client_rect(window);
    size_client(SIZE_RESTORED, client.right, client.bottom);
    set_window_text(window, APP_TITLE);
    update_menu();
    invalidate_rect(window, true);
}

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
