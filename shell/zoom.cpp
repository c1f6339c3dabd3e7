#include "shell/zoom.h"

#include <algorithm>
#include <string>

#include "shell/display.h"
#include "shell/shell_state.h"

namespace {

void set_zoom(int32_t zoom)
{
    zoom = std::clamp(zoom, 1, MAX_ZOOM);
    // Nothing to zoom, or a picture about to be replaced by the decode.
    if (shell.image_dib == nullptr || shell.decoding || zoom == shell.zoom)
        return;
    // The picture pixel at the client's centre, found before the change.
    Rect client = get_client_rect(shell.main_window);
    int32_t centre_x = (shell.scroll_x + client.right / 2) / shell.zoom;
    int32_t centre_y = (shell.scroll_y + client.bottom / 2) / shell.zoom;
    shell.zoom = zoom;
    show_picture_title();
    fit_window();
    client = get_client_rect(shell.main_window);
    scroll_picture(SB_HORZ, SB_THUMBPOSITION, centre_x * zoom + zoom / 2 - client.right / 2);
    scroll_picture(SB_VERT, SB_THUMBPOSITION, centre_y * zoom + zoom / 2 - client.bottom / 2);
}

}  // namespace

void zoom_in()
{
    set_zoom(shell.zoom + 1);
}

void zoom_out()
{
    set_zoom(shell.zoom - 1);
}

void zoom_reset()
{
    set_zoom(1);
}

void show_picture_title()
{
    std::string title = shell.title_text;
    if (shell.zoom != 1 && shell.image_dib != nullptr)
        title += " zoomed " + std::to_string(shell.zoom) + "x";
    set_window_text(shell.main_window, title.c_str());
}
