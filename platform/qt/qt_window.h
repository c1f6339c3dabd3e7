// The Qt 6 backend of the platform layer, over platform/ and image/. Its
// main window: a top-level widget holding the menu bar, the client area and
// two scroll bars, laid out by hand so that the client size, and the WM_SIZE
// that reports it, follow every change at once.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMargins>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/qt/qt_pictures.h"
#include "platform/window_services.h"

class QMenu;
class QAction;
class QTimer;

struct DeviceContextData {
    QPainter* painter = nullptr;  // none outside a paint
    QRect update;
};

struct MenuData {
    std::vector<QMenu*> popups;  // by position in the menu bar
    std::map<uint16_t, QAction*> actions;
    std::map<uint16_t, bool> checked;  // the marks the program set
};

struct DropData {
    std::vector<std::string> paths;
};

class MainWindow;

// A scroll bar that tells which of its parts lies under a point.
class ScrollBarWidget : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // The thumb, an arrow, or the trough before or after the thumb.
    QStyle::SubControl part_at(QPoint point) const;
};

// The client area: draws nothing itself, so that the program's paints and
// scrolls decide every pixel.
class ClientArea : public QWidget {
public:
    explicit ClientArea(MainWindow* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void send_mouse(uint32_t message, QMouseEvent* event);

    MainWindow* owner_;
};

class MainWindow : public QWidget {
public:
    explicit MainWindow(const WindowClass& window_class);

    intptr_t send(uint32_t message, uintptr_t wparam, intptr_t lparam);
    void layout_children();
    int menu_bar_height() const;
    // A bar is shown while its range is not empty.
    bool bar_shown(ScrollBar bar) const;
    void set_bar_shown(ScrollBar bar, bool shown);
    void invalidate(bool erase);
    void paint_client(QPaintEvent* event);
    // What the desktop adds around the client widget: the frame the window
    // manager told before the first show, then the one Qt reports.
    QMargins frame_margins() const;
    // Whether the window is shown and Qt knows the frame around it.
    bool frame_known() const;
    QRect outer_rect() const;
    void watch(const QString& path);

    WindowClass window_class;
    QMenuBar* menu_bar;
    ClientArea* client;
    ScrollBarWidget* bars[2];  // by ScrollBar
    MenuData menu;
    DeviceContextData* painting = nullptr;
    bool created = false;
    bool destroyed = false;
    // An invalidation that keeps the former contents, with no other pending.
    bool keep_contents = false;
    bool update_pending = false;
    QMargins frame_before_show;
    QRect requested_frame;  // the frame's place, until the window manager has framed it
    QFileSystemWatcher* watcher;
    QString watched_path;
    QTimer* watch_settle;  // the writes of one change end before it fires
    // The watched file's size and modification time when the settling time
    // began: a change is told only if they are still the same at its end.
    qint64 watched_size = -1;
    QDateTime watched_time;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menu();
    void connect_bar(ScrollBar bar);
    bool trough_page_reaches_pointer(ScrollBar bar, uintptr_t code) const;
    void follow_bar_pointer(ScrollBar bar, QEvent* event);
    void send_wheel(Qt::Orientation orientation, QPoint angle, Qt::KeyboardModifiers keys);
    void send_size();
    void watched_file_settled();
    // Keeps the watched file's size and time; true if they were not those kept.
    bool note_watched_file();

    // Where the left button is held in a bar, by ScrollBar, while it is.
    bool bar_held_[2] = {false, false};
    QPoint bar_pointer_[2];
    QSize client_size_sent_{-1, -1};
    bool sizing_ = false;
    bool layout_again_ = false;
};

// Tells on standard error of work left undone for `reason`.
void report_unfinished_work(const char* reason) noexcept;

// Runs `work` where Qt calls the program (an event handler, a slot, a
// callback), which no exception may leave: one that would is told on
// standard error instead, and the rest of the work is dropped.
template <typename Work>
void run_shielded(Work&& work) noexcept
{
    try {
        work();
    } catch (const std::bad_alloc&) {
        report_unfinished_work("out of memory");
    } catch (const std::exception& error) {
        report_unfinished_work(error.what());
    }
}

MainWindow* main_window_of(WindowHandle window);
QString system_text(const char* text);
// The colour table of an 8-bit DIB as Qt colours, black past the entries it
// uses; returns how many it uses (all 256 when it says 0 or more).
uint32_t qt_dib_colours(const uint8_t* header, QRgb (&rgb)[256]);
