// The real window on Qt, without a display: start-up, title, client size,
// painted pixels, menus during a decode, drops, dialogs, scrolling, closing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "decoder/decoder_state.h"
#include "image/image_buffer.h"
#include "memory/memory.h"
#include "platform/qt/qt_window.h"
#include "shell/shell_state.h"
#include "shell/viewer_main.h"
#include "support/temp_file.h"
#include "tests/shell/test_pictures.h"

namespace {

// A home of the tests' own, to see that nothing is written into it.
std::string test_home;

// Runs the program on `file` as from a terminal; `steps` run with the main
// window once it is shown (the decode of `file` runs before, while it is
// created), and the window is closed after them if they leave it open.
int run_viewer(const std::string& file, const std::function<void(MainWindow*)>& steps)
{
    shell = ShellState{};
    QTimer starter;
    starter.setInterval(0);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        MainWindow* window = main_window_of(shell.main_window);
        if (window == nullptr || !window->isVisible())
            return;
        starter.stop();
        // The window is deleted soon after it has been destroyed.
        QPointer<MainWindow> alive(window);
        steps(window);
        if (alive != nullptr && !alive->destroyed)
            alive->close();
    });
    starter.start();
    return viewer_main(file);
}

// Handles events until `done` holds, or five seconds pass.
bool wait_for(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Calls `handle` with each modal dialog that opens, until it returns true
// or the window goes.
void handle_modal(MainWindow* window, std::function<bool(QWidget*)> handle)
{
    auto* timer = new QTimer(window);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && handle(modal))
            timer->deleteLater();
    });
    timer->start();
}

void click_button(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text().remove('&') == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

QImage client_pixels(MainWindow* window)
{
    QWidget* client = window->client;
    QPoint at = client->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), client->width(), client->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Counts the client pixels that do not show the DIB's colour, through its
// colour table, of picture column x + scroll_x and row y + scroll_y.
int wrong_pixels(const QImage& image)
{
    uint8_t* header = global_lock(shell.image_dib);
    int32_t height = shell.picture_height;
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int32_t row = height - 1 - (y + shell.scroll_y);
            uint8_t index = *dib_pixel_pointer(header, x + shell.scroll_x, row);
            const uint8_t* quad = header + DIB_HEADER_SIZE + 4 * index;
            if (image.pixel(x, y) != qRgb(quad[2], quad[1], quad[0]))
                ++wrong;
        }
    }
    global_unlock(shell.image_dib);
    return wrong;
}

// A drag that enters the window and drops `urls` there.
void drop_urls(MainWindow* window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

QAction* action(MainWindow* window, uint16_t command)
{
    return window->menu.actions.at(command);
}

bool menu_enabled(MainWindow* window, size_t position)
{
    return window->menu.popups.at(position)->menuAction()->isEnabled();
}

class QtWindowTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(global_blocks_alive(), 0); }
};

struct StartCase {
    const char* name;
    uint16_t width;
    uint16_t height;
    bool colour;
    const char* tag;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartTest : public QtWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, ShowsTheFileNamedAtStartPixelForPixel)
{
    const StartCase& c = GetParam();
    TempFile file(blocky_jpeg(c.width, c.height, c.colour));
    std::string name = file.path().substr(file.path().rfind('/') + 1, 8);
    int code = run_viewer(file.path(), [&](MainWindow* window) {
        EXPECT_EQ(window->windowTitle().toStdString(),
                  "Orvane 1.1 <" + name + ".jpg " + std::to_string(c.width) + "x" +
                      std::to_string(c.height) + " " + c.tag + ">");
        EXPECT_EQ(window->client->size(), QSize(c.width, c.height));
        EXPECT_FALSE(window->bars[SB_HORZ]->isVisible());
        EXPECT_FALSE(window->bars[SB_VERT]->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);
    });
    EXPECT_EQ(code, 0);
}

const StartCase START_CASES[] = {
    {"gray", 200, 120, false, " Y "},
    {"colour", 136, 96, true, "444"},
};

INSTANTIATE_TEST_SUITE_P(Viewer, StartTest, ::testing::ValuesIn(START_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtWindowTest, ScrollingMovesThePictureAndPaintsTheStrip)
{
    // Larger than the 800 x 800 offscreen screen both ways, and small
    // enough for Auto to keep it at full size.
    TempFile file(blocky_jpeg(1000, 880, false));
    run_viewer(file.path(), [&](MainWindow* window) {
        EXPECT_TRUE(window->bars[SB_VERT]->isVisible());
        EXPECT_TRUE(window->bars[SB_HORZ]->isVisible());
        QCoreApplication::processEvents();

        window->bars[SB_VERT]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        window->bars[SB_HORZ]->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.scroll_y, 8);
        EXPECT_EQ(shell.scroll_x, window->client->width() / 4);
        EXPECT_EQ(window->bars[SB_VERT]->value(), 8);
        EXPECT_EQ(window->bars[SB_HORZ]->value(), shell.scroll_x);
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);

        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &end);
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.scroll_y, shell.scroll_y_max);
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);
    });
}

TEST_F(QtWindowTest, ThumbMovesThePictureOnlyWhenReleased)
{
    TempFile file(blocky_jpeg(300, 900, false));
    run_viewer(file.path(), [&](MainWindow* window) {
        QScrollBar* bar = window->bars[SB_VERT];
        bar->setSliderDown(true);
        bar->setSliderPosition(100);
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.scroll_y, 0);
        bar->setSliderDown(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.scroll_y, 100);
        EXPECT_EQ(bar->value(), 100);
    });
}

TEST_F(QtWindowTest, MenuMarksAreTheProgramsOwn)
{
    run_viewer("", [&](MainWindow* window) {
        action(window, CMD_GRAY_ONLY)->trigger();
        action(window, CMD_HALF_SIZE)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(action(window, CMD_GRAY_ONLY)->isChecked());
        EXPECT_TRUE(action(window, CMD_HALF_SIZE)->isChecked());
        EXPECT_FALSE(action(window, CMD_AUTO_SIZE)->isChecked());

        // Choosing the checked item again leaves it checked.
        action(window, CMD_HALF_SIZE)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(action(window, CMD_HALF_SIZE)->isChecked());
        EXPECT_EQ(shell.size_choice, SIZE_HALF);
    });
}

TEST_F(QtWindowTest, MenusAreClosedDuringADecodeAndOpenAfter)
{
    TempFile file(blocky_jpeg(64, 2048, false));
    bool file_during = true;
    bool display_during = true;
    bool help_during = false;
    bool seen = false;
    run_viewer("", [&](MainWindow* window) {
        shell.file_name = file.path();
        auto* watcher = new QTimer(window);
        QObject::connect(watcher, &QTimer::timeout, [&, window] {
            if (!shell.decoding || seen)
                return;
            seen = true;
            file_during = menu_enabled(window, 0);
            display_during = menu_enabled(window, 1);
            help_during = menu_enabled(window, 2);
        });
        watcher->start(0);
        action(window, CMD_REDRAW)->trigger();
        ASSERT_TRUE(wait_for([&] { return shell.image_dib != nullptr; }));
        EXPECT_TRUE(menu_enabled(window, 0));
        EXPECT_TRUE(menu_enabled(window, 1));
    });
    ASSERT_TRUE(seen);
    EXPECT_FALSE(file_during);
    EXPECT_FALSE(display_during);
    EXPECT_TRUE(help_during);
}

TEST_F(QtWindowTest, DroppedFileIsShown)
{
    TempFile first(blocky_jpeg(64, 64, false));
    // A name with a blank and a non-ASCII letter, percent-encoded in the URL,
    // in a folder of its own so that test runs side by side do not collide.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string second_path = dir.path().toStdString() + "/dr\xC3\xB6p t\xC3\xA9.jpg";
    {
        TempFile written(blocky_jpeg(80, 40, true));
        ASSERT_TRUE(QFile::copy(QFile::decodeName(written.path().c_str()),
                                QFile::decodeName(second_path.c_str())));
    }
    run_viewer(first.path(), [&](MainWindow* window) {
        drop_urls(window, {QUrl::fromLocalFile(QFile::decodeName(second_path.c_str())),
                           QUrl::fromLocalFile(QFile::decodeName(first.path().c_str()))});
        EXPECT_EQ(window->windowTitle().toStdString(),
                  "Orvane 1.1 <dr\xC3\xB6p t\xC3\xA9.jpg 80x40 444>");
        EXPECT_EQ(window->client->size(), QSize(80, 40));
    });
}

TEST_F(QtWindowTest, FailureIsShownInAMessageBox)
{
    std::string box_text;
    std::string box_title;
    run_viewer("", [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr)
                return false;
            box_text = box->text().toStdString();
            box_title = box->windowTitle().toStdString();
            click_button(box, "OK");
            return true;
        });
        drop_urls(window, {QUrl("https://example.org/pictures/cat.jpg")});
        EXPECT_EQ(window->windowTitle().toStdString(), "Orvane 1.1");
    });
    EXPECT_EQ(box_title, "Orvane 1.1");
    EXPECT_EQ(box_text, "Can't open https://example.org/pictures/cat.jpg...\n");
}

// A kind of file the decoder does not take gets its hint on standard error
// only; a FIFO is refused at once, never waited on.
TEST_F(QtWindowTest, RefusalsKeepTheMessageBoxTextAndHintOnStandardError)
{
    TempFile progressive({0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01,
                          0x01, 0x11, 0x00, 0xFF, 0xD9});
    std::string fifo = progressive.path() + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> box_texts;
    testing::internal::CaptureStderr();
    run_viewer("", [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr)
                return false;
            box_texts.push_back(box->text().toStdString());
            click_button(box, "OK");
            return box_texts.size() == 2;
        });
        drop_urls(window, {QUrl::fromLocalFile(QFile::decodeName(progressive.path().c_str()))});
        drop_urls(window, {QUrl::fromLocalFile(QFile::decodeName(fifo.c_str()))});
    });
    std::string error_output = testing::internal::GetCapturedStderr();
    unlink(fifo.c_str());
    std::string refusal = progressive.path() + ": Marker c2 shouldn't be here!\n";
    EXPECT_EQ(box_texts, (std::vector<std::string>{refusal, "Can't open " + fifo + "...\n"}));
    // Qt may write lines of its own in between.
    EXPECT_NE(error_output.find("orvane: " + refusal +
                                "orvane: hint: this is a progressive JPEG; only baseline JPEG "
                                "files are shown (--all-kinds shows it)\n"),
              std::string::npos)
        << error_output;
    EXPECT_NE(error_output.find("orvane: Can't open " + fifo + "...\n"), std::string::npos);
}

TEST_F(QtWindowTest, AboutBoxShowsItsLinesAndClosesWithOk)
{
    QStringList texts;
    run_viewer("", [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            click_button(modal, "OK");
            return true;
        });
        action(window, CMD_ABOUT)->trigger();
        ASSERT_TRUE(wait_for([&] { return !texts.isEmpty(); }));
        ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() == nullptr; }));
    });
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0].toStdString(), "Orvane   version 1.1");
}

TEST_F(QtWindowTest, AboutBoxClosesWithEscape)
{
    bool escaped = false;
    run_viewer("", [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(modal, &escape);
            escaped = true;
            return true;
        });
        action(window, CMD_ABOUT)->trigger();
        ASSERT_TRUE(wait_for([&] { return escaped; }));
        ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() == nullptr; }));
    });
}

// What a close during a decode in the real window left: the exit code,
// whether a message box came, and how many turns of the event loop found the
// decode running.
struct CloseDuringDecode {
    int code = -1;
    bool message_seen = false;
    int turns_seen = 0;
};

// Decodes `path` in the real window and closes the window at the `turns`th
// turn of the event loop that finds the decode still running.
CloseDuringDecode close_during_decode(const std::string& path, int turns)
{
    CloseDuringDecode outcome;
    outcome.code = run_viewer("", [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            outcome.message_seen = true;
            modal->close();
            return true;
        });
        shell.file_name = path;
        auto* closer = new QTimer(window);
        QObject::connect(closer, &QTimer::timeout, [&, window] {
            if (shell.decoding && ++outcome.turns_seen == turns)
                window->close();
        });
        closer->start(0);
        QPointer<MainWindow> alive(window);
        action(window, CMD_REDRAW)->trigger();
        ASSERT_TRUE(wait_for([&] { return alive == nullptr || alive->destroyed; }));
    });
    return outcome;
}

TEST_F(QtWindowTest, ClosingDuringADecodeEndsItAtOnce)
{
    TempFile file(blocky_jpeg(64, 4096, false));
    CloseDuringDecode outcome = close_during_decode(file.path(), 3);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.turns_seen, 3);
    EXPECT_FALSE(outcome.message_seen);
    EXPECT_EQ(shell.image_dib, nullptr);
}

// A file of 20 GB that holds SOI and then nothing but zeros (sparse, so it
// takes no room): the marker search over it keeps the window answering, and
// a close ends the decode long before the end of the file.
TEST_F(QtWindowTest, ClosingDuringAMarkerSearchOverAHugeFileEndsIt)
{
    TempFile file({0xFF, 0xD8});
    ASSERT_EQ(truncate(file.path().c_str(), 20LL << 30), 0);
    CloseDuringDecode outcome = close_during_decode(file.path(), 1);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_FALSE(outcome.message_seen);
    // The decoder's own record tells how far it read.
    EXPECT_LT(decoder_state->input_offset, uint64_t{1} << 30);
}

TEST_F(QtWindowTest, CloseDuringTheDecodeAtStartEndsTheProgramBeforeItsLoop)
{
    TempFile file(blocky_jpeg(64, 4096, false));
    bool loop_ran = false;
    // Runs only if the program enters its message loop after the close.
    QTimer in_loop;
    in_loop.setSingleShot(true);
    QObject::connect(&in_loop, &QTimer::timeout, [&] {
        loop_ran = true;
        QCoreApplication::exit(1);
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!shell.decoding)
            return;
        closer.stop();
        main_window_of(shell.main_window)->close();
        in_loop.start(0);
    });
    closer.start(0);
    shell = ShellState{};

    int code = viewer_main(file.path());

    EXPECT_FALSE(loop_ran);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shell.closed);
    EXPECT_EQ(shell.image_dib, nullptr);
}

TEST_F(QtWindowTest, OpenDialogShowsJpegFilesAndWritesNothing)
{
    TempFile file(blocky_jpeg(48, 32, false));
    QString filter;
    run_viewer("", [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
                return false;
            filter = dialog->selectedNameFilter();
            dialog->selectFile(QFile::decodeName(file.path().c_str()));
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
        action(window, CMD_OPEN)->trigger();
        ASSERT_TRUE(wait_for([&] { return shell.image_dib != nullptr; }));
        EXPECT_EQ(shell.file_name, file.path());
    });
    EXPECT_EQ(filter.toStdString(), "JPEG (*.jpg *.jpeg *.jpe *.jfif)");
    QDirIterator written(QString::fromStdString(test_home), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    EXPECT_FALSE(written.hasNext()) << written.next().toStdString();
}

// Decodes `path` as Redraw does, and waits for the picture.
void redraw(MainWindow* window)
{
    action(window, CMD_REDRAW)->trigger();
    ASSERT_TRUE(wait_for([] { return !shell.decoding && shell.image_dib != nullptr; }));
}

void open_now(MainWindow* window, const std::string& path)
{
    shell.file_name = path;
    redraw(window);
}

TEST_F(QtWindowTest, FirstFitIsTheFitOfEveryLaterRedraw)
{
    // Small, and larger than the 800 x 800 offscreen screen.
    for (auto [width, height] : {std::pair{200, 120}, std::pair{1000, 880}}) {
        TempFile file(
            blocky_jpeg(static_cast<uint16_t>(width), static_cast<uint16_t>(height), false));
        run_viewer(file.path(), [&](MainWindow* window) {
            QRect first = window->frameGeometry();
            QSize client = window->client->size();
            ASSERT_NE(first, window->geometry()) << "the window has a frame";
            redraw(window);
            EXPECT_EQ(window->frameGeometry(), first) << width << "x" << height;
            EXPECT_EQ(window->client->size(), client);
            QRect area = window->screen()->availableGeometry();
            EXPECT_TRUE(area.contains(window->frameGeometry())) << width << "x" << height;
        });
    }
}

TEST_F(QtWindowTest, ScrollRangesFollowAPictureOfTheSameWindowSize)
{
    TempFile tall(blocky_jpeg(300, 2000, false));
    TempFile shorter(blocky_jpeg(300, 1000, false));
    run_viewer(tall.path(), [&](MainWindow* window) {
        QSize size = window->size();
        open_now(window, shorter.path());
        ASSERT_EQ(window->size(), size);
        int client_height = window->client->height();
        EXPECT_EQ(shell.scroll_y_max, 1000 - client_height);
        EXPECT_EQ(window->bars[SB_VERT]->maximum(), 1000 - client_height);
    });
}

TEST_F(QtWindowTest, PictureDecodedWhileMinimisedIsFittedOnRestore)
{
    // Both at full size on the 800 x 800 screen, the first with a bar.
    TempFile tall(blocky_jpeg(300, 880, false));
    TempFile shorter(blocky_jpeg(300, 600, false));
    run_viewer(tall.path(), [&](MainWindow* window) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &end);
        ASSERT_GT(shell.scroll_y, 0);
        window->showMinimized();
        ASSERT_TRUE(wait_for([&] { return window->isMinimized(); }));
        open_now(window, shorter.path());
        ASSERT_TRUE(window->isMinimized());
        window->showNormal();
        ASSERT_TRUE(wait_for([&] { return !window->isMinimized(); }));
        QCoreApplication::processEvents();

        EXPECT_EQ(window->client->size(), QSize(300, 600));
        EXPECT_EQ(shell.scroll_y, 0);
        EXPECT_EQ(shell.scroll_y_max, 0);
        EXPECT_FALSE(window->bars[SB_VERT]->isVisible());
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);
    });
}

void press_key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::processEvents();
}

TEST_F(QtWindowTest, FullScreenFillsTheScreenInBlackAndGivesTheWindowBack)
{
    TempFile file(blocky_jpeg(200, 120, true));
    run_viewer(file.path(), [&](MainWindow* window) {
        QRect before = window->frameGeometry();
        press_key(window, Qt::Key_F11);
        ASSERT_TRUE(wait_for([&] { return window->geometry() == window->screen()->geometry(); }));
        EXPECT_FALSE(window->menu_bar->isVisible());
        EXPECT_EQ(window->client->geometry(), window->rect());
        QCoreApplication::processEvents();
        QImage shown = client_pixels(window);
        EXPECT_EQ(wrong_pixels(shown.copy(0, 0, 200, 120)), 0);
        EXPECT_EQ(shown.pixel(200, 0), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(0, 120), qRgb(0, 0, 0));

        press_key(window, Qt::Key_Escape);
        ASSERT_TRUE(wait_for([&] { return window->frameGeometry() == before; }));
        EXPECT_TRUE(window->menu_bar->isVisible());
        EXPECT_EQ(window->client->size(), QSize(200, 120));

        press_key(window, Qt::Key_F);
        ASSERT_TRUE(wait_for([&] { return window->isFullScreen(); }));
        press_key(window, Qt::Key_F);
        ASSERT_TRUE(wait_for([&] { return window->frameGeometry() == before; }));
    });
}

TEST_F(QtWindowTest, CopyPutsThePictureAsShownOnTheClipboard)
{
    TempFile file(blocky_jpeg(37, 21, true));
    run_viewer(file.path(), [&](MainWindow* window) {
        QApplication::clipboard()->clear();
        press_key(window, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        QImage png = QImage::fromData(data->data("image/png"), "PNG");
        ASSERT_EQ(png.size(), QSize(37, 21));
        EXPECT_EQ(png.format(), QImage::Format_Indexed8);
        EXPECT_EQ(wrong_pixels(png.convertToFormat(QImage::Format_RGB32)), 0);

        QByteArray bmp = data->data("image/bmp");
        const uint8_t* header = global_lock(shell.image_dib);
        QByteArray dib(reinterpret_cast<const char*>(header), 40 + 1024 + 40 * 21);
        global_unlock(shell.image_dib);
        ASSERT_EQ(bmp.size(), 14 + dib.size());
        EXPECT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(bmp.mid(14), dib);
        QImage read_back = QImage::fromData(bmp, "BMP");
        EXPECT_EQ(wrong_pixels(read_back.convertToFormat(QImage::Format_RGB32)), 0);
    });
}

void mouse(QWidget* client, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, client->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &event);
}

TEST_F(QtWindowTest, DraggingMovesThePictureUpToItsEdges)
{
    TempFile file(blocky_jpeg(1000, 880, false));
    run_viewer(file.path(), [&](MainWindow* window) {
        QWidget* client = window->client;
        mouse(client, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton);
        mouse(client, QEvent::MouseMove, QPoint(250, 280), Qt::LeftButton);
        EXPECT_EQ(shell.scroll_x, 50);
        EXPECT_EQ(shell.scroll_y, 20);
        mouse(client, QEvent::MouseMove, QPoint(-2000, -2000), Qt::LeftButton);
        EXPECT_EQ(shell.scroll_x, shell.scroll_x_max);
        EXPECT_EQ(shell.scroll_y, shell.scroll_y_max);
        EXPECT_EQ(window->bars[SB_HORZ]->value(), shell.scroll_x_max);
        mouse(client, QEvent::MouseButtonRelease, QPoint(-2000, -2000), Qt::NoButton);
        mouse(client, QEvent::MouseMove, QPoint(0, 0), Qt::NoButton);
        EXPECT_EQ(shell.scroll_y, shell.scroll_y_max);
        QCoreApplication::processEvents();
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);
    });
}

// Counts the messages the window procedure receives, passing them on.
int file_changes = 0;
WindowProc counted_procedure = nullptr;

intptr_t counting_procedure(WindowHandle window, uint32_t message, uintptr_t wparam,
                            intptr_t lparam)
{
    if (message == WM_WATCHED_FILE_CHANGED)
        ++file_changes;
    return counted_procedure(window, message, wparam, lparam);
}

void write_bytes(const std::string& path, const Bytes& bytes, size_t from, size_t to,
                 QIODevice::OpenMode mode)
{
    QFile out(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(out.open(mode));
    out.write(reinterpret_cast<const char*>(bytes.data()) + from, static_cast<qint64>(to - from));
}

TEST_F(QtWindowTest, RewrittenFileIsShownAgainOnce)
{
    TempFile file(blocky_jpeg(64, 48, false));
    Bytes wider = blocky_jpeg(96, 48, false);
    file_changes = 0;
    run_viewer(file.path(), [&](MainWindow* window) {
        counted_procedure = window->window_class.procedure;
        window->window_class.procedure = counting_procedure;
        // A settling time shorter than the real one, yet far longer than a
        // turn of the event loop between the steps of a save.
        constexpr int SETTLE_MS = 100;
        window->watch_settle->setInterval(SETTLE_MS);
        // A save read half-written would bring up message boxes.
        handle_modal(window, [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ADD_FAILURE() << "a message box: " << (box ? box->text().toStdString() : "");
            qobject_cast<QDialog*>(modal)->done(0);
            return false;
        });
        // Written in three steps, as programs save files, the window seeing
        // each step.
        write_bytes(file.path(), wider, 0, 0, QIODevice::WriteOnly | QIODevice::Truncate);
        QCoreApplication::processEvents();
        write_bytes(file.path(), wider, 0, 100, QIODevice::WriteOnly | QIODevice::Truncate);
        QCoreApplication::processEvents();
        write_bytes(file.path(), wider, 100, wider.size(), QIODevice::Append);
        ASSERT_TRUE(wait_for([&] { return shell.picture_width == 96; }));
        EXPECT_EQ(window->client->size(), QSize(96, 48));
        // Saved again through a new file renamed over it.
        std::string twin = file.path() + ".new";
        write_bytes(twin, blocky_jpeg(32, 48, false), 0, blocky_jpeg(32, 48, false).size(),
                    QIODevice::WriteOnly);
        ASSERT_EQ(std::rename(twin.c_str(), file.path().c_str()), 0);
        ASSERT_TRUE(wait_for([&] { return shell.picture_width == 32; }));
        // And no change after: the settling timer stays idle a while.
        QElapsedTimer idle;
        idle.start();
        ASSERT_TRUE(wait_for([&] {
            if (window->watch_settle->isActive())
                idle.restart();
            return idle.elapsed() > 2 * SETTLE_MS;
        }));
    });
    EXPECT_EQ(file_changes, 2);
}

TEST_F(QtWindowTest, OpenDialogStartsInThePicturesFolderAndTakesJpegNamesInAnyCase)
{
    QTemporaryDir folder;
    for (const char* name : {"a.JPG", "b.Jpeg", "c.jfif", "d.jpe", "e.png", "f.jpg"}) {
        QFile made(folder.filePath(name));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    TempFile file(blocky_jpeg(16, 16, false));
    std::string start = folder.filePath("f.jpg").toStdString();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(start)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file.path()), QString::fromStdString(start)));
    QString directory;
    QStringList filters;
    QStringList listed;
    run_viewer(start, [&](MainWindow* window) {
        handle_modal(window, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
                return false;
            directory = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* proxy = dialog->findChild<QAbstractItemView*>("listView");
            if (model == nullptr || proxy == nullptr)
                return false;
            QModelIndex root = proxy->rootIndex();
            if (proxy->model()->rowCount(root) == 0)
                return false;  // still being read
            for (int row = 0; row < proxy->model()->rowCount(root); ++row)
                listed << proxy->model()->index(row, 0, root).data().toString();
            dialog->reject();
            return true;
        });
        action(window, CMD_OPEN)->trigger();
        ASSERT_TRUE(wait_for([&] { return !listed.isEmpty(); }));
    });
    EXPECT_EQ(directory, folder.path());
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[1].toStdString(), "All files (*)");
    listed.sort();
    EXPECT_EQ(listed.join(' ').toStdString(), "a.JPG b.Jpeg c.jfif d.jpe f.jpg");
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The real widgets, without a display; and a home of their own.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char home[] = "/tmp/orvane-home-XXXXXX";
    if (mkdtemp(home) == nullptr)
        return 1;
    test_home = home;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (test_home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (test_home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (test_home + "/.local/share").c_str(), 1);
    // The decodes on the code paths that the program's own start chooses.
    decode_paths =
        chosen_code_paths(std::getenv("ORVANE_REFERENCE"), std::getenv("ORVANE_THREADS"), 0);
    start_platform(argv[0]);
    int result = RUN_ALL_TESTS();
    stop_platform();
    QDir(QString::fromStdString(test_home)).removeRecursively();
    return result;
}
