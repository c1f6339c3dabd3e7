// The main window's menu bar and the one place that decides which of its
// entries are enabled and checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window_services.h"

extern const MenuItem MAIN_MENU[];
extern const size_t MAIN_MENU_ITEMS;

// Positions of the top-level entries held back during a decode.
constexpr int FILE_MENU_POSITION = 0;
constexpr int DISPLAY_MENU_POSITION = 1;

// Sets the check marks from the display choices and enables File and
// Display unless a decode runs. Does nothing before the menu is known.
void update_menu();

// Whether the menu item of `command` can be chosen now; true for commands
// outside the menus.
bool command_enabled(uint16_t command);
