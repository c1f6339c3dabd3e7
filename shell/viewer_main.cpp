#include "shell/viewer_main.h"

#include "kinds/all_kinds.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/file_name.h"
#include "shell/menu.h"
#include "shell/resources.h"
#include "shell/shell_state.h"
#include "shell/startup_decode.h"
#include "shell/window_procedure.h"

ShellState shell;
OwnedDecoderState decoder_state = make_decoder_state();
CodePaths decode_paths;

namespace {

constexpr int32_t START_X = 10;
constexpr int32_t START_Y = 10;
constexpr int32_t START_WIDTH = 512;
constexpr int32_t START_HEIGHT = 128;

}  // namespace

int viewer_main(const std::string& file_argument, bool all_kinds)
{
    shell.all_kinds =
        all_kinds_available() && (all_kinds || read_setting(ALL_KINDS_SETTING, false));
    shell.file_name = file_argument;
    split_file_name(shell.file_name, shell.base_name, shell.extension);
    // The file is read and decoded while the window is made; the window,
    // shown empty first, then takes the decode over with its titles.
    if (!shell.file_name.empty())
        begin_decode_of_start_file();

    WindowClass window_class{};
    window_class.class_name = CLASS_NAME;
    window_class.procedure = main_window_procedure;
    window_class.redraw_on_resize = true;
    window_class.icon = &PROGRAM_ICON;
    window_class.cursor = &HAND_CURSOR;
    window_class.menu = MAIN_MENU;
    window_class.menu_items = MAIN_MENU_ITEMS;
    register_class(window_class);

    WindowHandle window =
        create_window(CLASS_NAME, APP_TITLE, START_X, START_Y, START_WIDTH, START_HEIGHT);
    if (window != nullptr) {
        show_window(window);
        update_window(window);
        shell.main_menu = get_menu(window);
        update_menu();
        // The file named at start is decoded in the shown window, empty
        // until then, so that the user sees it and can close it meanwhile.
        if (!shell.file_name.empty())
            send_message(window, WM_COMMAND, CMD_REDRAW, 0);
    }
    int code = run_message_loop();
    drop_startup_decode();
    return code;
}
