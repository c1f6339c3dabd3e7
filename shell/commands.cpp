#include "shell/commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "decoder/decoder.h"
#include "kinds/all_kinds.h"
#include "memory/memory.h"
#include "shell/about_box.h"
#include "shell/clipboard.h"
#include "shell/display.h"
#include "shell/file_name.h"
#include "shell/folder_walk.h"
#include "shell/menu.h"
#include "shell/open_failure.h"
#include "shell/picture_list.h"
#include "shell/progress.h"
#include "shell/shell_state.h"
#include "shell/startup_decode.h"
#include "shell/titles.h"
#include "shell/zoom.h"
#include "text/control_characters.h"

namespace {

// The names of JPEG files as Linux users have them, and everything else.
constexpr FileFilter OPEN_FILTERS[] = {
    {"JPEG (*.jpg *.jpeg *.jpe *.jfif)", "*.jpg *.jpeg *.jpe *.jfif"},
    {"All files (*)", "*"},
};

// How long a reload's failure waits for a further change of the file, from
// a writer not done yet, before it is told. Longer than the pauses of a
// writer that saves in pieces.
constexpr int32_t FAILURE_QUIET_MS = 1000;
constexpr uintptr_t FAILURE_QUIET_TIMER = 1;

// The line under a failure's message: the plain words on a refused kind of
// file, or why the system could not open it.
std::string failure_reason(const DecodeResult& result, const std::string& path)
{
    if (result.error == DecodeError::CANNOT_OPEN)
        return open_failure_reason(path);
    return result.hint;
}

// Standard error gets the message with the name's control characters
// escaped, and under it the hint or the system's reason.
void print_failure(const DecodeResult& result, const std::string& reason)
{
    print_decode_failure(stderr, "orvane", result);
    if (result.error == DecodeError::CANNOT_OPEN && !reason.empty())
        std::fprintf(stderr, "orvane: %s\n", reason.c_str());
}

// The message box shows the name's control characters as U+FFFD, keeps the
// message's own closing newline and puts the reason under it. One box at a
// time: a file's change met while it is open is read once it is closed.
void show_failure_box(const DecodeResult& result, const std::string& reason)
{
    if (shell.box_open)
        return;
    std::string_view text = result.message;
    bool closed = !text.empty() && text.back() == '\n';
    if (closed)
        text.remove_suffix(1);
    std::string shown = replace_control_characters(text) + (closed ? "\n" : "");
    if (!reason.empty())
        shown += (closed ? "" : "\n") + replace_control_characters(reason);
    shell.box_open = true;
    message_box(shell.main_window, shown.c_str(), APP_TITLE);
    shell.box_open = false;
}

void report_failure(const DecodeResult& result, const std::string& path)
{
    std::string reason = failure_reason(result, path);
    print_failure(result, reason);
    show_failure_box(result, reason);
}

// A close asked for during a decode ends it at its next progress or idle
// call.
bool close_asked(WindowHandle)
{
    return shell.close_pending;
}

void forget_deferred_failure()
{
    if (!shell.failure_deferred)
        return;
    shell.failure_deferred = false;
    shell.deferred_failure = DecodeResult{};
    stop_timer(shell.main_window, FAILURE_QUIET_TIMER);
}

void set_current_file(std::string path)
{
    shell.file_name = std::move(path);
    split_file_name(shell.file_name, shell.base_name, shell.extension);
}

// Shows `title`, with the zoom when a picture is shown.
void set_title(const char* title)
{
    std::snprintf(shell.title_text, sizeof shell.title_text, "%s", title);
    show_picture_title();
}

// The decode of file_name with the Display choices, `name` naming it.
DecodeRequest current_request(const std::string& name)
{
    DecodeRequest request;
    request.path = shell.file_name.c_str();
    request.name = name.c_str();
    request.gray_only = shell.gray_choice != 0;
    request.size_mode = shell.size_choice;
    request.paths = decode_paths;
    request.window = shell.main_window;
    request.show_progress = show_progress;
    request.idle = keep_answering;
    request.stop = close_asked;
    return request;
}

// Runs the decoder on file_name, the menus of File and Display closed
// meanwhile. A close asked for during the decode closes the window after
// it; the result then tells a stop.
DecodeResult run_decode()
{
    shell.reload_pending = false;
    shell.decoding = true;
    update_menu();
    std::string name = name_in_messages(shell.file_name);
    DecodeRequest request = current_request(name);
    DecodeResult decoded = decode_of_any_kind(decoder_state.get(), request, shell.all_kinds);
    shell.decoding = false;
    if (shell.close_pending) {
        shell.close_pending = false;
        global_free(decoded.dib);
        decoded.dib = nullptr;
        decoded.stopped = true;
        send_message(shell.main_window, WM_CLOSE, 0, 0);
        return decoded;
    }
    update_menu();
    return decoded;
}

// Decodes `path` while the picture shown stays on screen. Success makes it
// the current file with its picture, title and fit. A failure gives back
// the picture shown, its file and its title; without one (or when the two
// pictures did not fit in memory together) the window is left empty under
// the bare title, `path` its current file, for Redraw and the watch to try
// again. Returns the result of the failure or stop, with no picture.
DecodeResult decode_and_show(const std::string& path)
{
    forget_deferred_failure();
    std::string shown_file = shell.file_name;
    std::string shown_title = shell.title_text;
    set_current_file(path);
    DecodeResult decoded = run_decode();
    if (decoded.error == DecodeError::OUT_OF_MEMORY && !decoded.stopped &&
        shell.image_dib != nullptr) {
        show_no_picture();
        decoded = run_decode();
    }
    if (decoded.stopped)
        return decoded;
    if (decoded.dib == nullptr) {
        if (shell.image_dib != nullptr) {
            set_current_file(shown_file);
            set_title(shown_title.c_str());
        } else {
            show_no_picture();
            // A file caught half-written is shown once its writer is done.
            watch_file(shell.main_window, shell.file_name);
        }
        return decoded;
    }
    release_picture();
    shell.image_dib = decoded.dib;
    decoded.dib = nullptr;
    watch_file(shell.main_window, shell.file_name);
    format_picture_title(shell.title_text, sizeof shell.title_text, shell.base_name.c_str(),
                         shell.extension.c_str(), decoded.width, decoded.height, decoded.image_type,
                         decoded.drawn_size == SIZE_HALF);
    show_picture_title();
    fit_window();
    return decoded;
}

// A change of the file seen during a decode or under a message box is read
// now, once.
void reload_if_changed()
{
    if (!shell.reload_pending || shell.decoding || shell.box_open || shell.closed)
        return;
    shell.reload_pending = false;
    watched_file_changed();
}

// Decodes `path` and shows it, or reports why it cannot.
void decode_and_report(std::string path)
{
    DecodeResult failure = decode_and_show(path);
    if (failure.error != DecodeError::NONE)
        report_failure(failure, path);
    reload_if_changed();
}

// A Display choice shows at once on the picture shown; without one it
// waits for the next decode, so that no message box answers a menu mark.
void redraw_with_new_choice()
{
    if (shell.image_dib != nullptr)
        send_message(shell.main_window, WM_COMMAND, CMD_REDRAW, 0);
}

// The current picture's folder, while it is there.
std::string start_folder()
{
    std::string folder = folder_of(shell.file_name);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return {};
    return folder;
}

}  // namespace

void show_no_picture()
{
    release_picture();
    shell.picture_width = 0;
    shell.picture_height = 0;
    shell.scroll_x = 0;
    shell.scroll_y = 0;
    set_title(APP_TITLE);
    Rect client = get_client_rect(shell.main_window);
    size_client(SIZE_RESTORED, client.right, client.bottom);
    update_menu();
    invalidate_rect(shell.main_window, true);
    update_window(shell.main_window);
}

void open_file()
{
    std::string chosen;
    if (!get_open_file_name(shell.main_window, OPEN_FILTERS, std::size(OPEN_FILTERS),
                            start_folder(), chosen))
        return;
    // The area under the closed dialog is painted before the decode starts.
    update_window(shell.main_window);
    decode_and_report(chosen);
}

void begin_decode_of_start_file()
{
    std::string name = name_in_messages(shell.file_name);
    begin_startup_decode(decoder_state.get(), current_request(name), shell.all_kinds);
}

void decode_current_file()
{
    // The decoder's record serves one decode at a time.
    if (shell.decoding)
        return;
    decode_and_report(shell.file_name);
}

void choose_size(uint16_t command)
{
    SizeMode before = shell.size_choice;
    switch (command) {
    case CMD_HALF_SIZE:
        shell.size_choice = SIZE_HALF;
        break;
    case CMD_FULL_SIZE:
        shell.size_choice = SIZE_FULL;
        break;
    case CMD_AUTO_SIZE:
        shell.size_choice = SIZE_AUTO;
        break;
    default:
        return;
    }
    update_menu();
    if (shell.size_choice != before)
        redraw_with_new_choice();
}

void toggle_gray_only()
{
    shell.gray_choice = shell.gray_choice != 0 ? 0 : 1;
    update_menu();
    redraw_with_new_choice();
}

void toggle_all_kinds()
{
    if (!all_kinds_available()) {
        message_box(shell.main_window, ALL_KINDS_UNAVAILABLE, APP_TITLE);
        return;
    }
    shell.all_kinds = !shell.all_kinds;
    write_setting(ALL_KINDS_SETTING, shell.all_kinds);
    update_menu();
}

void show_about_box()
{
    dialog_box(shell.main_window, ABOUT_DIALOG, about_box_procedure);
}

void release_picture()
{
    if (shell.image_dib != nullptr) {
        if (!picture_on_clipboard(shell.image_dib))
            global_free(shell.image_dib);
        shell.image_dib = nullptr;
        forget_drawn_picture();
    }
}

void exit_program()
{
    if (shell.decoding) {
        close_window();
        return;
    }
    release_picture();
    send_message(shell.main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void close_window()
{
    if (shell.decoding) {
        shell.close_pending = true;
        return;
    }
    default_window_proc(shell.main_window, WM_CLOSE, 0, 0);
}

void open_dropped_file(DropHandle drop)
{
    bool usable = !shell.decoding && drag_file_count(drop) > 0;
    std::string path = usable ? drag_query_file(drop, 0) : std::string{};
    drag_finish(drop);
    // A drop during a decode is refused: the decoder serves one file at a time.
    if (!usable)
        return;
    decode_and_report(path);
}

void show_neighbour(bool forward)
{
    if (shell.decoding || shell.file_name.empty())
        return;
    // Files that cannot be shown are passed over, each told on standard
    // error; a box only when none of the folder can be, nor is, shown.
    DecodeResult failure;
    std::string reason;
    for (const std::string& path : picture_walk(shell.file_name, forward)) {
        failure = decode_and_show(path);
        if (failure.stopped || shell.closed)
            return;
        if (failure.error == DecodeError::NONE)
            break;
        reason = failure_reason(failure, path);
        print_failure(failure, reason);
    }
    if (failure.error != DecodeError::NONE && shell.image_dib == nullptr)
        show_failure_box(failure, reason);
    reload_if_changed();
}

void set_full_screen_shown(bool full_screen)
{
    if (is_full_screen(shell.main_window) == full_screen)
        return;
    // The larger client of full screen clamps the position: the window's
    // own is kept for its return.
    if (full_screen && !shell.scroll_kept) {
        shell.scroll_kept = true;
        shell.kept_scroll_x = shell.scroll_x;
        shell.kept_scroll_y = shell.scroll_y;
    }
    set_full_screen(shell.main_window, full_screen);
}

void watched_file_changed()
{
    if (shell.decoding || shell.box_open) {
        shell.reload_pending = true;
        return;
    }
    std::string path = shell.file_name;
    DecodeResult failure = decode_and_show(path);
    if (failure.error != DecodeError::NONE) {
        // The writer may not be done: the failure waits for the file to stay
        // as it is.
        shell.deferred_failure = failure;
        shell.failure_deferred = true;
        start_timer(shell.main_window, FAILURE_QUIET_TIMER, FAILURE_QUIET_MS);
    }
    reload_if_changed();
}

void timer_elapsed(uintptr_t timer)
{
    if (timer != FAILURE_QUIET_TIMER || !shell.failure_deferred)
        return;
    DecodeResult failure = shell.deferred_failure;
    forget_deferred_failure();
    report_failure(failure, shell.file_name);
    reload_if_changed();
}
