/*
 * Turns key presses and wheel turns into menu commands or scrolls. One constant table drives the
 * keys: press_key looks a key up there and either sends WM_COMMAND to the main window or calls
 * scroll_picture, and key_name finds a command's shortcut text in it. turn_wheel goes straight to
 * scroll_picture and keeps the unused part of a notch in shell. A binding is a command when its
 * `command` is not 0, and a scroll otherwise.
 */
#include "shell/key_bindings.h"

#include <iterator>
#include <span>

#include "shell/display.h"
#include "shell/menu.h"
#include "shell/shell_state.h"

namespace {

// key_help tells lines apart by the address of these objects, not by their text, so keys that
// share a line must be given the same object and stand in neighbouring rows of the table.
constexpr KeyHelpLine OPEN_HELP{nullptr, "open a file"};
constexpr KeyHelpLine REDRAW_HELP{nullptr, "decode the file again (Redraw)"};
constexpr KeyHelpLine NEXT_HELP{nullptr, "next picture of the folder or list"};
constexpr KeyHelpLine PREVIOUS_HELP{nullptr, "previous picture of the folder or list"};
constexpr KeyHelpLine FULL_SCREEN_HELP{nullptr, "full screen on or off; Escape leaves it"};
constexpr KeyHelpLine COPY_HELP{nullptr, "copy the picture, unzoomed"};
constexpr KeyHelpLine ZOOM_IN_HELP{nullptr, "zoom in: 2, 3, 4 times, each pixel repeated"};
constexpr KeyHelpLine ZOOM_OUT_HELP{nullptr, "zoom out"};
constexpr KeyHelpLine ZOOM_RESET_HELP{nullptr, "no zoom"};
constexpr KeyHelpLine ARROWS_HELP{"arrows", "scroll 8 pixels"};
constexpr KeyHelpLine PAGE_HELP{nullptr, "scroll a quarter of the window"};
constexpr KeyHelpLine ENDS_HELP{nullptr, "top or bottom of the picture"};
constexpr KeyHelpLine ABOUT_HELP{nullptr, "about the program"};
constexpr KeyHelpLine QUIT_HELP{nullptr, "quit"};

constexpr KeyBinding command_key(const char* name, uintptr_t key, Control control, uint16_t command,
                                 const KeyHelpLine& help, bool named_by_text = false)
{
    // The bar, code and target are only fillers here: press_key returns before it reads them when
    // the command is not 0.
    return {name, key, control, command, SB_HORZ, 0, ScrollTarget::CODE, &help, named_by_text};
}

// Scroll keys scroll with Control held as well.
constexpr KeyBinding scroll_key(const char* name, uintptr_t key, ScrollBar bar, uintptr_t code,
                                ScrollTarget target, const KeyHelpLine& help)
{
    return {name, key, Control::EITHER, 0, bar, code, target, &help, false};
}

constexpr int LINES_PER_NOTCH = 3;

}  // namespace

// Constant data, ready before anything that reads it at start-up.
constinit const KeyBinding KEY_BINDINGS[] = {
    command_key("Ctrl+O", 'O', Control::HELD, CMD_OPEN, OPEN_HELP),
    command_key("F5", VK_F5, Control::NOT_HELD, CMD_REDRAW, REDRAW_HELP),
    command_key("Ctrl+R", 'R', Control::HELD, CMD_REDRAW, REDRAW_HELP),
    command_key("N", 'N', Control::NOT_HELD, CMD_NEXT_PICTURE, NEXT_HELP),
    command_key("Space", VK_SPACE, Control::NOT_HELD, CMD_NEXT_PICTURE, NEXT_HELP),
    command_key("P", 'P', Control::NOT_HELD, CMD_PREVIOUS_PICTURE, PREVIOUS_HELP),
    command_key("BackSpace", VK_BACK, Control::NOT_HELD, CMD_PREVIOUS_PICTURE, PREVIOUS_HELP),
    command_key("F11", VK_F11, Control::NOT_HELD, CMD_FULL_SCREEN, FULL_SCREEN_HELP),
    command_key("F", 'F', Control::NOT_HELD, CMD_FULL_SCREEN, FULL_SCREEN_HELP),
    command_key("Escape", VK_ESCAPE, Control::NOT_HELD, CMD_LEAVE_FULL_SCREEN, FULL_SCREEN_HELP,
                true),
    command_key("Ctrl+C", 'C', Control::HELD, CMD_COPY, COPY_HELP),
    command_key("Ctrl+Plus", VK_OEM_PLUS, Control::HELD, CMD_ZOOM_IN, ZOOM_IN_HELP),
    command_key("Ctrl+Minus", VK_OEM_MINUS, Control::HELD, CMD_ZOOM_OUT, ZOOM_OUT_HELP),
    command_key("Ctrl+0", '0', Control::HELD, CMD_ZOOM_RESET, ZOOM_RESET_HELP),
    scroll_key("Up", VK_UP, SB_VERT, SB_LINEUP, ScrollTarget::CODE, ARROWS_HELP),
    scroll_key("Down", VK_DOWN, SB_VERT, SB_LINEDOWN, ScrollTarget::CODE, ARROWS_HELP),
    scroll_key("Left", VK_LEFT, SB_HORZ, SB_LINELEFT, ScrollTarget::CODE, ARROWS_HELP),
    scroll_key("Right", VK_RIGHT, SB_HORZ, SB_LINERIGHT, ScrollTarget::CODE, ARROWS_HELP),
    scroll_key("Page Up", VK_PRIOR, SB_VERT, SB_PAGEUP, ScrollTarget::CODE, PAGE_HELP),
    scroll_key("Page Down", VK_NEXT, SB_VERT, SB_PAGEDOWN, ScrollTarget::CODE, PAGE_HELP),
    scroll_key("Home", VK_HOME, SB_VERT, SB_THUMBPOSITION, ScrollTarget::TOP, ENDS_HELP),
    scroll_key("End", VK_END, SB_VERT, SB_THUMBPOSITION, ScrollTarget::BOTTOM, ENDS_HELP),
    command_key("F1", VK_F1, Control::NOT_HELD, CMD_ABOUT, ABOUT_HELP),
    command_key("Ctrl+Q", 'Q', Control::HELD, CMD_EXIT, QUIT_HELP),
    command_key("Ctrl+W", 'W', Control::HELD, CMD_EXIT, QUIT_HELP),
};
const size_t KEY_BINDING_COUNT = std::size(KEY_BINDINGS);

// The first entry wins, so the order of the table picks the shortcut shown: F5 for CMD_REDRAW,
// though Ctrl+R does the same. Do not pass 0, which the scroll entries hold: it would give "Up".
// The text is a literal and lives as long as the program.
const char* key_name(uint16_t command)
{
    for (const KeyBinding& binding : std::span(KEY_BINDINGS, KEY_BINDING_COUNT)) {
        if (binding.command == command)
            return binding.name;
    }
    return nullptr;
}

// At most one binding acts. Control has to match too, so Ctrl+N does nothing while N alone steps
// on, but Ctrl+Up scrolls as Up does.
void press_key(uintptr_t key, intptr_t keys)
{
    Control control = (keys & MK_CONTROL) != 0 ? Control::HELD : Control::NOT_HELD;
    for (const KeyBinding& binding : std::span(KEY_BINDINGS, KEY_BINDING_COUNT)) {
        if (binding.key != key ||
            (binding.control != Control::EITHER && binding.control != control))
            continue;
        if (binding.command != 0) {
            // A key does what its menu item does, and nothing while the item
            // is disabled; but the quit keys close the window during a
            // decode too, as the window's close button does.
            if (command_enabled(binding.command) || binding.command == CMD_EXIT)
                send_message(shell.main_window, WM_COMMAND, binding.command, 0);
            return;
        }
        int32_t maximum = binding.bar == SB_VERT ? shell.scroll_y_max : shell.scroll_x_max;
        // End passes the bar's maximum as it is at the press; Home and the line and page keys pass
        // 0.
        int32_t position = binding.target == ScrollTarget::BOTTOM ? maximum : 0;
        scroll_picture(binding.bar, binding.code, position);
        return;
    }
}

// Deltas smaller than a notch add up, separately for each axis. Taking WHEEL_DELTA as 120, two
// turns of 80 make 160: three lines are scrolled and 40 stays for the next call.
void turn_wheel(bool horizontal, int32_t delta)
{
    // A reference, so that what is left after the loop is stored in shell.
    int32_t& rest = horizontal ? shell.wheel_rest_x : shell.wheel_rest_y;
    rest += delta;
    ScrollBar bar = horizontal ? SB_HORZ : SB_VERT;
    // Up and left give positive deltas on the vertical wheel, right positive
    // ones on the horizontal one.
    bool toward_start = horizontal ? rest < 0 : rest > 0;
    // Chosen once, before the loop: each round takes one notch off toward zero without crossing
    // it, so the sign, and with it the direction, cannot change.
    uintptr_t code = toward_start ? SB_LINEUP : SB_LINEDOWN;
    while (rest >= WHEEL_DELTA || rest <= -WHEEL_DELTA) {
        for (int line = 0; line < LINES_PER_NOTCH; ++line)
            scroll_picture(bar, code, 0);
        rest += rest > 0 ? -WHEEL_DELTA : WHEEL_DELTA;
    }
}
