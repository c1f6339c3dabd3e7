#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include <map>
#include <memory>
#include <string>

#include "platform/qt/qt_frame_extents.h"
#include "platform/qt/qt_window.h"

namespace {

// How long a window manager may take to frame a window being shown.
constexpr int FRAME_WAIT_MS = 1000;

// The width a caption needs for the window's icon, its three buttons and the
// start of its title, in caption heights: the buttons of the usual themes
// are about as wide as the caption is high.
constexpr int CAPTION_WIDTH_IN_HEIGHTS = 8;

std::unique_ptr<QApplication> application;
std::map<std::string, WindowClass> window_classes;
bool quit_posted = false;
int quit_code = 0;

// Qt keeps the program's name only: every argument is the program's own.
int qt_argc = 1;
char* qt_argv[2] = {nullptr, nullptr};

QScreen* screen_of(MainWindow* window)
{
    QScreen* screen = window->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void start_platform(const char* program_name)
{
    qt_argv[0] = const_cast<char*>(program_name);
    // A whole device pixel ratio (1.5 taken as 2, 1.25 as 1), so that each
    // picture pixel covers whole device pixels.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    application = std::make_unique<QApplication>(qt_argc, qt_argv);
    QApplication::setApplicationName("orvane");
    QGuiApplication::setDesktopFileName("orvane");
    QApplication::setQuitOnLastWindowClosed(false);
    // The program keeps nothing between runs: settings that Qt's own dialogs
    // would store go to a place where nothing can be written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null/orvane");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, "/dev/null/orvane");
}

void stop_platform()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application.reset();
}

bool register_class(const WindowClass& window_class)
{
    window_classes[window_class.class_name] = window_class;
    return true;
}

WindowHandle create_window(const char* class_name, const char* title, int32_t x, int32_t y,
                           int32_t width, int32_t height)
{
    auto found = window_classes.find(class_name);
    if (found == window_classes.end())
        return nullptr;
    auto* window = new MainWindow(found->second);
    // The window exists for the window system from now on, so that the
    // frame it will get is known to the fit made during WM_CREATE.
    window->winId();
    window->frame_before_show = frame_extents_before_show(window);
    set_window_text(window, title);
    move_window(window, x, y, width, height);
    window->created = true;
    window->send(WM_CREATE, 0, 0);
    if (window->destroyed)
        return nullptr;
    window->layout_children();
    return window;
}

void show_window(WindowHandle window)
{
    MainWindow* main = main_window_of(window);
    main->show();
    main->activateWindow();
    main->setFocus();
    // A window manager that frames the window may still place it where it
    // likes (one busy with others, among them): the frame goes where the
    // program put it, once it is there.
    if (main->frame_before_show.isNull())
        return;
    QElapsedTimer clock;
    clock.start();
    while (!main->frame_known() && clock.elapsed() < FRAME_WAIT_MS)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QPoint wanted = main->requested_frame.topLeft();
    if (main->frame_known() && main->frameGeometry().topLeft() != wanted)
        main->move(wanted);
}

void update_window(WindowHandle window)
{
    MainWindow* main = main_window_of(window);
    if (main->isVisible())
        main->client->repaint();
}

void destroy_window(WindowHandle window)
{
    MainWindow* main = main_window_of(window);
    if (main->destroyed)
        return;
    main->send(WM_DESTROY, 0, 0);
    main->destroyed = true;
    main->hide();
    main->deleteLater();
}

intptr_t send_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    return main_window_of(window)->send(message, wparam, lparam);
}

void post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    MainWindow* main = main_window_of(window);
    // Dropped with the window, should it go first.
    QMetaObject::invokeMethod(
        main, [main, message, wparam, lparam] { main->send(message, wparam, lparam); },
        Qt::QueuedConnection);
}

int run_message_loop()
{
    // A quit posted before the loop started, during the window's creation,
    // would be lost to exec.
    int code = quit_posted ? quit_code : QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    quit_posted = false;
    return code;
}

void post_quit_message(int code)
{
    quit_posted = true;
    quit_code = code;
    QCoreApplication::exit(code);
}

void dispatch_pending_messages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void set_window_text(WindowHandle window, const char* text)
{
    // "[*]" would be read as the place of a modified mark; doubled, it shows.
    QString title = system_text(text);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    main_window_of(window)->setWindowTitle(title);
}

Rect get_window_rect(WindowHandle window)
{
    QRect frame = main_window_of(window)->outer_rect();
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

Rect get_client_rect(WindowHandle window)
{
    QSize size = main_window_of(window)->client->size();
    return {0, 0, size.width(), size.height()};
}

void move_window(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    MainWindow* main = main_window_of(window);
    QMargins margins = main->frame_margins();
    // The whole frame stays within the screen's free area, as far as it fits.
    QRect area = screen_of(main)->availableGeometry();
    x = std::max(std::min(x, area.left() + area.width() - width), area.left());
    y = std::max(std::min(y, area.top() + area.height() - height), area.top());
    int client_width = std::max(width - margins.left() - margins.right(), 1);
    int client_height = std::max(height - margins.top() - margins.bottom(), 1);
    if (main->frame_known()) {
        // The client's place, from the frame the window has: a move of the
        // frame itself lands beside it while the window system has not yet
        // told Qt that frame.
        main->setGeometry(x + margins.left(), y + margins.top(), client_width, client_height);
    } else {
        // Until the window is shown in its frame, Qt is told where the
        // client goes, and the frame's place is the one asked for.
        main->requested_frame = QRect(x, y, width, height);
        main->setGeometry(x + margins.left(), y + margins.top(), client_width, client_height);
    }
    main->layout_children();
}

bool is_iconic(WindowHandle window)
{
    return main_window_of(window)->isMinimized();
}

bool is_maximized(WindowHandle window)
{
    MainWindow* main = main_window_of(window);
    return main->isMaximized() && !main->isFullScreen();
}

void set_full_screen(WindowHandle window, bool full_screen)
{
    MainWindow* main = main_window_of(window);
    if (full_screen)
        main->showFullScreen();
    else
        main->showNormal();
}

bool is_full_screen(WindowHandle window)
{
    return main_window_of(window)->isFullScreen();
}

Extent get_screen_size(WindowHandle window)
{
    QRect area = screen_of(main_window_of(window))->availableGeometry();
    return {area.width(), area.height()};
}

FrameMargins get_frame_margins(WindowHandle window)
{
    MainWindow* main = main_window_of(window);
    QMargins frame = main->frame_margins();
    return {frame.left(), frame.top() + main->menu_bar_height(), frame.right(), frame.bottom()};
}

int32_t get_scroll_bar_extent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int32_t get_minimum_client_width(WindowHandle window)
{
    MainWindow* main = main_window_of(window);
    // The caption's height is the frame's top, once the window system has
    // told the frame.
    int caption = main->frame_margins().top() * CAPTION_WIDTH_IN_HEIGHTS;
    return std::max(main->menu_bar->sizeHint().width(), caption);
}

void watch_file(WindowHandle window, const std::string& path)
{
    main_window_of(window)->watch(system_text(path.c_str()));
}
