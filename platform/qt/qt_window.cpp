#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <array>
#include <cstdio>

namespace {

struct KeyMapping {
    int qt_key;
    uintptr_t virtual_key;
};

constexpr std::array<KeyMapping, 17> KEY_MAPPINGS = {{
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_F1, VK_F1},
    {Qt::Key_F5, VK_F5},
    {Qt::Key_F11, VK_F11},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Minus, VK_OEM_MINUS},
}};

// The settling time of a change to the watched file: writers put a file
// down in several steps (truncate, write, close, rename) within it.
constexpr int WATCH_SETTLE_MS = 200;

// The virtual key of a Qt key; 0 for keys the program does not know.
uintptr_t virtual_key(int key)
{
    // Qt's letters and digits are their ASCII codes, the letters capitals.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uintptr_t>(key);
    for (const KeyMapping& mapping : KEY_MAPPINGS) {
        if (mapping.qt_key == key)
            return mapping.virtual_key;
    }
    return 0;
}

// Scroll bar actions as scroll codes; moving the thumb is told on release.
uintptr_t scroll_code(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    default:
        return SB_THUMBTRACK;
    }
}

}  // namespace

void report_unfinished_work(const char* reason) noexcept
{
    std::fprintf(stderr, "orvane: %s; the last action was left unfinished\n", reason);
}

QStyle::SubControl ScrollBarWidget::part_at(QPoint point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
}

namespace {

// The application's style, except that a trough held with the mouse pages
// on until the window stops it at the pointer: Qt's own stop counts in its
// page step, the whole client, which is four of the program's pages.
class BarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_Slider_StopMouseOverSlider)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

MainWindow* main_window_of(WindowHandle window)
{
    return static_cast<MainWindow*>(window);
}

QString system_text(const char* text)
{
    return QFile::decodeName(text);
}

ClientArea::ClientArea(MainWindow* owner)
    : QWidget(owner)
    , owner_(owner)
{
    // Scrolling then moves the pixels already drawn, and nothing is cleared
    // behind the program's back.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void ClientArea::paintEvent(QPaintEvent* event)
{
    owner_->paint_client(event);
}

void ClientArea::send_mouse(uint32_t message, QMouseEvent* event)
{
    uintptr_t buttons = (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
    QPoint at = event->position().toPoint();
    owner_->send(message, buttons, lparam_of(Point{at.x(), at.y()}));
}

void ClientArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        send_mouse(WM_LBUTTONDOWN, event);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event)
{
    send_mouse(WM_MOUSEMOVE, event);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        send_mouse(WM_LBUTTONUP, event);
}

MainWindow::MainWindow(const WindowClass& window_class_)
    : window_class(window_class_)
    , menu_bar(new QMenuBar(this))
    , client(new ClientArea(this))
    , bars{new ScrollBarWidget(Qt::Horizontal, this), new ScrollBarWidget(Qt::Vertical, this)}
    , watcher(new QFileSystemWatcher(this))
    , watch_settle(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    if (window_class.icon != nullptr)
        setWindowIcon(QIcon(QPixmap::fromImage(picture_image(*window_class.icon))));
    if (window_class.cursor != nullptr) {
        const PixelPicture& cursor = *window_class.cursor;
        client->setCursor(
            QCursor(QPixmap::fromImage(picture_image(cursor)), cursor.hot_x, cursor.hot_y));
    }
    build_menu();
    // Made after the bars, so that it outlives them.
    auto* bar_style = new BarStyle(QStyleFactory::create(QApplication::style()->name()));
    bar_style->setParent(this);
    connect_bar(SB_HORZ);
    connect_bar(SB_VERT);
    bars[SB_HORZ]->setStyle(bar_style);
    bars[SB_VERT]->setStyle(bar_style);
    watch_settle->setSingleShot(true);
    watch_settle->setInterval(WATCH_SETTLE_MS);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        run_shielded([this] {
            note_watched_file();
            watch_settle->start();
        });
    });
    connect(watch_settle, &QTimer::timeout, this,
            [this] { run_shielded([this] { watched_file_settled(); }); });
}

void MainWindow::build_menu()
{
    QMenu* popup = nullptr;
    for (size_t i = 0; i < window_class.menu_items; ++i) {
        const MenuItem& item = window_class.menu[i];
        if (item.popup) {
            popup = menu_bar->addMenu(QString::fromUtf8(item.text));
            menu.popups.push_back(popup);
            continue;
        }
        if (popup == nullptr)
            continue;
        if (item.text == nullptr) {
            popup->addSeparator();
            continue;
        }
        // The text after a tab is the menu's column of keys.
        QString text = QString::fromUtf8(item.text);
        if (item.shortcut != nullptr)
            text += QLatin1Char('\t') + QString::fromUtf8(item.shortcut);
        QAction* action = popup->addAction(text);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        uint16_t command = item.command;
        menu.actions[command] = action;
        menu.checked[command] = item.checked;
        // The action has toggled itself already: put its mark back and let
        // the window procedure decide, once the menu has closed.
        connect(action, &QAction::triggered, this, [this, action, command] {
            action->setChecked(menu.checked[command]);
            QMetaObject::invokeMethod(
                this, [this, command] { send(WM_COMMAND, command, 0); }, Qt::QueuedConnection);
        });
    }
}

bool MainWindow::trough_page_reaches_pointer(ScrollBar which, uintptr_t code) const
{
    if (!bar_held_[which])
        return true;
    QStyle::SubControl part = bars[which]->part_at(bar_pointer_[which]);
    return part ==
           (code == SB_PAGEDOWN ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
}

void MainWindow::follow_bar_pointer(ScrollBar which, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        bar_held_[which] = true;
    else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        bar_held_[which] = false;
    bar_pointer_[which] = mouse->position().toPoint();
}

void MainWindow::connect_bar(ScrollBar which)
{
    QScrollBar* bar = bars[which];
    bar->hide();
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    bar->installEventFilter(this);
    uint32_t message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, which, bar, message](int action) {
        uintptr_t code = scroll_code(action);
        if (code == SB_THUMBTRACK && !bar->isSliderDown()) {
            // The echo of a released thumb, told already.
            bar->setSliderPosition(bar->value());
            return;
        }
        int32_t position = bar->sliderPosition();
        // The slider has moved itself; only the window procedure moves it.
        if (code != SB_THUMBTRACK)
            bar->setSliderPosition(bar->value());
        // A held trough pages until the thumb has come under the pointer.
        if ((code == SB_PAGEUP || code == SB_PAGEDOWN) && !trough_page_reaches_pointer(which, code))
            return;
        send(message, code, position);
    });
    connect(bar, &QAbstractSlider::sliderMoved, this,
            [this, message](int position) { send(message, SB_THUMBTRACK, position); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, message] {
        int32_t position = bar->sliderPosition();
        bar->setSliderPosition(bar->value());
        send(message, SB_THUMBPOSITION, position);
        send(message, SB_ENDSCROLL, 0);
    });
}

intptr_t MainWindow::send(uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (destroyed && message != WM_DESTROY)
        return 0;
    intptr_t result = 0;
    run_shielded([&] { result = window_class.procedure(this, message, wparam, lparam); });
    return result;
}

int MainWindow::menu_bar_height() const
{
    return menu_bar->sizeHint().height();
}

bool MainWindow::frame_known() const
{
    return isVisible() && frameGeometry() != geometry();
}

QMargins MainWindow::frame_margins() const
{
    if (!frame_known())
        return frame_before_show;
    QRect frame = frameGeometry();
    QRect inner = geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QRect MainWindow::outer_rect() const
{
    return frame_known() ? frameGeometry() : requested_frame;
}

void MainWindow::watch(const QString& path)
{
    // The file watched already: a change on its way is still told.
    if (path == watched_path && watcher->files().contains(path))
        return;
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    watch_settle->stop();
    watched_path = path;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        watcher->addPath(path);
}

bool MainWindow::note_watched_file()
{
    QFileInfo file(watched_path);
    qint64 size = file.exists() ? file.size() : -1;
    QDateTime time = file.lastModified();
    bool changed = size != watched_size || time != watched_time;
    watched_size = size;
    watched_time = time;
    return changed;
}

void MainWindow::watched_file_settled()
{
    // A file replaced by another (saved through a rename) is no longer
    // watched: its successor is.
    QFileInfo file(watched_path);
    if (watched_path.isEmpty() || !file.isFile())
        return;
    if (!watcher->files().contains(watched_path))
        watcher->addPath(watched_path);
    // Still being written: another settling time.
    if (note_watched_file()) {
        watch_settle->start();
        return;
    }
    send(WM_WATCHED_FILE_CHANGED, 0, 0);
}

bool MainWindow::bar_shown(ScrollBar bar) const
{
    return !bars[bar]->isHidden();
}

void MainWindow::set_bar_shown(ScrollBar bar, bool shown)
{
    if (bar_shown(bar) == shown)
        return;
    bars[bar]->setVisible(shown);
    layout_children();
}

void MainWindow::layout_children()
{
    // A change made while WM_SIZE is handled is laid out when it returns, so
    // that the handler never works with a size that is already gone.
    if (sizing_) {
        layout_again_ = true;
        return;
    }
    do {
        layout_again_ = false;
        // Full screen shows the picture alone.
        bool full_screen = isFullScreen();
        menu_bar->setVisible(!full_screen);
        int menu_height = full_screen ? 0 : menu_bar_height();
        int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int bar_width = bar_shown(SB_VERT) ? extent : 0;
        int bar_height = bar_shown(SB_HORZ) ? extent : 0;
        int client_width = std::max(width() - bar_width, 0);
        int client_height = std::max(height() - menu_height - bar_height, 0);
        menu_bar->setGeometry(0, 0, width(), menu_height);
        client->setGeometry(0, menu_height, client_width, client_height);
        bars[SB_VERT]->setGeometry(client_width, menu_height, extent, client_height);
        bars[SB_HORZ]->setGeometry(0, menu_height + client_height, client_width, extent);
        bars[SB_VERT]->setPageStep(std::max(client_height, 1));
        bars[SB_HORZ]->setPageStep(std::max(client_width, 1));
        if (QSize(client_width, client_height) != client_size_sent_)
            send_size();
    } while (layout_again_);
}

void MainWindow::send_size()
{
    if (!created || isMinimized())
        return;
    client_size_sent_ = client->size();
    if (window_class.redraw_on_resize)
        invalidate(true);
    uintptr_t code = isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Extent size{client_size_sent_.width(), client_size_sent_.height()};
    sizing_ = true;
    send(WM_SIZE, code, lparam_of(size));
    sizing_ = false;
}

void MainWindow::invalidate(bool erase)
{
    if (erase || !update_pending)
        keep_contents = !erase;
    update_pending = true;
    client->update();
}

void MainWindow::paint_client(QPaintEvent* event)
{
    QPainter painter(client);
    DeviceContextData dc;
    dc.painter = &painter;
    dc.update = event->rect();
    if (!keep_contents) {
        // The class background: the system's colour for window contents;
        // black around a picture shown full screen.
        painter.fillRect(event->rect(),
                         isFullScreen() ? QColor(Qt::black) : palette().color(QPalette::Base));
    }
    keep_contents = false;
    update_pending = false;
    painting = &dc;
    send(WM_PAINT, 0, 0);
    painting = nullptr;
}

void MainWindow::resizeEvent(QResizeEvent*)
{
    layout_children();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window procedure decides whether, and when, the window goes.
    event->ignore();
    send(WM_CLOSE, 0, 0);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    uintptr_t key = virtual_key(event->key());
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Alt and the logo key belong to the menu bar and the desktop.
    if (key == 0 || (modifiers & (Qt::AltModifier | Qt::MetaModifier))) {
        QWidget::keyPressEvent(event);
        return;
    }
    intptr_t keys = ((modifiers & Qt::ControlModifier) ? MK_CONTROL : 0) |
                    ((modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0);
    send(WM_KEYDOWN, key, keys);
}

void MainWindow::send_wheel(Qt::Orientation orientation, QPoint angle, Qt::KeyboardModifiers keys)
{
    intptr_t shift = (keys & Qt::ShiftModifier) ? MK_SHIFT : 0;
    if (orientation == Qt::Horizontal) {
        // Across, a turn toward the start comes from either wheel.
        int delta = angle.y() != 0 ? angle.y() : angle.x();
        send(WM_MOUSEHWHEEL, static_cast<uintptr_t>(static_cast<intptr_t>(-delta)), 0);
        return;
    }
    if (angle.y() != 0)
        send(WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<intptr_t>(angle.y())), shift);
    if (angle.x() != 0)
        send(WM_MOUSEHWHEEL, static_cast<uintptr_t>(static_cast<intptr_t>(-angle.x())), 0);
}

void MainWindow::wheelEvent(QWheelEvent* event)
{
    send_wheel(Qt::Vertical, event->angleDelta(), event->modifiers());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over a bar scrolls along that bar, by the program's rules.
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        bool across = watched == bars[SB_HORZ];
        send_wheel(across ? Qt::Horizontal : Qt::Vertical, wheel->angleDelta(), wheel->modifiers());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease)
        follow_bar_pointer(watched == bars[SB_HORZ] ? SB_HORZ : SB_VERT, event);
    return QWidget::eventFilter(watched, event);
}

void MainWindow::focusInEvent(QFocusEvent*)
{
    send(WM_SETFOCUS, 0, 0);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && created) {
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (isMinimized()) {
            send(WM_SIZE, SIZE_MINIMIZED, lparam_of(Extent{client->width(), client->height()}));
        } else {
            layout_children();
            // Back from minimised or full screen the size is told even when
            // it is the one told before.
            if ((change->oldState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) &&
                !isFullScreen())
                send_size();
        }
    }
    QWidget::changeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    run_shielded([&] {
        DropData drop;
        for (const QUrl& url : event->mimeData()->urls()) {
            QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
            drop.paths.push_back(QFile::encodeName(path).toStdString());
        }
        if (drop.paths.empty())
            return;
        event->acceptProposedAction();
        send(WM_DROPFILES, reinterpret_cast<uintptr_t>(&drop), 0);
    });
}
