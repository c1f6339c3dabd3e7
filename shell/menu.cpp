#include "shell/menu.h"

#include <iterator>

#include "shell/shell_state.h"

const MenuItem MAIN_MENU[] = {
    {.text = "&File", .popup = true},
    {.text = "&Open...", .command = CMD_OPEN},
    {.text = "&Redraw", .command = CMD_REDRAW},
    {},
    {.text = "E&xit", .command = CMD_EXIT},
    {.text = "&Display", .popup = true},
    {.text = "&Gray only", .command = CMD_GRAY_ONLY, .checkable = true},
    {},
    {.text = "&Half size", .command = CMD_HALF_SIZE, .checkable = true},
    {.text = "&Full size", .command = CMD_FULL_SIZE, .checkable = true},
    {.text = "&Auto", .command = CMD_AUTO_SIZE, .checkable = true, .checked = true},
    {},
    {.text = "All &kinds", .command = CMD_ALL_KINDS, .checkable = true},
    {.text = "&Help", .popup = true},
    {.text = "&About Orvane...", .command = CMD_ABOUT},
};
const size_t MAIN_MENU_ITEMS = std::size(MAIN_MENU);

void update_menu()
{
    if (shell.main_menu == nullptr)
        return;
    check_menu_item(shell.main_menu, CMD_GRAY_ONLY, shell.gray_choice != 0);
    check_menu_item(shell.main_menu, CMD_HALF_SIZE, shell.size_choice == SIZE_HALF);
    check_menu_item(shell.main_menu, CMD_FULL_SIZE, shell.size_choice == SIZE_FULL);
    check_menu_item(shell.main_menu, CMD_AUTO_SIZE, shell.size_choice == SIZE_AUTO);
    check_menu_item(shell.main_menu, CMD_ALL_KINDS, shell.all_kinds);
    enable_menu_item(shell.main_menu, FILE_MENU_POSITION, !shell.decoding);
    enable_menu_item(shell.main_menu, DISPLAY_MENU_POSITION, !shell.decoding);
}

bool command_enabled(uint16_t command)
{
    int position = -1;
    for (const MenuItem& item : MAIN_MENU) {
        if (item.popup)
            ++position;
        else if (item.command == command)
            return !shell.decoding ||
                   (position != FILE_MENU_POSITION && position != DISPLAY_MENU_POSITION);
    }
    return true;
}
