/*
 * Sets a window's scroll bars and moves or repaints its client area; bar changes are made with the
 * bar's signals blocked.
 */
#include <QSignalBlocker>

#include "platform/qt/qt_window.h"

void set_scroll_range(WindowHandle window, ScrollBar bar, int32_t minimum, int32_t maximum)
{
    MainWindow* main = main_window_of(window);
    QScrollBar* scroll_bar = main->bars[bar];
    {
        QSignalBlocker quiet(scroll_bar);
        scroll_bar->setRange(minimum, maximum);
    }
    // Equal ends hide the bar; a change of visibility lays the children out again and can send
    // WM_SIZE before this returns.
    main->set_bar_shown(bar, minimum != maximum);
}

bool is_scroll_bar_shown(WindowHandle window, ScrollBar bar)
{
    return main_window_of(window)->bar_shown(bar);
}

void set_scroll_pos(WindowHandle window, ScrollBar bar, int32_t position)
{
    QScrollBar* scroll_bar = main_window_of(window)->bars[bar];
    QSignalBlocker quiet(scroll_bar);
    scroll_bar->setValue(position);
}

void scroll_window(WindowHandle window, int32_t dx, int32_t dy)
{
    MainWindow* main = main_window_of(window);
    // With a paint marked as pending, a later invalidate without erase cannot turn keep_contents
    // back on.
    main->keep_contents = false;
    main->update_pending = true;
    main->client->scroll(dx, dy);
}

void invalidate_rect(WindowHandle window, bool erase)
{
    main_window_of(window)->invalidate(erase);
}
