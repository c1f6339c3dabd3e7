#include "shell/key_bindings.h"

#include "platform/window_services.h"
#include "shell/display.h"
#include "shell/menu.h"
#include "shell/shell_state.h"

namespace {

enum class Target : uint8_t {
    CODE,    // the scroll code as it is
    TOP,     // SB_THUMBPOSITION to 0
    BOTTOM,  // SB_THUMBPOSITION to the bar's maximum
};

struct KeyBinding {
    uintptr_t key;
    ScrollBar bar;
    uintptr_t code;
    Target target;
};

constexpr KeyBinding KEY_BINDINGS[] = {
    {VK_UP, SB_VERT, SB_LINEUP, Target::CODE},
    {VK_DOWN, SB_VERT, SB_LINEDOWN, Target::CODE},
    {VK_LEFT, SB_HORZ, SB_LINELEFT, Target::CODE},
    {VK_RIGHT, SB_HORZ, SB_LINERIGHT, Target::CODE},
    {VK_PRIOR, SB_VERT, SB_PAGEUP, Target::CODE},
    {VK_NEXT, SB_VERT, SB_PAGEDOWN, Target::CODE},
    {VK_HOME, SB_VERT, SB_THUMBPOSITION, Target::TOP},
    {VK_END, SB_VERT, SB_THUMBPOSITION, Target::BOTTOM},
};

// Keys that give a command, with Control held or not.
struct CommandKey {
    uintptr_t key;
    bool control;
    uint16_t command;
};

constexpr CommandKey COMMAND_KEYS[] = {
    {'O', true, CMD_OPEN},
    {VK_F5, false, CMD_REDRAW},
    {'R', true, CMD_REDRAW},
    {'Q', true, CMD_EXIT},
    {'W', true, CMD_EXIT},
    {VK_F1, false, CMD_ABOUT},
    {'N', false, CMD_NEXT_PICTURE},
    {VK_SPACE, false, CMD_NEXT_PICTURE},
    {'P', false, CMD_PREVIOUS_PICTURE},
    {VK_BACK, false, CMD_PREVIOUS_PICTURE},
    {VK_F11, false, CMD_FULL_SCREEN},
    {'F', false, CMD_FULL_SCREEN},
    {VK_ESCAPE, false, CMD_LEAVE_FULL_SCREEN},
    {'C', true, CMD_COPY},
};

constexpr int LINES_PER_NOTCH = 3;

}  // namespace

void press_key(uintptr_t key, intptr_t keys)
{
    bool control = (keys & MK_CONTROL) != 0;
    for (const CommandKey& binding : COMMAND_KEYS) {
        if (binding.key != key || binding.control != control)
            continue;
        // A key does what its menu item does, and nothing while the item is
        // disabled.
        if (command_enabled(binding.command))
            send_message(shell.main_window, WM_COMMAND, binding.command, 0);
        return;
    }
    for (const KeyBinding& binding : KEY_BINDINGS) {
        if (binding.key != key)
            continue;
        int32_t maximum = binding.bar == SB_VERT ? shell.scroll_y_max : shell.scroll_x_max;
        int32_t position = binding.target == Target::BOTTOM ? maximum : 0;
        scroll_picture(binding.bar, binding.code, position);
        return;
    }
}

void turn_wheel(bool horizontal, int32_t delta)
{
    int32_t& rest = horizontal ? shell.wheel_rest_x : shell.wheel_rest_y;
    rest += delta;
    ScrollBar bar = horizontal ? SB_HORZ : SB_VERT;
    // Up and left give positive deltas on the vertical wheel, right positive
    // ones on the horizontal one.
    bool toward_start = horizontal ? rest < 0 : rest > 0;
    uintptr_t code = toward_start ? SB_LINEUP : SB_LINEDOWN;
    while (rest >= WHEEL_DELTA || rest <= -WHEEL_DELTA) {
        for (int line = 0; line < LINES_PER_NOTCH; ++line)
            scroll_picture(bar, code, 0);
        rest += rest > 0 ? -WHEEL_DELTA : WHEEL_DELTA;
    }
}
