// A window system for tests: it keeps what the program asked of it (title,
// window rectangle, scroll bars, menu marks, message boxes, the pixels
// painted into the client area) and delivers messages as a desktop would,
// so that the shell's rules can be checked without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/window_services.h"

// The class background, as painted by begin_paint where it erases.
constexpr uint32_t BACKGROUND = 0xFFFFFFFFu;
// Pixels no paint has touched yet.
constexpr uint32_t UNPAINTED = 0xEEEEEEEEu;

struct BlitCall {
    int32_t x, y, width, height, source_x, source_y, first_scan, scan_count;
};

struct StretchCall {
    int32_t x, y, zoom, column, row, columns, rows;
};

struct ScrollBarState {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
    bool shown = false;
};

struct RecordingPlatform {
    // The desktop.
    int32_t screen_width = 1024;
    int32_t screen_height = 768;
    int32_t frame = 4;
    int32_t caption = 20;
    int32_t menu_bar = 20;
    int32_t scroll_bar = 16;
    int32_t minimum_client_width = 0;  // what the menu bar and caption need
    bool iconic = false;
    // The frame and caption are told as 0 until the window is shown, as a
    // window system with client-side decorations does.
    bool frame_told_on_show = false;
    bool shown = false;
    bool full_screen = false;
    Rect normal_rect;  // the window's place before full screen

    // set_dib_bits_to_device finds no memory to draw with.
    bool drawing_fails = false;

    // What the dialogs answer.
    bool open_dialog_chooses = false;
    std::string open_dialog_path;
    // Commands that the About box's controls send, in turn, while it is open.
    std::vector<uintptr_t> dialog_commands;
    // Run, in turn, while the next message box is open, as its own message
    // loop would.
    std::deque<std::function<void()>> during_message_box;

    // Run, one each, by the next calls of dispatch_pending_messages: the
    // messages that arrive while a decode runs.
    std::deque<std::function<void()>> pending;
    int dispatches = 0;

    // What the program did.
    WindowProc procedure = nullptr;
    WindowHandle window = nullptr;
    bool destroyed = false;
    bool accepts_drops = false;
    bool quit_posted = false;
    std::string title;
    std::vector<std::string> titles;  // every title set, in order
    Rect window_rect;
    int32_t client_width = 0;
    int32_t client_height = 0;
    std::vector<std::pair<int32_t, int32_t>> sizes_sent;  // WM_SIZE client sizes
    bool layout_runaway = false;                          // the client size never settled
    ScrollBarState bars[2];
    std::vector<std::pair<int32_t, int32_t>> scrolls;  // (dx, dy) of scroll_window
    int invalidations = 0;
    int erasing_invalidations = 0;
    bool menu_enabled[3] = {true, true, true};
    std::map<uint16_t, bool> checked;
    std::vector<std::string> message_boxes;        // "caption|text"
    std::vector<std::string> text_boxes;           // "caption|text"
    std::map<std::string, bool> settings;          // by key, as written
    std::vector<std::string> open_dialog_filters;  // "name|patterns", each choice
    std::string open_dialog_folder;
    int dialogs_run = 0;
    bool dialog_ended = false;
    intptr_t dialog_result = -1;
    std::vector<BlitCall> blits;
    std::vector<StretchCall> stretches;
    int drawn_pictures_forgotten = 0;
    std::vector<uint8_t> clipboard;          // the DIB put there last, header to last row
    const uint8_t* clipboard_dib = nullptr;  // the DIB itself, until let go of
    ClipboardRelease clipboard_release = nullptr;
    void* clipboard_owner = nullptr;
    std::string watched_file;
    std::map<uintptr_t, int32_t> timers;  // running timers: id, milliseconds

    // The client area, row by row, 0xRRGGBB per pixel.
    std::vector<uint32_t> pixels;
    uint32_t pixel(int32_t x, int32_t y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(client_width) +
                      static_cast<size_t>(x)];
    }
};

extern RecordingPlatform platform;

// Forgets every window and call: a fresh desktop for the next test.
void reset_platform();

// Delivers WM_PAINT for `update`, erased first when `erase` is set.
void paint(const Rect& update, bool erase = true);
void paint_whole_client();

// Drops `paths` on the window; true if the program released the drop.
bool drop_files(const std::vector<std::string>& paths);

// Another program takes the clipboard: the DIB there is let go of.
void empty_clipboard();

// The user minimises the window, or restores it to its former size.
void minimise_window();
void restore_window();

// The user resizes the window until its client area is width x height;
// false if it never gets there.
[[nodiscard]] bool resize_client(int32_t width, int32_t height);
