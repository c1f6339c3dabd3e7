#include <QString>
#include <QTimer>

#include "platform/qt/qt_window.h"

namespace {

// Each of a window's timers is a child of it named by its id, so that it
// goes with the window.
QString timer_name(uintptr_t id)
{
    return QStringLiteral("orvane-timer-%1").arg(id);
}

QTimer* find_timer(MainWindow* window, uintptr_t id)
{
    return window->findChild<QTimer*>(timer_name(id), Qt::FindDirectChildrenOnly);
}

}  // namespace

void start_timer(WindowHandle window, uintptr_t id, int32_t milliseconds)
{
    MainWindow* main = main_window_of(window);
    QTimer* timer = find_timer(main, id);
    if (timer == nullptr) {
        timer = new QTimer(main);
        timer->setObjectName(timer_name(id));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, main,
                         [main, id] { main->send(WM_TIMER, id, 0); });
    }
    timer->start(milliseconds);
}

void stop_timer(WindowHandle window, uintptr_t id)
{
    QTimer* timer = find_timer(main_window_of(window), id);
    if (timer != nullptr)
        timer->stop();
}
