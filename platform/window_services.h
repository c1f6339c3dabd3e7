// The platform layer, needing nothing below it: the window-system services
// of the viewer, windows and their messages, menus, dialogs, scroll bars,
// painting of 8-bit DIB bands and dropped files. The shell calls only these;
// one implementation drives Qt (platform/qt/), another records the calls for
// tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Messages delivered to a window procedure. A point or a size travels in
// lparam as the address of a Point or Extent, valid while the message is
// handled (lparam_of, point_of, extent_of).
enum Message : uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,  // wparam: SIZE_ code; lparam: the client's Extent
    WM_SETFOCUS = 0x0007,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_KEYDOWN = 0x0100,  // wparam: VK_ code; lparam: MK_CONTROL, MK_SHIFT held
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,     // wparam: command or control id
    WM_SYSCOMMAND = 0x0112,  // wparam: SC_ code
    WM_TIMER = 0x0113,       // wparam: the id given to start_timer
    WM_HSCROLL = 0x0114,     // wparam: SB_ code; lparam: thumb position
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,    // wparam: MK_LBUTTON held; lparam: the client Point
    WM_LBUTTONDOWN = 0x0201,  // lparam as WM_MOUSEMOVE
    WM_LBUTTONUP = 0x0202,
    WM_MOUSEWHEEL = 0x020A,   // wparam: delta, 120 per notch, up positive; lparam: MK_ keys
    WM_MOUSEHWHEEL = 0x020E,  // wparam: delta, right positive
    WM_DROPFILES = 0x0233,    // wparam: DropHandle
    // The file given to watch_file has been written, once per change.
    WM_WATCHED_FILE_CHANGED = 0x0401,
    // The first of the messages a program defines for its own windows.
    WM_APP = 0x8000,
};

enum SizeCode : uintptr_t {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
};

enum SysCommand : uintptr_t {
    SC_CLOSE = 0xF060,
};

enum ScrollCode : uintptr_t {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
constexpr uintptr_t SB_LINELEFT = SB_LINEUP;
constexpr uintptr_t SB_LINERIGHT = SB_LINEDOWN;
constexpr uintptr_t SB_PAGELEFT = SB_PAGEUP;
constexpr uintptr_t SB_PAGERIGHT = SB_PAGEDOWN;

// Letter and digit keys are their ASCII code (capitals for letters).
enum VirtualKey : uintptr_t {
    VK_BACK = 0x08,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F1 = 0x70,
    VK_F5 = 0x74,
    VK_F11 = 0x7A,
    VK_OEM_PLUS = 0xBB,  // the key of '+' and '=', and the keypad's '+'
    VK_OEM_MINUS = 0xBD,
};

constexpr intptr_t MK_LBUTTON = 0x0001;
constexpr intptr_t MK_SHIFT = 0x0004;
constexpr intptr_t MK_CONTROL = 0x0008;
constexpr int WHEEL_DELTA = 120;

constexpr uintptr_t IDOK = 1;
constexpr uintptr_t IDCANCEL = 2;

enum ScrollBar : uint8_t {
    SB_HORZ = 0,
    SB_VERT = 1,
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Extent {
    int32_t width = 0;
    int32_t height = 0;
};

// The room taken on each side of a window's client area.
struct FrameMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};

inline intptr_t lparam_of(const Point& point)
{
    return reinterpret_cast<intptr_t>(&point);
}

inline intptr_t lparam_of(const Extent& extent)
{
    return reinterpret_cast<intptr_t>(&extent);
}

inline const Point& point_of(intptr_t lparam)
{
    return *reinterpret_cast<const Point*>(lparam);
}

inline const Extent& extent_of(intptr_t lparam)
{
    return *reinterpret_cast<const Extent*>(lparam);
}

struct DeviceContextData;
using DeviceContext = DeviceContextData*;
struct MenuData;
using MenuHandle = MenuData*;
struct DropData;
using DropHandle = DropData*;
using DialogHandle = void*;
// A window of the window system; the shell also hands it to the decoder,
// which passes it back to the progress display untouched.
using WindowHandle = void*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam,
                                intptr_t lparam);
using DialogProc = intptr_t (*)(DialogHandle dialog, uint32_t message, uintptr_t wparam,
                                intptr_t lparam);

// A menu bar as a flat table: each top-level menu (command 0, `popup` set)
// is followed by its items; a separator has no text.
struct MenuItem {
    const char* text = nullptr;
    uint16_t command = 0;
    bool popup = false;
    bool checkable = false;
    bool checked = false;
    const char* shortcut = nullptr;  // the key's name, shown at the item's right
};

// A picture drawn as text: each row a string of `width` characters, each
// character the index of its colour in `colours` ('0'-'9', 'A'-'F'), or ' '
// for a transparent pixel.
struct PixelPicture {
    int width;
    int height;
    const uint32_t* colours;  // 0xRRGGBB
    const char* const* rows;
    int hot_x;  // the pointer's hot spot, for cursors
    int hot_y;
};

struct WindowClass {
    const char* class_name;
    WindowProc procedure;
    bool redraw_on_resize;  // the whole client is repainted when its size changes
    const PixelPicture* icon;
    const PixelPicture* cursor;
    const MenuItem* menu;
    size_t menu_items;
};

enum class ControlKind : uint8_t {
    ICON,
    CENTRED_TEXT,
    PUSH_BUTTON,
};

// Positions and sizes in dialog units: a quarter of the font's average
// character width across, an eighth of its height down.
struct DialogControl {
    ControlKind kind;
    int id;
    const char* text;
    int x, y, width, height;
};

struct DialogTemplate {
    int x, y, width, height;  // from the owner's client area
    const DialogControl* controls;
    size_t control_count;
    const PixelPicture* icon;  // shown by ICON controls
};

// A choice of the Open dialog: its name and its patterns, blank-separated,
// which match names in any case.
struct FileFilter {
    const char* name;
    const char* patterns;
};

// Sets the window system up for the program, and takes it down after the
// message loop has ended.
void start_platform(const char* program_name);
void stop_platform();

// Windows and messages.
bool register_class(const WindowClass& window_class);
// Creates a top-level window of the given outer size, sending WM_CREATE
// before it returns. Null if the class is unknown or the window was closed
// during its creation.
WindowHandle create_window(const char* class_name, const char* title, int32_t x, int32_t y,
                           int32_t width, int32_t height);
void show_window(WindowHandle window);
// Paints whatever is invalid at once.
void update_window(WindowHandle window);
// Sends WM_DESTROY, then takes the window off the screen.
void destroy_window(WindowHandle window);
intptr_t send_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Delivers the message once the handling of the current one has ended, at
// the next turn of the message loop or of dispatch_pending_messages.
void post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// What a window does with a message its procedure leaves alone: WM_SYSCOMMAND
// SC_CLOSE sends WM_CLOSE, WM_CLOSE destroys the window.
intptr_t default_window_proc(WindowHandle window, uint32_t message, uintptr_t wparam,
                             intptr_t lparam);
// Runs until post_quit_message, even one posted before the loop started;
// returns its code.
int run_message_loop();
void post_quit_message(int code);
// Handles every message waiting for the application's windows, then returns.
void dispatch_pending_messages();
void set_window_text(WindowHandle window, const char* text);
Rect get_window_rect(WindowHandle window);
// The client area, from (0, 0).
Rect get_client_rect(WindowHandle window);
void move_window(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
bool is_iconic(WindowHandle window);
// Maximised by the user or the desktop (full screen is not).
bool is_maximized(WindowHandle window);
// Full screen: the window alone on its screen, without frame or menu bar,
// its background black; leaving it gives back the window's former place.
void set_full_screen(WindowHandle window, bool full_screen);
bool is_full_screen(WindowHandle window);
// The free area of the window's screen.
Extent get_screen_size(WindowHandle window);
// What the frame, caption and menu bar add around the client area of the
// window when it is not full screen; the scroll bars are not counted. A
// window system may tell the frame only once the window is shown.
FrameMargins get_frame_margins(WindowHandle window);
// The width of a vertical scroll bar, and the height of a horizontal one.
int32_t get_scroll_bar_extent();
// The narrowest client area at which the menu bar shows all its menus and
// the caption keeps room for its buttons.
int32_t get_minimum_client_width(WindowHandle window);

// Menus: top-level entries by position, items by command.
MenuHandle get_menu(WindowHandle window);
void enable_menu_item(MenuHandle menu, int position, bool enabled);
void check_menu_item(MenuHandle menu, uint16_t command, bool checked);

// Settings kept from run to run in the user's configuration, yes-or-no values
// by key; `fallback` when the key was never written.
bool read_setting(const char* key, bool fallback);
void write_setting(const char* key, bool value);

// Dialogs.
void message_box(WindowHandle owner, const char* text, const char* caption);
// Lets the user choose an existing file, starting in `folder` (the working
// folder when empty), the first filter chosen; false if cancelled.
bool get_open_file_name(WindowHandle owner, const FileFilter* filters, size_t filter_count,
                        const std::string& folder, std::string& path);
// Shows `text` in a modal box with an OK button, in a fixed-width font so
// that its columns line up.
void text_box(WindowHandle owner, const char* text, const char* caption);
// Runs a modal dialog until its procedure calls end_dialog; returns that result.
intptr_t dialog_box(WindowHandle owner, const DialogTemplate& dialog, DialogProc procedure);
void end_dialog(DialogHandle dialog, intptr_t result);

// Scroll bars. A range of 0 to 0 hides the bar.
void set_scroll_range(WindowHandle window, ScrollBar bar, int32_t minimum, int32_t maximum);
bool is_scroll_bar_shown(WindowHandle window, ScrollBar bar);
void set_scroll_pos(WindowHandle window, ScrollBar bar, int32_t position);
// Moves the client area's contents by (dx, dy) and invalidates the strip
// that this uncovers.
void scroll_window(WindowHandle window, int32_t dx, int32_t dy);
void invalidate_rect(WindowHandle window, bool erase);
// The platform may keep the picture last drawn in the screen's form, so that
// later paints need not convert it again; this lets that copy go, as once
// the picture itself is freed.
void forget_drawn_picture();

// Painting. begin_paint gives the context and the update rectangle, erased
// to the window background where an invalidation asked for it.
DeviceContext begin_paint(WindowHandle window, Rect& update);
void end_paint(WindowHandle window, DeviceContext dc);
// Draws `height` rows of an 8-bit packed DIB at (x, y): `bits` points at DIB
// row `first_scan`, the band's lowest; the band holds `scan_count` rows, and
// the part drawn starts at column source_x, row source_y counted from the
// DIB's bottom. Colours come from the DIB's colour table. False when memory
// for drawing ran out, and nothing was drawn.
bool set_dib_bits_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t source_x, int32_t source_y, int32_t first_scan,
                            int32_t scan_count, const uint8_t* bits, const uint8_t* header);
// Draws `columns` x `rows` pixels of an 8-bit packed DIB, from column
// `column` and row `row` counted from the picture's top, each as a square of
// `zoom` x `zoom` client pixels (each pixel repeated, never smoothed), the
// first square's top-left corner at (x, y). Colours come from the DIB's
// colour table; `header` is the DIB's start, its bits behind the table.
// False when memory for drawing ran out, and nothing was drawn.
bool stretch_dib_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t zoom, int32_t column,
                           int32_t row, int32_t columns, int32_t rows, const uint8_t* header);
// Called with its `owner` once the clipboard has let go of a DIB: another
// program took the clipboard, another DIB was put there, or the platform
// stopped.
using ClipboardRelease = void (*)(void* owner);
// Offers an 8-bit packed DIB on the clipboard as PNG and BMP, each made only
// when a program asks for it, so that copying takes no time at any size. A
// form that cannot be made is not given, and standard error says why. The
// DIB must stay as it is until `release` is called with `owner`.
void set_clipboard_dib(WindowHandle window, const uint8_t* header, ClipboardRelease release,
                       void* owner);

// Sends the window WM_WATCHED_FILE_CHANGED when the file at `path` has been
// written and then kept its size and time over a settling time; one file at
// a time, none for an empty path. Watching the file watched already goes on
// as before.
void watch_file(WindowHandle window, const std::string& path);

// Sends the window WM_TIMER with `id`, once, after `milliseconds`; starting
// a timer that runs already starts it over.
void start_timer(WindowHandle window, uintptr_t id, int32_t milliseconds);
void stop_timer(WindowHandle window, uintptr_t id);

// Dropped files.
void drag_accept_files(WindowHandle window, bool accept);
unsigned drag_file_count(DropHandle drop);
// The path of dropped file `index`. An item that is not a local file gives
// its URL as it came, so that opening it fails like opening a missing file.
std::string drag_query_file(DropHandle drop, unsigned index);
void drag_finish(DropHandle drop);
