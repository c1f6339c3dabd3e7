/*
 * Stands in for a desktop by keeping its whole state in one global record, `platform`, and calling
 * the program's window procedure directly. Posted messages wait in platform.pending until
 * dispatch_pending_messages runs them one at a time. Changes to the window rectangle, full screen
 * or the scroll bars end in layout(), which works out the client size, clears the pixels and sends
 * WM_SIZE. paint() sets up paint_update and paint_dc around WM_PAINT, and the two DIB calls colour
 * pixels only within that time. A class must be registered before create_window, and a window
 * created before messages are sent.
 */
#include "tests/shell/recording_platform.h"

#include <algorithm>
#include <cstring>

#include "image/dib_header.h"

RecordingPlatform platform;

// `painting` is true only while paint() has WM_PAINT under way; drawing calls made at other times
// are recorded but colour no pixel.
struct DeviceContextData {
    bool painting = false;
};

struct MenuData {};

// Lives on the stack of drop_files, so a DropHandle is valid only until the WM_DROPFILES handler
// returns.
struct DropData {
    std::vector<std::string> paths;
    bool finished = false;
};

namespace {

// Survives reset_platform; class_registered decides whether it counts.
WindowClass registered_class{};
bool class_registered = false;
// Only its address matters: it is the one window handle given out.
int window_token = 0;
MenuData menu_token;
DeviceContextData paint_dc;
// The rectangle of the latest paint(): begin_paint hands it out and stretch_dib_to_device clips to
// it.
Rect paint_update;
bool sizing = false;
bool layout_again = false;

// The client area is the window less its frame, caption, menu bar and the
// bars shown (full screen, only the bars); a change, and every return from
// minimised or full screen (`restored`), is told by WM_SIZE once any WM_SIZE
// being handled has returned.
void layout(bool restored = false)
{
    // A WM_SIZE handler that shows or hides a scroll bar comes back here. The request is only
    // noted, and the outer call works out the size afresh once the handler has returned.
    if (sizing) {
        layout_again = true;
        return;
    }
    int rounds = 0;
    do {
        layout_again = false;
        RecordingPlatform& p = platform;
        // Bars that keep coming and going would never settle.
        if (++rounds > 16) {
            p.layout_runaway = true;
            return;
        }
        // With the default measures and no bars, a 300 x 200 window has a client area of 300 - 8 =
        // 292 by 200 - 40 - 8 = 152; a vertical bar narrows it to 276.
        int32_t frame = p.full_screen ? 0 : p.frame;
        int32_t top = p.full_screen ? 0 : p.caption + p.menu_bar;
        int32_t width = p.window_rect.right - p.window_rect.left - 2 * frame -
                        (p.bars[SB_VERT].shown ? p.scroll_bar : 0);
        int32_t height = p.window_rect.bottom - p.window_rect.top - top - 2 * frame -
                         (p.bars[SB_HORZ].shown ? p.scroll_bar : 0);
        // A window smaller than its frame would give a negative size, which the cast to size_t
        // below would turn into a huge allocation.
        width = std::max(width, 0);
        height = std::max(height, 0);
        // `continue` goes to the loop's condition, and layout_again was cleared above, so an
        // unchanged size ends the loop without a message.
        if (width == p.client_width && height == p.client_height && !restored)
            continue;
        // Only the first message is forced; later rounds must have a changed size to send one.
        restored = false;
        p.client_width = width;
        p.client_height = height;
        // Nothing painted earlier survives a new size, so pixels that the next paint misses stay
        // visible as UNPAINTED.
        p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), UNPAINTED);
        p.sizes_sent.emplace_back(width, height);
        invalidate_rect(p.window, true);
        sizing = true;
        send_message(p.window, WM_SIZE, SIZE_RESTORED, lparam_of(Extent{width, height}));
        sizing = false;
    } while (layout_again);
}

}  // namespace

void reset_platform()
{
    // Drops the clipboard fields without calling the release hook, so call empty_clipboard first
    // if a DIB is still there.
    platform = RecordingPlatform{};
    class_registered = false;
    sizing = false;
    layout_again = false;
    paint_dc = DeviceContextData{};
}

void paint(const Rect& update, bool erase)
{
    if (erase) {
        // The update rectangle may reach beyond the client area; clipping keeps the index within
        // `pixels`.
        for (int32_t y = std::max(update.top, 0);
             y < std::min(update.bottom, platform.client_height); ++y) {
            for (int32_t x = std::max(update.left, 0);
                 x < std::min(update.right, platform.client_width); ++x)
                platform
                    .pixels[static_cast<size_t>(y) * static_cast<size_t>(platform.client_width) +
                            static_cast<size_t>(x)] = BACKGROUND;
        }
    }
    // Must be set before the message is sent, since the handler's begin_paint reads it.
    paint_update = update;
    paint_dc = DeviceContextData{true};
    send_message(platform.window, WM_PAINT, 0, 0);
    paint_dc.painting = false;
}

void paint_whole_client()
{
    paint({0, 0, platform.client_width, platform.client_height});
}

bool drop_files(const std::vector<std::string>& paths)
{
    DropData drop{paths, false};
    // The handler runs before send_message returns, so `finished` already tells whether it called
    // drag_finish.
    send_message(platform.window, WM_DROPFILES, reinterpret_cast<uintptr_t>(&drop), 0);
    return drop.finished;
}

void empty_clipboard()
{
    // The hook is copied and the fields cleared before it runs, so a second call, even from within
    // the hook, finds nothing to release. The copied bytes in platform.clipboard stay for tests to
    // read.
    ClipboardRelease release = platform.clipboard_release;
    platform.clipboard_release = nullptr;
    platform.clipboard_dib = nullptr;
    if (release != nullptr)
        release(platform.clipboard_owner);
}

void minimise_window()
{
    // Set before the message so that a handler asking is_iconic gets true. The recorded client
    // size does not change.
    platform.iconic = true;
    send_message(platform.window, WM_SIZE, SIZE_MINIMIZED,
                 lparam_of(Extent{platform.client_width, platform.client_height}));
}

void restore_window()
{
    platform.iconic = false;
    // The size is usually the same as before minimising, and layout would then send nothing unless
    // told of the restore.
    layout(true);
}

bool resize_client(int32_t width, int32_t height)
{
    // Like a user dragging the frame until the client has the size wanted,
    // whatever bars come and go on the way.
    RecordingPlatform& p = platform;
    // Each attempt allows for the bars shown at that moment. For a client width of 200 with a
    // vertical bar the window is made 224 wide; if the program then hides the bar, the client
    // becomes 216, and the next attempt makes the window 208 wide to reach 200.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0 && p.client_width == width && p.client_height == height)
            return true;
        int32_t outer_width = width + 2 * p.frame + (p.bars[SB_VERT].shown ? p.scroll_bar : 0);
        int32_t outer_height = height + p.caption + p.menu_bar + 2 * p.frame +
                               (p.bars[SB_HORZ].shown ? p.scroll_bar : 0);
        p.window_rect.right = p.window_rect.left + outer_width;
        p.window_rect.bottom = p.window_rect.top + outer_height;
        layout();
    }
    return p.client_width == width && p.client_height == height;
}

void start_platform(const char*) {}

void stop_platform() {}

bool register_class(const WindowClass& window_class)
{
    registered_class = window_class;
    class_registered = true;
    return true;
}

WindowHandle create_window(const char* class_name, const char* title, int32_t x, int32_t y,
                           int32_t width, int32_t height)
{
    // Creation fails with null if no class is registered or the name differs from the registered
    // one.
    if (!class_registered || std::strcmp(class_name, registered_class.class_name) != 0)
        return nullptr;
    platform.procedure = registered_class.procedure;
    // The menu's initial check marks are taken from the class, as no check_menu_item call reports
    // them.
    for (size_t i = 0; i < registered_class.menu_items; ++i) {
        const MenuItem& item = registered_class.menu[i];
        if (item.checkable)
            platform.checked[item.command] = item.checked;
    }
    // The handle and rectangle are in place before WM_CREATE, whose handler may already ask for
    // them or change the scroll bars.
    platform.window = &window_token;
    platform.title = title;
    platform.window_rect = {x, y, x + width, y + height};
    send_message(platform.window, WM_CREATE, 0, 0);
    // The WM_CREATE handler may destroy the window, and the caller then gets null instead of a
    // dead handle.
    if (platform.destroyed)
        return nullptr;
    // The client size starts at 0 x 0, so this normally sends the first WM_SIZE, after WM_CREATE.
    layout();
    return platform.window;
}

void show_window(WindowHandle)
{
    platform.shown = true;
}

void update_window(WindowHandle) {}

void destroy_window(WindowHandle window)
{
    if (platform.destroyed)
        return;
    // The flag is set only after the handler returns, so messages it sends while cleaning up are
    // still delivered.
    send_message(window, WM_DESTROY, 0, 0);
    platform.destroyed = true;
}

intptr_t send_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // Once the window is destroyed other messages are answered with 0, including posted ones that
    // run late.
    if (platform.destroyed && message != WM_DESTROY)
        return 0;
    return platform.procedure(window, message, wparam, lparam);
}

void post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // The arguments are captured by value, but anything that wparam or lparam points to must live
    // until the message is run.
    platform.pending.push_back([=] { send_message(window, message, wparam, lparam); });
}

int run_message_loop()
{
    // Nothing can arrive from outside, so an empty queue ends the loop. The result is then -1,
    // which sets it apart from a posted quit, 0.
    while (!platform.quit_posted && !platform.pending.empty())
        dispatch_pending_messages();
    return platform.quit_posted ? 0 : -1;
}

void post_quit_message(int)
{
    platform.quit_posted = true;
}

void dispatch_pending_messages()
{
    // Counted even when nothing is waiting, so tests can tell how often the program looked for
    // messages.
    ++platform.dispatches;
    if (platform.pending.empty())
        return;
    // Taken off the queue before it runs: the message may itself post or dispatch, and would
    // otherwise be run again.
    std::function<void()> next = std::move(platform.pending.front());
    platform.pending.pop_front();
    next();
}

void set_window_text(WindowHandle, const char* text)
{
    platform.title = text;
    platform.titles.emplace_back(text);
}

Rect get_window_rect(WindowHandle)
{
    return platform.window_rect;
}

void move_window(WindowHandle, int32_t x, int32_t y, int32_t width, int32_t height)
{
    platform.window_rect = {x, y, x + width, y + height};
    layout();
}

bool is_iconic(WindowHandle)
{
    return platform.iconic;
}

// The viewer's tests of a maximised window run on Qt.
bool is_maximized(WindowHandle)
{
    return false;
}

Rect get_client_rect(WindowHandle)
{
    return {0, 0, platform.client_width, platform.client_height};
}

void set_full_screen(WindowHandle, bool full_screen)
{
    // Without this, a repeated request for full screen would overwrite normal_rect with the
    // screen's rectangle and lose the place to return to.
    if (full_screen == platform.full_screen)
        return;
    platform.full_screen = full_screen;
    if (full_screen) {
        platform.normal_rect = platform.window_rect;
        platform.window_rect = {0, 0, platform.screen_width, platform.screen_height};
    } else {
        platform.window_rect = platform.normal_rect;
    }
    // Leaving full screen sends WM_SIZE even if the client size comes out the same.
    layout(!full_screen);
}

bool is_full_screen(WindowHandle)
{
    return platform.full_screen;
}

Extent get_screen_size(WindowHandle)
{
    return {platform.screen_width, platform.screen_height};
}

FrameMargins get_frame_margins(WindowHandle)
{
    // With the default measures the margins are 4, 44, 4, 4; while the frame is still unknown they
    // are 0, 20, 0, 0, as the menu bar is counted in both cases.
    bool frame_unknown = platform.frame_told_on_show && !platform.shown;
    int32_t frame = frame_unknown ? 0 : platform.frame;
    int32_t caption = frame_unknown ? 0 : platform.caption;
    return {frame, caption + platform.menu_bar + frame, frame, frame};
}

int32_t get_scroll_bar_extent()
{
    return platform.scroll_bar;
}

int32_t get_minimum_client_width(WindowHandle)
{
    return platform.minimum_client_width;
}

MenuHandle get_menu(WindowHandle)
{
    return &menu_token;
}

void enable_menu_item(MenuHandle, int position, bool enabled)
{
    // Matches the three entries of menu_enabled; other positions are ignored.
    if (position >= 0 && position < 3)
        platform.menu_enabled[position] = enabled;
}

void check_menu_item(MenuHandle, uint16_t command, bool checked)
{
    platform.checked[command] = checked;
}

bool read_setting(const char* key, bool fallback)
{
    auto found = platform.settings.find(key);
    return found != platform.settings.end() ? found->second : fallback;
}

void write_setting(const char* key, bool value)
{
    platform.settings[key] = value;
}

void message_box(WindowHandle, const char* text, const char* caption)
{
    platform.message_boxes.push_back(std::string(caption) + "|" + text);
    // The queue is emptied before its messages run, so a message box opened by one of them does
    // not run them a second time. The clear() is needed because a moved-from deque has no promised
    // contents.
    std::deque<std::function<void()>> meanwhile = std::move(platform.during_message_box);
    platform.during_message_box.clear();
    for (const std::function<void()>& message : meanwhile)
        message();
}

void text_box(WindowHandle, const char* text, const char* caption)
{
    platform.text_boxes.push_back(std::string(caption) + "|" + text);
}

bool get_open_file_name(WindowHandle, const FileFilter* filters, size_t filter_count,
                        const std::string& folder, std::string& path)
{
    // The filters and folder are recorded even when the dialog is then cancelled, in which case
    // `path` is left untouched.
    platform.open_dialog_filters.clear();
    for (size_t i = 0; i < filter_count; ++i)
        platform.open_dialog_filters.push_back(std::string(filters[i].name) + "|" +
                                               filters[i].patterns);
    platform.open_dialog_folder = folder;
    if (!platform.open_dialog_chooses)
        return false;
    path = platform.open_dialog_path;
    return true;
}

intptr_t dialog_box(WindowHandle, const DialogTemplate&, DialogProc procedure)
{
    ++platform.dialogs_run;
    platform.dialog_ended = false;
    int dialog_token = 0;
    procedure(&dialog_token, WM_INITDIALOG, 0, 0);
    // Commands left over once the procedure has called end_dialog are not sent, as the box would
    // be closed.
    for (uintptr_t command : platform.dialog_commands) {
        procedure(&dialog_token, WM_COMMAND, command, 0);
        if (platform.dialog_ended)
            break;
    }
    return platform.dialog_result;
}

void end_dialog(DialogHandle, intptr_t result)
{
    platform.dialog_ended = true;
    platform.dialog_result = result;
}

void set_scroll_range(WindowHandle, ScrollBar bar, int32_t minimum, int32_t maximum)
{
    ScrollBarState& state = platform.bars[bar];
    state.minimum = minimum;
    state.maximum = maximum;
    // Equal limits hide the bar, so a range of 0 to 0 removes it. Only a change between shown and
    // hidden affects the client area.
    bool shown = minimum != maximum;
    if (shown == state.shown)
        return;
    state.shown = shown;
    // The bar takes its room from the client area.
    layout();
}

bool is_scroll_bar_shown(WindowHandle, ScrollBar bar)
{
    return platform.bars[bar].shown;
}

void set_scroll_pos(WindowHandle, ScrollBar bar, int32_t position)
{
    platform.bars[bar].position = position;
}

void scroll_window(WindowHandle, int32_t dx, int32_t dy)
{
    // Only the request is kept; the recorded pixels do not move.
    platform.scrolls.emplace_back(dx, dy);
}

void invalidate_rect(WindowHandle, bool erase)
{
    // Only counted: no WM_PAINT follows until a test calls paint().
    ++platform.invalidations;
    if (erase)
        ++platform.erasing_invalidations;
}

DeviceContext begin_paint(WindowHandle, Rect& update)
{
    update = paint_update;
    return &paint_dc;
}

void end_paint(WindowHandle, DeviceContext) {}

void forget_drawn_picture()
{
    ++platform.drawn_pictures_forgotten;
}

bool set_dib_bits_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t source_x, int32_t source_y, int32_t first_scan,
                            int32_t scan_count, const uint8_t* bits, const uint8_t* header)
{
    // Recorded before the failure check, so attempts that fail are listed too.
    platform.blits.push_back({x, y, width, height, source_x, source_y, first_scan, scan_count});
    if (platform.drawing_fails)
        return false;
    if (!dc->painting)
        return true;
    int32_t width_of_dib = dib_width(header);
    int32_t height_of_dib = dib_height(header);
    // Rows hold one byte per pixel, padded to a multiple of 4: a width of 17 gives a stride of 20.
    int64_t stride = (int64_t{width_of_dib} + 3) / 4 * 4;
    const uint8_t* table = header + dib_header_size(header);
    // Source pixel (column c, row r from the bottom) lands at destination
    // (x + c - source_x, y + source_y + height - 1 - r); only the DIB's own
    // pixels within the band are read.
    for (int32_t row = std::max({source_y, first_scan, 0});
         row < std::min({source_y + height, first_scan + scan_count, height_of_dib}); ++row) {
        for (int32_t column = std::max(source_x, 0);
             column < std::min(source_x + width, width_of_dib); ++column) {
            int32_t to_x = x + column - source_x;
            // DIB rows count upwards and client rows downwards. With y and source_y 0 and a height
            // of 10, row 0 lands on client row 9 and row 9 on client row 0.
            int32_t to_y = y + source_y + height - 1 - row;
            if (to_x < 0 || to_y < 0 || to_x >= platform.client_width ||
                to_y >= platform.client_height)
                continue;
            // `bits` starts at row first_scan, not at the DIB's first row: with first_scan 16, row
            // 24 is 8 strides in.
            uint8_t index = bits[(row - first_scan) * stride + column];
            // Table entries are stored blue, green, red, and are put together as 0xRRGGBB.
            const uint8_t* quad = table + 4 * index;
            platform.pixels[static_cast<size_t>(to_y) * static_cast<size_t>(platform.client_width) +
                            static_cast<size_t>(to_x)] =
                uint32_t{quad[2]} << 16 | uint32_t{quad[1]} << 8 | quad[0];
        }
    }
    return true;
}

bool stretch_dib_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t zoom, int32_t column,
                           int32_t row, int32_t columns, int32_t rows, const uint8_t* header)
{
    platform.stretches.push_back({x, y, zoom, column, row, columns, rows});
    if (platform.drawing_fails)
        return false;
    if (!dc->painting)
        return true;
    int32_t width_of_dib = dib_width(header);
    int32_t height_of_dib = dib_height(header);
    int64_t stride = (int64_t{width_of_dib} + 3) / 4 * 4;
    const uint8_t* table = header + dib_header_size(header);
    // The pixels are expected straight after a full table of 256 entries of 4 bytes.
    const uint8_t* bits = table + 256 * 4;
    // Each client pixel of the update rectangle within a square takes the
    // square's DIB pixel; only the DIB's own pixels are read.
    for (int32_t to_y = std::max(paint_update.top, 0);
         to_y < std::min(paint_update.bottom, platform.client_height); ++to_y) {
        for (int32_t to_x = std::max(paint_update.left, 0);
             to_x < std::min(paint_update.right, platform.client_width); ++to_x) {
            // Must come before the divisions, which round towards zero and would give pixels just
            // left of or above the square its first column or row.
            if (to_x < x || to_y < y)
                continue;
            // With x 10, zoom 4 and column 3, client columns 10 to 13 show DIB column 3 and column
            // 14 shows column 4.
            int32_t c = column + (to_x - x) / zoom;
            int32_t r = row + (to_y - y) / zoom;
            if (c >= column + columns || r >= row + rows || c >= width_of_dib || r >= height_of_dib)
                continue;
            // `r` counts from the top but rows are stored from the bottom: in a DIB of height 10,
            // r 0 is stored row 9.
            const uint8_t* quad = table + 4 * bits[(height_of_dib - 1 - r) * stride + c];
            platform.pixels[static_cast<size_t>(to_y) * static_cast<size_t>(platform.client_width) +
                            static_cast<size_t>(to_x)] =
                uint32_t{quad[2]} << 16 | uint32_t{quad[1]} << 8 | quad[0];
        }
    }
    return true;
}

void set_clipboard_dib(WindowHandle, const uint8_t* header, ClipboardRelease release, void* owner)
{
    int64_t stride = (int64_t{dib_width(header)} + 3) / 4 * 4;
    size_t size =
        dib_header_size(header) + 256 * 4 + static_cast<size_t>(stride * dib_height(header));
    // Copied before the old DIB is released, so the bytes can still be read if both are the same
    // block.
    platform.clipboard.assign(header, header + size);
    // The DIB there before is let go of first, as the desktop's clipboard does.
    empty_clipboard();
    // Set only after empty_clipboard, which clears these fields.
    platform.clipboard_dib = header;
    platform.clipboard_release = release;
    platform.clipboard_owner = owner;
}

void watch_file(WindowHandle, const std::string& path)
{
    platform.watched_file = path;
}

void start_timer(WindowHandle, uintptr_t id, int32_t milliseconds)
{
    // Starting a timer under an id already running replaces its interval. No timer fires by
    // itself.
    platform.timers[id] = milliseconds;
}

void stop_timer(WindowHandle, uintptr_t id)
{
    platform.timers.erase(id);
}

void drag_accept_files(WindowHandle, bool accept)
{
    platform.accepts_drops = accept;
}

unsigned drag_file_count(DropHandle drop)
{
    return static_cast<unsigned>(drop->paths.size());
}

std::string drag_query_file(DropHandle drop, unsigned index)
{
    // An index past the last path gives an empty string.
    return index < drop->paths.size() ? drop->paths[index] : std::string{};
}

void drag_finish(DropHandle drop)
{
    drop->finished = true;
}
