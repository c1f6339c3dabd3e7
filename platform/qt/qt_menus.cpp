/*
 * Reaches a window's menu by handle, popups by position and items by command; unknown ones are
 * ignored.
 */
#include <QAction>
#include <QMenu>

#include "platform/qt/qt_window.h"

MenuHandle get_menu(WindowHandle window)
{
    return &main_window_of(window)->menu;
}

void enable_menu_item(MenuHandle menu, int position, bool enabled)
{
    if (position >= 0 && static_cast<size_t>(position) < menu->popups.size())
        menu->popups[static_cast<size_t>(position)]->menuAction()->setEnabled(enabled);
}

void check_menu_item(MenuHandle menu, uint16_t command, bool checked)
{
    auto found = menu->actions.find(command);
    if (found == menu->actions.end())
        return;
    // A triggered action is put back to this recorded mark, so both must change together.
    menu->checked[command] = checked;
    found->second->setChecked(checked);
}
