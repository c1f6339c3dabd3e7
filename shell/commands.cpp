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
#include "decoder/refusal_hint.h"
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

SizeMode chosen_size_mode()
{
    if (shell.auto_choice != 0)
        return SIZE_AUTO;
    return shell.half_choice != 0 ? SIZE_HALF : SIZE_FULL;
}

void free_picture()
{
    if (shell.image_dib != nullptr) {
        global_free(shell.image_dib);
        shell.image_dib = nullptr;
    }
}

// Standard error gets the message with the name's control characters
// escaped, and a hint for a kind of file the decoder does not take; the
// message box shows those characters as U+FFFD and keeps the text's own
// closing newline.
void report_failure()
{
    std::string_view text = decoder_state.error_text;
    bool closed = !text.empty() && text.back() == '\n';
    if (closed)
        text.remove_suffix(1);
    std::fprintf(stderr, "orvane: %s\n", escape_control_characters(text).c_str());
    char hint[160];
    if (refusal_hint(decoder_state, hint, sizeof hint))
        std::fprintf(stderr, "orvane: hint: %s\n", hint);
    std::string shown = replace_control_characters(text) + (closed ? "\n" : "");
    message_box(shell.main_window, shown.c_str(), APP_TITLE);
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
    free_picture();
    shell.fit_pending = false;
    shell.reload_pending = false;
    shell.decoding = true;
    update_menu();
    decoder_state.output.show_progress = show_progress;
    decoder_state.idle_hook = keep_answering;
    decoder_state.stop_requested = false;
    decoder_state.paths = decode_paths;
    GlobalHandle picture = load_jpeg(decoder_state, shell.main_window, shell.file_name.c_str(),
                                     shell.gray_choice != 0, chosen_size_mode());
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
        if (!decoder_state.stop_requested)
            report_failure();
        reload_if_changed();
        return;
    }
    format_picture_title(shell.title_text, sizeof shell.title_text, shell.base_name.c_str(),
                         shell.extension.c_str(), decoder_state.width, decoder_state.height,
                         decoder_state.image_type, decoder_state.size_mode == SIZE_HALF);
    set_window_text(shell.main_window, shell.title_text);
    fit_window();
    reload_if_changed();
}

void choose_size(uint16_t command)
{
    switch (command) {
    case CMD_HALF_SIZE:
        shell.half_choice = 1;
        shell.auto_choice = 0;
        break;
    case CMD_FULL_SIZE:
        shell.half_choice = 0;
        shell.auto_choice = 0;
        break;
    case CMD_AUTO_SIZE:
        shell.auto_choice = 1;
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

void show_about_box()
{
    dialog_box(shell.main_window, ABOUT_DIALOG, ABOUTDLGPROC);
}

void release_picture()
{
    free_picture();
    release_palette();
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
        request_decode_stop(decoder_state);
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
