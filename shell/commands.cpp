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
#include "shell/display.h"
#include "shell/file_name.h"
#include "shell/folder_walk.h"
#include "shell/menu.h"
#include "shell/progress.h"
#include "shell/shell_state.h"
#include "shell/titles.h"
#include "text/control_characters.h"

namespace {

// The names of JPEG files as Linux users have them, and everything else.
constexpr FileFilter OPEN_FILTERS[] = {
    {"JPEG (*.jpg *.jpeg *.jpe *.jfif)", "*.jpg *.jpeg *.jpe *.jfif"},
    {"All files (*)", "*"},
};

// Standard error gets the message with the name's control characters
// escaped, and a hint for a kind of file the decoder does not take; the
// message box shows those characters as U+FFFD and keeps the text's own
// closing newline.
void report_failure(const DecodeResult& result)
{
    print_decode_failure(stderr, "orvane", result);
    std::string_view text = result.message;
    bool closed = !text.empty() && text.back() == '\n';
    if (closed)
        text.remove_suffix(1);
    std::string shown = replace_control_characters(text) + (closed ? "\n" : "");
    message_box(shell.main_window, shown.c_str(), APP_TITLE);
}

// A close asked for during a decode ends it at its next progress or idle
// call.
bool close_asked(WindowHandle)
{
    return shell.close_pending;
}

// Makes `path` the current file and decodes it.
void show_file(std::string path)
{
    shell.file_name = std::move(path);
    split_file_name(shell.file_name, shell.base_name, shell.extension);
    send_message(shell.main_window, WM_COMMAND, CMD_REDRAW, 0);
}

// A change of the file seen during its decode is read now, once.
void reload_if_changed()
{
    if (!shell.reload_pending)
        return;
    shell.reload_pending = false;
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

void open_file()
{
    std::string chosen;
    if (!get_open_file_name(shell.main_window, OPEN_FILTERS, std::size(OPEN_FILTERS),
                            start_folder(), chosen))
        return;
    // The area under the closed dialog is painted before the decode starts.
    update_window(shell.main_window);
    show_file(std::move(chosen));
}

void decode_current_file()
{
    // The decoder's record serves one decode at a time.
    if (shell.decoding)
        return;
    release_picture();
    shell.fit_pending = false;
    shell.reload_pending = false;
    shell.decoding = true;
    update_menu();
    DecodeRequest request;
    request.path = shell.file_name.c_str();
    request.name = request.path;
    request.gray_only = shell.gray_choice != 0;
    request.size_mode = shell.size_choice;
    request.paths = decode_paths;
    request.window = shell.main_window;
    request.show_progress = show_progress;
    request.idle = keep_answering;
    request.stop = close_asked;
    DecodeResult decoded = load_jpeg_of_any_kind(decoder_state.get(), request, shell.all_kinds);
    GlobalHandle picture = decoded.dib;
    shell.decoding = false;
    if (shell.close_pending) {
        shell.close_pending = false;
        global_free(picture);
        send_message(shell.main_window, WM_CLOSE, 0, 0);
        return;
    }
    shell.image_dib = picture;
    update_menu();
    // Watched also after a failure: a file caught half-written is shown
    // once its writer is done.
    watch_file(shell.main_window, shell.file_name);
    if (picture == nullptr) {
        if (!decoded.stopped)
            report_failure(decoded);
        reload_if_changed();
        return;
    }
    format_picture_title(shell.title_text, sizeof shell.title_text, shell.base_name.c_str(),
                         shell.extension.c_str(), decoded.width, decoded.height, decoded.image_type,
                         decoded.drawn_size == SIZE_HALF);
    set_window_text(shell.main_window, shell.title_text);
    fit_window();
    reload_if_changed();
}

void choose_size(uint16_t command)
{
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
}

void toggle_gray_only()
{
    shell.gray_choice = shell.gray_choice != 0 ? 0 : 1;
    update_menu();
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
        global_free(shell.image_dib);
        shell.image_dib = nullptr;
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
    show_file(std::move(path));
}

void show_neighbour(bool forward)
{
    if (shell.decoding || shell.file_name.empty())
        return;
    std::string path = neighbour_file(shell.file_name, forward);
    if (path.empty())
        return;
    show_file(std::move(path));
}

void set_full_screen_shown(bool full_screen)
{
    if (is_full_screen(shell.main_window) != full_screen)
        set_full_screen(shell.main_window, full_screen);
}

void copy_picture()
{
    if (shell.image_dib == nullptr)
        return;
    set_clipboard_dib(shell.main_window, global_lock(shell.image_dib));
    global_unlock(shell.image_dib);
}

void watched_file_changed()
{
    if (shell.decoding) {
        shell.reload_pending = true;
        return;
    }
    send_message(shell.main_window, WM_COMMAND, CMD_REDRAW, 0);
}
