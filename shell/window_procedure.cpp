/*
 * Turns the main window's messages into calls on the shell's functions. main_window_procedure
 * picks the case and unpacks wparam and lparam; commands go on to run_command and wheel turns to
 * turn_mouse_wheel. The window's state lives in the global `shell`, which WM_CREATE sets up before
 * other handlers use its sizes and WM_DESTROY marks as closed.
 */
#include "shell/window_procedure.h"

#include "shell/clipboard.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/key_bindings.h"
#include "shell/keys_box.h"
#include "shell/shell_state.h"
#include "shell/undrawable_picture.h"
#include "shell/zoom.h"

namespace {

// Starts with no picture and nothing to scroll. The largest window leaves SCREEN_MARGIN free each
// way: a screen of 1920 x 1080 allows 1872 x 1032.
void create_main_window(WindowHandle window)
{
    shell.main_window = window;
    shell.picture_width = 0;
    shell.picture_height = 0;
    shell.scroll_x = 0;
    shell.scroll_y = 0;
    shell.scroll_x_max = 0;
    shell.scroll_y_max = 0;
    shell.page_x = 0;
    shell.page_y = 0;
    Extent screen = get_screen_size(window);
    shell.max_window_height = screen.height - SCREEN_MARGIN;
    shell.max_window_width = screen.width - SCREEN_MARGIN;
    set_scroll_range(window, SB_VERT, 0, 0);
    set_scroll_range(window, SB_HORZ, 0, 0);
    drag_accept_files(window, true);
}

// Lets go of the picture and of file drops, then posts the quit message with code 0, which
// viewer_main gets back from the message loop.
void destroy_main_window(WindowHandle window)
{
    shell.closed = true;
    release_picture();
    drag_accept_files(window, false);
    post_quit_message(0);
}

// File and Display stay closed during a decode, whatever the way a command
// arrives; Exit then becomes a close request.
void run_command(uintptr_t command)
{
    // The first decode comes this way too: viewer_main sends CMD_REDRAW once the window is shown.
    // Unknown commands do nothing.
    switch (command) {
    case CMD_OPEN:
        if (!shell.decoding)
            open_file();
        break;
    case CMD_REDRAW:
        decode_current_file();
        break;
    case CMD_EXIT:
        exit_program();
        break;
    case CMD_GRAY_ONLY:
        if (!shell.decoding)
            toggle_gray_only();
        break;
    case CMD_ALL_KINDS:
        if (!shell.decoding)
            toggle_all_kinds();
        break;
    case CMD_HALF_SIZE:
    case CMD_FULL_SIZE:
    case CMD_AUTO_SIZE:
        // The command itself names the size; the three values, 301 to 303, fit the 16 bits of the
        // cast.
        if (!shell.decoding)
            choose_size(static_cast<uint16_t>(command));
        break;
    case CMD_ABOUT:
        show_about_box();
        break;
    case CMD_KEYS:
        show_keys_box();
        break;
    case CMD_NEXT_PICTURE:
    case CMD_PREVIOUS_PICTURE:
        show_neighbour(command == CMD_NEXT_PICTURE);
        break;
    case CMD_FULL_SCREEN:
        // This key toggles, so it asks for the opposite of the present state;
        // CMD_LEAVE_FULL_SCREEN below can only leave.
        set_full_screen_shown(!is_full_screen(shell.main_window));
        break;
    case CMD_LEAVE_FULL_SCREEN:
        set_full_screen_shown(false);
        break;
    case CMD_COPY:
        copy_picture();
        break;
    case CMD_ZOOM_IN:
        zoom_in();
        break;
    case CMD_ZOOM_OUT:
        zoom_out();
        break;
    case CMD_ZOOM_RESET:
        zoom_reset();
        break;
    default:
        break;
    }
}

// Shift makes the vertical wheel scroll across with its sign reversed: 120 becomes a horizontal
// -120. A wheel that is horizontal already keeps its sign, Shift or not.
void turn_mouse_wheel(bool horizontal, intptr_t delta, intptr_t keys)
{
    auto amount = static_cast<int32_t>(delta);
    if (!horizontal && (keys & MK_SHIFT) != 0)
        turn_wheel(true, -amount);
    else
        turn_wheel(horizontal, amount);
}

}  // namespace

// Returns 0 for a message handled here; others get the default procedure's answer.
intptr_t main_window_procedure(WindowHandle window, uint32_t message, uintptr_t wparam,
                               intptr_t lparam)
{
    switch (message) {
    case WM_CREATE:
        create_main_window(window);
        return 0;
    case WM_DESTROY:
        destroy_main_window(window);
        return 0;
    case WM_CLOSE:
        close_window();
        return 0;
    case WM_COMMAND:
        run_command(wparam);
        return 0;
    case WM_DROPFILES:
        open_dropped_file(reinterpret_cast<DropHandle>(wparam));
        return 0;
    case WM_PAINT:
        paint_picture();
        return 0;
    case WM_SIZE:
        size_client(wparam, extent_of(lparam).width, extent_of(lparam).height);
        return 0;
    case WM_HSCROLL:
        // lparam is taken as one 32-bit number, not as two halves, so positions above 65535
        // survive: 20000 rows at zoom 4 make 80000.
        scroll_picture(SB_HORZ, wparam, static_cast<int32_t>(lparam));
        return 0;
    case WM_VSCROLL:
        scroll_picture(SB_VERT, wparam, static_cast<int32_t>(lparam));
        return 0;
    case WM_KEYDOWN:
        press_key(wparam, lparam);
        return 0;
    case WM_LBUTTONDOWN:
        start_drag(point_of(lparam).x, point_of(lparam).y);
        return 0;
    case WM_MOUSEMOVE:
        // Moves without the left button held are ignored, so the pointer can cross the window
        // without dragging the picture.
        if ((wparam & MK_LBUTTON) != 0)
            drag_picture(point_of(lparam).x, point_of(lparam).y);
        return 0;
    case WM_LBUTTONUP:
        end_drag();
        return 0;
    case WM_WATCHED_FILE_CHANGED:
        watched_file_changed();
        return 0;
    case WM_TIMER:
        timer_elapsed(wparam);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Here wparam is the whole wheel delta and lparam the key mask. The cast to a signed type
        // brings back negative turns, which wparam holds as huge unsigned numbers.
        turn_mouse_wheel(message == WM_MOUSEHWHEEL, static_cast<intptr_t>(wparam), lparam);
        return 0;
    case WM_SETFOCUS:
        invalidate_rect(window, false);
        return 0;
    case WM_PICTURE_NOT_DRAWN:
        report_undrawable_picture();
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}
