#include "shell/display.h"

#include <algorithm>

#include "image/dib_header.h"
#include "image/image_buffer.h"
#include "memory/memory.h"
#include "shell/shell_state.h"
#include "shell/undrawable_picture.h"

namespace {

constexpr int32_t LINE_STEP = 8;

// The client point where the picture's top-left corner lies unscrolled: the
// top left, but full screen centres a picture smaller than the screen, on
// each axis where it is.
Point picture_origin()
{
    if (!is_full_screen(shell.main_window))
        return {};
    Rect client = get_client_rect(shell.main_window);
    return {std::max((client.right - shell.picture_width) / 2, 0),
            std::max((client.bottom - shell.picture_height) / 2, 0)};
}

// The first picture pixel of a band and how many there are, along one axis:
// the client span [low, high) over the picture's span [-scroll, size * zoom
// - scroll).
void zoomed_span(int32_t low, int32_t high, int32_t size, int32_t zoom, int32_t scroll,
                 int32_t& first, int32_t& count)
{
    low = std::max(low, -scroll);
    high = std::min(high, size * zoom - scroll);
    first = low < high ? (low + scroll) / zoom : 0;
    count = low < high ? (high + scroll + zoom - 1) / zoom - first : 0;
}

}  // namespace

PaintBand picture_band(const Rect& update, int32_t picture_width, int32_t picture_height,
                       int32_t scroll_x, int32_t scroll_y)
{
    // The picture occupies client columns -scroll_x up to picture_width -
    // scroll_x, and the rows likewise; only that part of the rectangle is drawn.
    int32_t left = std::max(update.left, -scroll_x);
    int32_t right = std::min(update.right, picture_width - scroll_x);
    int32_t top = std::max(update.top, -scroll_y);
    int32_t bottom = std::min(update.bottom, picture_height - scroll_y);
    PaintBand band;
    if (left >= right || top >= bottom)
        return band;
    band.empty = false;
    band.x = left;
    band.y = top;
    band.width = right - left;
    band.height = bottom - top;
    band.source_x = left + scroll_x;
    band.first_row = picture_height - bottom - scroll_y;
    return band;
}

ZoomedBand zoomed_band(const Rect& update, int32_t picture_width, int32_t picture_height,
                       int32_t zoom, int32_t scroll_x, int32_t scroll_y)
{
    ZoomedBand band;
    zoomed_span(update.left, update.right, picture_width, zoom, scroll_x, band.column,
                band.columns);
    zoomed_span(update.top, update.bottom, picture_height, zoom, scroll_y, band.row, band.rows);
    if (band.columns == 0 || band.rows == 0)
        return {};
    band.empty = false;
    band.x = band.column * zoom - scroll_x;
    band.y = band.row * zoom - scroll_y;
    return band;
}

void paint_picture()
{
    Rect update;
    DeviceContext dc = begin_paint(shell.main_window, update);
    bool drawn = true;
    if (shell.image_dib != nullptr) {
        uint8_t* header = global_lock(shell.image_dib);
        // A scroll position less the origin places the picture from it.
        Point origin = picture_origin();
        int32_t scroll_x = shell.scroll_x - origin.x;
        int32_t scroll_y = shell.scroll_y - origin.y;
        if (shell.zoom == 1) {
            PaintBand band =
                picture_band(update, dib_width(header), dib_height(header), scroll_x, scroll_y);
            if (!band.empty) {
                drawn = set_dib_bits_to_device(
                    dc, band.x, band.y, band.width, band.height, band.source_x, band.first_row,
                    band.first_row, band.height, dib_pixel_pointer(header, 0, band.first_row),
                    header);
            }
        } else {
            ZoomedBand band = zoomed_band(update, dib_width(header), dib_height(header), shell.zoom,
                                          scroll_x, scroll_y);
            if (!band.empty) {
                drawn = stretch_dib_to_device(dc, band.x, band.y, shell.zoom, band.column, band.row,
                                              band.columns, band.rows, header);
            }
        }
        global_unlock(shell.image_dib);
    }
    end_paint(shell.main_window, dc);
    if (!drawn)
        drop_undrawable_picture();
}

void fit_window()
{
    const uint8_t* header = global_lock(shell.image_dib);
    int32_t width = dib_width(header) * shell.zoom;
    int32_t height = dib_height(header) * shell.zoom;
    global_unlock(shell.image_dib);

    WindowHandle window = shell.main_window;
    shell.scroll_kept = false;
    FrameMargins frame = get_frame_margins(window);
    int32_t window_width = width + frame.left + frame.right;
    int32_t window_height = height + frame.top + frame.bottom;
    bool needs_horizontal = window_width > shell.max_window_width;
    bool needs_vertical = window_height > shell.max_window_height;
    if (needs_horizontal)
        window_width = shell.max_window_width;
    if (needs_vertical)
        window_height = shell.max_window_height;
    if (needs_vertical)
        window_width += get_scroll_bar_extent();
    if (needs_horizontal)
        window_height += get_scroll_bar_extent();
    // A picture narrower than the menu bar and the caption's buttons gets a
    // client that holds them, the picture at its top left.
    int32_t narrowest = get_minimum_client_width(window) + frame.left + frame.right;
    window_width = std::max(window_width, std::min(narrowest, shell.max_window_width));
    shell.picture_width = width;
    shell.picture_height = height;

    // The window keeps its size while it is minimised, maximised or fills
    // the screen; it is fitted when it comes back.
    shell.fit_pending = is_iconic(window) || is_full_screen(window) || is_maximized(window);
    if (is_iconic(window))
        return;
    shell.scroll_y = 0;
    shell.scroll_x = 0;
    set_scroll_pos(window, SB_VERT, 0);
    set_scroll_pos(window, SB_HORZ, 0);
    if (!shell.fit_pending) {
        Rect place = get_window_rect(window);
        move_window(window, place.left, place.top, window_width, window_height);
        if (!needs_horizontal)
            set_scroll_range(window, SB_HORZ, 0, 0);
        if (!needs_vertical)
            set_scroll_range(window, SB_VERT, 0, 0);
    }
    // A move to the size the window has already sends no WM_SIZE: the
    // ranges must follow the new picture all the same.
    Rect client = get_client_rect(window);
    size_client(SIZE_RESTORED, client.right, client.bottom);
    invalidate_rect(window, true);
    update_window(window);
}

void size_client(uintptr_t size_code, int32_t client_width, int32_t client_height)
{
    if (size_code == SIZE_MINIMIZED)
        return;
    WindowHandle window = shell.main_window;
    if (shell.fit_pending && shell.image_dib != nullptr && !is_full_screen(window) &&
        !is_maximized(window)) {
        fit_window();
        return;
    }
    // The client as it will be once the bars needed have come and the others
    // gone. Taken as it is, a picture that fits exactly but for one bar
    // would have the two bars take turns for ever: each, shown, makes the
    // other needed and itself not.
    int32_t bar = get_scroll_bar_extent();
    int32_t room_width = client_width + (is_scroll_bar_shown(window, SB_VERT) ? bar : 0);
    int32_t room_height = client_height + (is_scroll_bar_shown(window, SB_HORZ) ? bar : 0);
    bool vertical = shell.picture_height > room_height;
    bool horizontal = shell.picture_width > room_width - (vertical ? bar : 0);
    vertical = vertical || shell.picture_height > room_height - (horizontal ? bar : 0);
    client_width = room_width - (vertical ? bar : 0);
    client_height = room_height - (horizontal ? bar : 0);

    shell.scroll_y_max = std::max(shell.picture_height - client_height, 0);
    shell.scroll_x_max = std::max(shell.picture_width - client_width, 0);
    set_scroll_range(window, SB_VERT, 0, shell.scroll_y_max);
    set_scroll_range(window, SB_HORZ, 0, shell.scroll_x_max);
    if (shell.scroll_kept && !is_full_screen(window)) {
        shell.scroll_x = shell.kept_scroll_x;
        shell.scroll_y = shell.kept_scroll_y;
    }
    shell.scroll_y = std::min(shell.scroll_y, shell.scroll_y_max);
    shell.scroll_x = std::min(shell.scroll_x, shell.scroll_x_max);
    set_scroll_pos(window, SB_VERT, shell.scroll_y);
    set_scroll_pos(window, SB_HORZ, shell.scroll_x);
    shell.page_y = client_height >> 2;
    shell.page_x = client_width >> 2;
}

void scroll_picture(ScrollBar bar, uintptr_t code, int32_t thumb_position)
{
    bool vertical = bar == SB_VERT;
    int32_t& position = vertical ? shell.scroll_y : shell.scroll_x;
    int32_t page = vertical ? shell.page_y : shell.page_x;
    int32_t maximum = vertical ? shell.scroll_y_max : shell.scroll_x_max;

    int32_t wanted = position;
    switch (code) {
    // A line is 8 picture pixels, as zoomed.
    case SB_LINEUP:
        wanted = position - LINE_STEP * shell.zoom;
        break;
    case SB_LINEDOWN:
        wanted = position + LINE_STEP * shell.zoom;
        break;
    case SB_PAGEUP:
        wanted = position - page;
        break;
    case SB_PAGEDOWN:
        wanted = position + page;
        break;
    case SB_THUMBPOSITION:
        wanted = thumb_position;
        break;
    default:
        break;
    }
    wanted = std::clamp(wanted, 0, maximum);
    if (wanted == position)
        return;
    int32_t shift = position - wanted;
    shell.scroll_kept = false;
    scroll_window(shell.main_window, vertical ? 0 : shift, vertical ? shift : 0);
    position = wanted;
    set_scroll_pos(shell.main_window, bar, position);
}

void start_drag(int32_t x, int32_t y)
{
    shell.dragging = true;
    shell.drag_anchor_x = x + shell.scroll_x;
    shell.drag_anchor_y = y + shell.scroll_y;
}

void drag_picture(int32_t x, int32_t y)
{
    if (!shell.dragging)
        return;
    // The picture point taken follows the pointer as far as the scroll
    // ranges let it.
    scroll_picture(SB_HORZ, SB_THUMBPOSITION, shell.drag_anchor_x - x);
    scroll_picture(SB_VERT, SB_THUMBPOSITION, shell.drag_anchor_y - y);
}

void end_drag()
{
    shell.dragging = false;
}
