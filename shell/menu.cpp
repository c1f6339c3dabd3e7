/*
 * Lays out the menu bar and keeps its marks and enabled entries in step with shell. update_menu
 * pushes the state to the menu on screen, while command_enabled works out the same rule from
 * MAIN_MENU and shell.decoding, so that keys obey it too. A change to which menus are held back
 * has to be made in both.
 */
#include "shell/menu.h"

#include <iterator>

#include "shell/key_bindings.h"
#include "shell/shell_state.h"

namespace {

// An item with the key of its command, if it has one.
MenuItem command_item(const char* text, uint16_t command, bool checkable = false,
                      bool checked = false)
{
    return {.text = text,
            .command = command,
            .checkable = checkable,
            .checked = checked,
            .shortcut = key_name(command)};
}

}  // namespace

// Filled through key_name at start-up, which is why KEY_BINDINGS has to be constant data. Entries
// belong to the popup before them, and File and Display must stay first and second to match their
// position constants.
const MenuItem MAIN_MENU[] = {
    {.text = "&File", .popup = true},
    command_item("&Open...", CMD_OPEN),
    command_item("&Redraw", CMD_REDRAW),
    {},
    command_item("E&xit", CMD_EXIT),
    {.text = "&Display", .popup = true},
    command_item("&Gray only", CMD_GRAY_ONLY, true),
    {},
    command_item("&Half size", CMD_HALF_SIZE, true),
    command_item("&Full size", CMD_FULL_SIZE, true),
    command_item("&Auto", CMD_AUTO_SIZE, true, true),
    {},
    command_item("All &kinds", CMD_ALL_KINDS, true),
    {.text = "&Help", .popup = true},
    command_item("&Keys", CMD_KEYS),
    command_item("&About Orvane...", CMD_ABOUT),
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
    // CMD_REDRAW is met at position 0 and is off during a decode; CMD_ABOUT, at 2, stays on.
    for (const MenuItem& item : MAIN_MENU) {
        if (item.popup)
            ++position;
        else if (item.command == command)
            return !shell.decoding ||
                   (position != FILE_MENU_POSITION && position != DISPLAY_MENU_POSITION);
    }
    return true;
}
