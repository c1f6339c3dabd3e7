// The shell layer, on top, over decoder/ and platform/: the viewer's one
// window and what it shows, file names, display choices, the picture, and the
// display and scroll state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "output/output_state.h"
#include "platform/window_services.h"

// ORVANE_VERSION is the project's version, given by the build.
constexpr const char* APP_TITLE = "Orvane " ORVANE_VERSION;
constexpr const char* CLASS_NAME = "Orvane " ORVANE_VERSION ":MAIN";

// The room left around the window at its largest, across and down.
constexpr int32_t SCREEN_MARGIN = 48;

enum Command : uint16_t {
    CMD_OPEN = 101,
    CMD_REDRAW = 102,
    CMD_EXIT = 103,
    CMD_GRAY_ONLY = 201,
    CMD_ALL_KINDS = 202,
    CMD_HALF_SIZE = 301,
    CMD_FULL_SIZE = 302,
    CMD_AUTO_SIZE = 303,
    CMD_ABOUT = 401,
    CMD_KEYS = 402,
    // Commands of keys alone, outside the menus.
    CMD_NEXT_PICTURE = 501,
    CMD_PREVIOUS_PICTURE = 502,
    CMD_FULL_SCREEN = 503,
    CMD_LEAVE_FULL_SCREEN = 504,
    CMD_COPY = 505,
    CMD_ZOOM_IN = 506,
    CMD_ZOOM_OUT = 507,
    CMD_ZOOM_RESET = 508,
};

// Holds the longest title: "Orvane 1.1 <", a file's name of up to 255 bytes
// (the system's NAME_MAX) with each control character shown as the three
// bytes of U+FFFD, " 65535x65535 444>" and " shrinked 2x".
constexpr size_t TITLE_TEXT_SIZE = 1024;

struct ShellState {
    WindowHandle main_window = nullptr;
    MenuHandle main_menu = nullptr;  // known once creation has finished

    std::string file_name;  // the whole path, as the system gave it
    std::string base_name;  // the name before its last dot
    std::string extension;  // the last dot and what follows, or empty
    // The names of the command line, walked instead of the folder when
    // there were several.
    std::vector<std::string> picture_list;
    char title_text[TITLE_TEXT_SIZE] = {};

    uint8_t gray_choice = 0;
    // Files the decoder refuses for their kind are read through libjpeg;
    // remembered from run to run under ALL_KINDS_SETTING.
    bool all_kinds = false;
    SizeMode size_choice = SIZE_AUTO;  // Display's checked size item

    GlobalHandle image_dib = nullptr;
    // The pictures the clipboard offers, once per copy it has not let go
    // of; each is freed when neither the window nor the clipboard holds it.
    std::vector<GlobalHandle> copied_dibs;

    // Set while load_jpeg runs; a close asked for meanwhile is kept until
    // the decode has ended.
    bool decoding = false;
    bool close_pending = false;
    bool closed = false;  // the window has been destroyed
    // The shown file changed on disk during a decode or while a message box
    // was open: decode it once more.
    bool reload_pending = false;
    // A message box is open; another failure is not told over it.
    bool box_open = false;
    // A reload of the shown file failed, perhaps while its writer was not
    // done: told once the file has stayed unchanged a while, forgotten if it
    // changes first.
    bool failure_deferred = false;
    DecodeResult deferred_failure;

    // Each picture pixel is shown as zoom x zoom client pixels, 1 to 4.
    int32_t zoom = 1;

    // Display and scroll state, in client pixels (the picture's size as
    // zoomed). 32-bit, so that pictures of any size the decoder produces
    // keep exact positions.
    int32_t picture_width = 0;
    int32_t picture_height = 0;
    int32_t scroll_x = 0;
    int32_t scroll_y = 0;
    int32_t scroll_x_max = 0;
    int32_t scroll_y_max = 0;
    int32_t page_x = 0;
    int32_t page_y = 0;
    int32_t max_window_width = 0;
    int32_t max_window_height = 0;
    int32_t wheel_rest_x = 0;  // wheel movement short of a whole notch
    int32_t wheel_rest_y = 0;
    // A fit met a minimised or full-screen window: it is done once the
    // window is back to normal.
    bool fit_pending = false;
    // The scroll position from before full screen, given back in the window
    // until the user scrolls or another picture is fitted.
    bool scroll_kept = false;
    int32_t kept_scroll_x = 0;
    int32_t kept_scroll_y = 0;
    // Dragging with the left button: the picture point held under the pointer.
    bool dragging = false;
    int32_t drag_anchor_x = 0;
    int32_t drag_anchor_y = 0;
};

constexpr const char* ALL_KINDS_SETTING = "display/all_kinds";
constexpr const char* ALL_KINDS_UNAVAILABLE =
    "All kinds is not available: this build of Orvane has no libjpeg.";

extern ShellState shell;
// The code paths of every decode, chosen as the program starts.
extern CodePaths decode_paths;
// The decoder's record for the whole run: its tables and blocks carry over
// from one file to the next.
extern OwnedDecoderState decoder_state;
