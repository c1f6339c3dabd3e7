// The real window on Qt, without a display: start-up, title, client size,
// painted pixels, menus during a decode, drops, dialogs, scrolling, closing.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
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
#include <QFontInfo>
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
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "decoder/decoder_state.h"
#include "image/image_buffer.h"
#include "image/png_file.h"
#include "memory/memory.h"
#include "platform/qt/qt_window.h"
#include "shell/key_help.h"
#include "shell/shell_state.h"
#include "shell/viewer_main.h"
#include "support/temp_file.h"
#include "tests/shell/test_pictures.h"

namespace {

// A home of the tests' own, to see that nothing is written into it.
std::string test_home;

// Runs the program on `file` as from a terminal; `steps` run with the main
// window once the program's message loop runs (the decode of `file` runs
// before, in the shown window), and the window is closed after them if they
// leave it open.
int run_viewer(const std::string& file, const std::function<void(MainWindow*)>& steps)
{
    shell = ShellState{};
    QTimer starter;
    starter.setInterval(0);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        MainWindow* window = main_window_of(shell.main_window);
        if (window == nullptr || !window->isVisible() || QThread::currentThread()->loopLevel() == 0)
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
    std::string name = file.path().substr(file.path().rfind('/') + 1);
    name.resize(name.size() - 4);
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
        TempFile written(blocky_jpeg(240, 40, true));
        ASSERT_TRUE(QFile::copy(QFile::decodeName(written.path().c_str()),
                                QFile::decodeName(second_path.c_str())));
    }
    run_viewer(first.path(), [&](MainWindow* window) {
        drop_urls(window, {QUrl::fromLocalFile(QFile::decodeName(second_path.c_str())),
                           QUrl::fromLocalFile(QFile::decodeName(first.path().c_str()))});
        EXPECT_EQ(window->windowTitle().toStdString(),
                  "Orvane 1.1 <dr\xC3\xB6p t\xC3\xA9.jpg 240x40 444>");
        EXPECT_EQ(window->client->size(), QSize(240, 40));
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
    EXPECT_EQ(box_text,
              "Can't open https://example.org/pictures/cat.jpg...\nNo such file or directory");
}

// A kind of file the decoder does not take gets its hint under the message,
// in the box and on standard error; a FIFO is refused at once, never waited
// on.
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
    std::string hint =
        "this is a progressive JPEG; only baseline JPEG files are shown (--all-kinds shows it)";
    EXPECT_EQ(box_texts, (std::vector<std::string>{refusal + hint, "Can't open " + fifo +
                                                                       "...\nNot a regular file"}));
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

TEST_F(QtWindowTest, MenusShowTheKeysAtTheRightAndHelpKeysListsThemInColumns)
{
    std::string box_title;
    std::string box_text;
    bool fixed_pitch = false;
    run_viewer("", [&](MainWindow* window) {
        EXPECT_EQ(action(window, CMD_OPEN)->text().toStdString(), "&Open...\tCtrl+O");
        EXPECT_EQ(action(window, CMD_EXIT)->text().toStdString(), "E&xit\tCtrl+Q");
        EXPECT_EQ(action(window, CMD_GRAY_ONLY)->text().toStdString(), "&Gray only");
        QList<QAction*> help = window->menu.popups.at(2)->actions();
        ASSERT_EQ(help.size(), 2);
        EXPECT_EQ(help[0], action(window, CMD_KEYS));
        EXPECT_EQ(help[1]->text().toStdString(), "&About Orvane...\tF1");

        handle_modal(window, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr)
                return false;
            box_title = box->windowTitle().toStdString();
            box_text = box->text().toStdString();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() == box->text())
                    fixed_pitch = QFontInfo(label->font()).fixedPitch();
            }
            click_button(box, "OK");
            return true;
        });
        action(window, CMD_KEYS)->trigger();
        ASSERT_TRUE(wait_for([&] { return !box_text.empty(); }));
        ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() == nullptr; }));
    });
    EXPECT_EQ(box_title, "Keys");
    EXPECT_EQ(box_text, key_help());
    EXPECT_TRUE(fixed_pitch);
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

// The file named at start is decoded in the window already shown, empty and
// titled as without a file, so that the user sees it and can close it: a
// 20 GB file of zeros after SOI would otherwise hold an invisible program.
TEST_F(QtWindowTest, DecodeAtStartRunsInTheShownWindowAndACloseEndsTheProgram)
{
    TempFile file({0xFF, 0xD8});
    ASSERT_EQ(truncate(file.path().c_str(), 20LL << 30), 0);
    bool loop_ran = false;
    bool shown_during = false;
    std::string title_during;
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
        MainWindow* window = main_window_of(shell.main_window);
        shown_during = window->isVisible();
        title_during = window->windowTitle().toStdString();
        window->close();
        in_loop.start(0);
    });
    closer.start(0);
    shell = ShellState{};

    int code = viewer_main(file.path());

    EXPECT_TRUE(shown_during);
    EXPECT_EQ(title_during, "Orvane 1.1");
    EXPECT_FALSE(loop_ran);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shell.closed);
    EXPECT_EQ(shell.image_dib, nullptr);
    EXPECT_LT(decoder_state->input_offset, uint64_t{1} << 30);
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

// Decodes `path` as Redraw does, and waits for the new picture.
void redraw(MainWindow* window)
{
    GlobalHandle shown = shell.image_dib;
    action(window, CMD_REDRAW)->trigger();
    ASSERT_TRUE(wait_for([shown] { return !shell.decoding && shell.image_dib != shown; }));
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
    // Both at full size, and taller than the 800 x 800 screen allows.
    TempFile tall(blocky_jpeg(300, 895, false));
    TempFile shorter(blocky_jpeg(300, 860, false));
    run_viewer(tall.path(), [&](MainWindow* window) {
        QSize size = window->size();
        open_now(window, shorter.path());
        ASSERT_EQ(window->size(), size);
        int client_height = window->client->height();
        EXPECT_EQ(shell.scroll_y_max, 860 - client_height);
        EXPECT_EQ(window->bars[SB_VERT]->maximum(), 860 - client_height);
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

        // Qt's offscreen platform gives a restored window its former height
        // after the program's fit; a window manager keeps the fit.
        EXPECT_EQ(window->client->width(), 300);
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

void press_bar(QScrollBar* bar, QEvent::Type type, QPoint at)
{
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &event);
}

// Holding the button in a bar's trough pages on, as holding an arrow key
// does, until the thumb comes under the pointer; letting go stops it.
TEST_F(QtWindowTest, HoldingTheMouseInATroughRepeatsPaging)
{
    TempFile file(blocky_jpeg(300, 4000, false));
    run_viewer("", [&](MainWindow* window) {
        // Several windows tall, at full size.
        action(window, CMD_FULL_SIZE)->trigger();
        open_now(window, file.path());
        ScrollBarWidget* bar = window->bars[SB_VERT];
        ASSERT_TRUE(bar->isVisible());
        QPoint near_end(bar->width() / 2, bar->height() - bar->width() - 4);
        press_bar(bar, QEvent::MouseButtonPress, near_end);
        EXPECT_EQ(shell.scroll_y, shell.page_y);
        EXPECT_TRUE(wait_for([&] { return shell.scroll_y >= 4 * shell.page_y; })) << shell.scroll_y;
        press_bar(bar, QEvent::MouseButtonRelease, near_end);
        int32_t released_at = shell.scroll_y;
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(shell.scroll_y, released_at);
        EXPECT_EQ(bar->value(), released_at);

        // Held in the middle of the trough, paging stops at the pointer.
        QPoint middle(bar->width() / 2, bar->height() / 2);
        press_key(window, Qt::Key_Home);
        press_bar(bar, QEvent::MouseButtonPress, middle);
        ASSERT_TRUE(wait_for([&] { return shell.scroll_y >= 3 * shell.page_y; }));
        ASSERT_TRUE(wait_for([&] { return bar->part_at(middle) == QStyle::SC_ScrollBarSlider; }));
        int32_t reached = shell.scroll_y;
        idle.restart();
        while (idle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(shell.scroll_y, reached);
        EXPECT_LT(shell.scroll_y, shell.scroll_y_max);
        press_bar(bar, QEvent::MouseButtonRelease, middle);
    });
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
        // Centred on black.
        QImage shown = client_pixels(window);
        QPoint corner((shown.width() - 200) / 2, (shown.height() - 120) / 2);
        EXPECT_EQ(wrong_pixels(shown.copy(corner.x(), corner.y(), 200, 120)), 0);
        EXPECT_EQ(shown.pixel(corner.x() - 1, corner.y()), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(corner.x() + 200, corner.y() + 119), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(corner.x(), corner.y() - 1), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(corner.x() + 199, corner.y() + 120), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));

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

// The fit is for a window of normal size: a maximised one stays so, and is
// fitted to the picture when it is restored.
TEST_F(QtWindowTest, PictureOpenedInAMaximisedWindowKeepsItMaximised)
{
    TempFile first(blocky_jpeg(200, 120, false));
    TempFile second(blocky_jpeg(160, 96, true));
    run_viewer(first.path(), [&](MainWindow* window) {
        window->showMaximized();
        QRect screen = window->screen()->availableGeometry();
        ASSERT_TRUE(wait_for([&] { return window->frameGeometry() == screen; }));
        QRect maximised = window->frameGeometry();
        open_now(window, second.path());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isMaximized());
        EXPECT_EQ(window->frameGeometry(), maximised);
        EXPECT_EQ(wrong_pixels(client_pixels(window).copy(0, 0, 160, 96)), 0);

        window->showNormal();
        ASSERT_TRUE(wait_for([&] { return !window->isMaximized(); }));
        EXPECT_TRUE(wait_for([&] { return window->client->size() == QSize(160, 96); }));
    });
}

TEST_F(QtWindowTest, LeavingFullScreenGivesTheScrollPositionBack)
{
    // Taller than the window and than the 800-pixel screen, at full size.
    TempFile file(blocky_jpeg(300, 880, false));
    run_viewer(file.path(), [&](MainWindow* window) {
        press_key(window, Qt::Key_End);
        int32_t bottom = shell.scroll_y;
        ASSERT_GT(bottom, 880 - 800);
        QRect before = window->frameGeometry();
        press_key(window, Qt::Key_F11);
        ASSERT_TRUE(wait_for([&] { return window->client->height() == 800; }));
        EXPECT_EQ(shell.scroll_y, 880 - 800);
        press_key(window, Qt::Key_Escape);
        ASSERT_TRUE(wait_for([&] { return window->frameGeometry() == before; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.scroll_y, bottom);
        EXPECT_EQ(window->bars[SB_VERT]->value(), bottom);
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);
    });
}

// The bytes of the shown DIB, header to last row.
QByteArray shown_dib()
{
    const uint8_t* header = global_lock(shell.image_dib);
    QByteArray dib(
        reinterpret_cast<const char*>(header),
        static_cast<qsizetype>(DIB_BITS_OFFSET + dib_stride(header) * dib_height(header)));
    global_unlock(shell.image_dib);
    return dib;
}

// A screen that scales its pixels is viewer.xvfb_high_dpi's.
TEST_F(QtWindowTest, ZoomRepeatsEachPixel)
{
    TempFile file(blocky_jpeg(37, 21, true));
    run_viewer(file.path(), [&](MainWindow* window) {
        const uint8_t* header = global_lock(shell.image_dib);
        auto dib_colour = [&](int x, int y) {
            uint8_t index = *dib_pixel_pointer(const_cast<uint8_t*>(header), x, 20 - y);
            const uint8_t* quad = header + DIB_HEADER_SIZE + 4 * index;
            return qRgb(quad[2], quad[1], quad[0]);
        };
        for (int zoom : {1, 2, 4}) {
            while (shell.zoom < zoom)
                press_key(window, Qt::Key_Plus, Qt::ControlModifier);
            // The client is as high as the zoomed picture, and at least as
            // wide (a narrow picture's window keeps room for its menus).
            const QSize zoomed = QSize(37, 21) * zoom;
            ASSERT_TRUE(wait_for([&] {
                return window->client->height() == zoomed.height() &&
                       window->client->width() >= zoomed.width();
            }));
            QCoreApplication::processEvents();
            QImage shown = client_pixels(window).copy(QRect(QPoint(0, 0), zoomed));
            int wrong = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x)
                    wrong += shown.pixel(x, y) != dib_colour(x / zoom, y / zoom);
            }
            EXPECT_EQ(wrong, 0) << "zoom " << zoom;
        }
        global_unlock(shell.image_dib);
        EXPECT_EQ(window->windowTitle().toStdString().ends_with("> zoomed 4x"), true);
        press_key(window, Qt::Key_0, Qt::ControlModifier);
        EXPECT_EQ(window->client->height(), 21);
    });
}

TEST_F(QtWindowTest, CopyOffersThePictureAsShownAndMakesEachFormWhenAskedFor)
{
    TempFile file(blocky_jpeg(37, 21, true));
    TempFile other(blocky_jpeg(16, 16, false));
    run_viewer(file.path(), [&](MainWindow* window) {
        QApplication::clipboard()->clear();
        press_key(window, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->formats(), QStringList({"image/png", "image/bmp"}));
        // Nothing is made at the copy: a pixel changed after it shows in
        // both forms, and the PNG is the converter's file of it, byte for
        // byte.
        uint8_t* corner = dib_pixel_pointer(global_lock(shell.image_dib), 0, 20);
        *corner = static_cast<uint8_t>(*corner ^ 1);
        global_unlock(shell.image_dib);

        QByteArray converted;
        auto append = [](void* to, const uint8_t* bytes, size_t size) {
            static_cast<QByteArray*>(to)->append(reinterpret_cast<const char*>(bytes),
                                                 static_cast<qsizetype>(size));
            return true;
        };
        ASSERT_EQ(write_png(global_lock(shell.image_dib), append, &converted), 0);
        global_unlock(shell.image_dib);
        EXPECT_EQ(data->data("image/png"), converted);
        QImage png = QImage::fromData(data->data("image/png"), "PNG");
        ASSERT_EQ(png.size(), QSize(37, 21));
        EXPECT_EQ(png.format(), QImage::Format_Indexed8);
        EXPECT_EQ(wrong_pixels(png.convertToFormat(QImage::Format_RGB32)), 0);
        QByteArray bmp = data->data("image/bmp");
        QByteArray dib = shown_dib();
        ASSERT_EQ(bmp.size(), 14 + dib.size());
        EXPECT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(bmp.mid(14), dib);
        QImage read_back = QImage::fromData(bmp, "BMP");
        EXPECT_EQ(wrong_pixels(read_back.convertToFormat(QImage::Format_RGB32)), 0);

        // The window shows another picture; the clipboard keeps the copied
        // one until it is emptied, and then lets it go (the fixture checks
        // that no block is left).
        open_now(window, other.path());
        EXPECT_EQ(data->data("image/bmp").mid(14), dib);
        QApplication::clipboard()->clear();
    });
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SPACE_CAPPABLE = false;
#else
constexpr bool ADDRESS_SPACE_CAPPABLE = true;
#endif

// While it lives, the process gets at most 128 KiB of address space beyond
// what it maps now, and every allocation of 64 KiB or more is mapped afresh:
// any such allocation fails, as on a machine out of memory.
class AddressSpaceCap {
public:
    AddressSpaceCap()
    {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        getrlimit(RLIMIT_AS, &before_);
        rlimit capped = before_;
        capped.rlim_cur = mapped_bytes() + 128 * 1024;
        setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    static rlim_t mapped_bytes()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmSize:", 0) == 0)
                return std::stoull(line.substr(7)) * 1024;
        }
        return RLIM_INFINITY;
    }

    rlimit before_{};
};

// In a child process of its own, that the cap dies with: runs the viewer on
// `path` and `steps` once it is shown; the child exits 0 if they return true.
void in_capped_child(const std::string& path, const std::function<bool(MainWindow*)>& steps)
{
    // One heap for every thread: the heap of another (the start-up decode's)
    // would have room left in its reservation, which the cap cannot take.
    mallopt(M_ARENA_MAX, 1);
    bool passed = false;
    run_viewer(path, [&](MainWindow* window) { passed = steps(window); });
    // Without the destructors of the program's statics, which would take
    // down the platform a second time.
    std::fflush(nullptr);
    std::_Exit(passed ? 0 : 1);
}

// Drawing a picture the first time needs memory for its copy in the screen's
// form, or at least a strip of it; without either, the window lets go of the
// picture and says so, instead of writing through a null image.
TEST_F(QtWindowTest, PictureThatCannotBeDrawnForWantOfMemoryIsLetGoOf)
{
    if (!ADDRESS_SPACE_CAPPABLE)
        GTEST_SKIP() << "AddressSanitizer reserves the address space that the test caps";
    TempFile file(blocky_jpeg(700, 600, false));
    std::string expected_box = "out of memory...\nnot enough memory to draw " + file.path() + "\n";
    EXPECT_EXIT(in_capped_child(file.path(),
                                [&](MainWindow* window) {
                                    QCoreApplication::processEvents();
                                    std::string box;
                                    handle_modal(window, [&](QWidget* modal) {
                                        auto* message = qobject_cast<QMessageBox*>(modal);
                                        if (message == nullptr)
                                            return false;
                                        box = message->text().toStdString();
                                        click_button(message, "OK");
                                        return true;
                                    });
                                    // The first paint of a picture, with no copy
                                    // of it in the screen's form yet.
                                    forget_drawn_picture();
                                    {
                                        AddressSpaceCap cap;
                                        window->client->repaint();
                                    }
                                    wait_for([&] { return !box.empty(); });
                                    std::fprintf(stderr, "box: %s\ntitle: %s\n", box.c_str(),
                                                 window->windowTitle().toStdString().c_str());
                                    return box == expected_box && shell.image_dib == nullptr &&
                                           window->windowTitle() == "Orvane 1.1";
                                }),
                testing::ExitedWithCode(0),
                "orvane: out of memory...\norvane: not enough memory to draw ");
}

// Ctrl+C takes no memory to speak of; a form that cannot be made for want of
// it is not given, and standard error says why, the program going on.
TEST_F(QtWindowTest, CopyWithoutMemoryForItsFormsGivesNoneAndSaysWhy)
{
    if (!ADDRESS_SPACE_CAPPABLE)
        GTEST_SKIP() << "AddressSanitizer reserves the address space that the test caps";
    TempFile file(blocky_jpeg(700, 600, true));
    EXPECT_EXIT(in_capped_child(file.path(),
                                [&](MainWindow* window) {
                                    QApplication::clipboard()->clear();
                                    QByteArray png;
                                    QByteArray bmp;
                                    const QMimeData* data = nullptr;
                                    {
                                        AddressSpaceCap cap;
                                        press_key(window, Qt::Key_C, Qt::ControlModifier);
                                        data = QApplication::clipboard()->mimeData();
                                        png = data->data("image/png");
                                        bmp = data->data("image/bmp");
                                    }
                                    // With memory back, the forms are made.
                                    bool made_later =
                                        data->data("image/bmp").mid(14) == shown_dib();
                                    QApplication::clipboard()->clear();
                                    return png.isEmpty() && bmp.isEmpty() && made_later;
                                }),
                testing::ExitedWithCode(0),
                "orvane: the picture cannot be copied as image/png: out of memory\n"
                "(.*\n)?orvane: the picture cannot be copied as image/bmp: out of memory\n");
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
    TempFile file(blocky_jpeg(200, 48, false));
    Bytes wider = blocky_jpeg(240, 48, false);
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
        ASSERT_TRUE(wait_for([&] { return shell.picture_width == 240; }));
        EXPECT_EQ(window->client->size(), QSize(240, 48));
        // Saved again through a new file renamed over it.
        std::string twin = file.path() + ".new";
        write_bytes(twin, blocky_jpeg(180, 48, false), 0, blocky_jpeg(180, 48, false).size(),
                    QIODevice::WriteOnly);
        ASSERT_EQ(std::rename(twin.c_str(), file.path().c_str()), 0);
        ASSERT_TRUE(wait_for([&] { return shell.picture_width == 180; }));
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

// Handles events for `milliseconds`.
void run_for(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    wait_for([&] { return clock.elapsed() >= milliseconds; });
}

// The texts of every message box that opens, each closed at once.
void count_boxes(MainWindow* window, std::vector<std::string>& texts)
{
    handle_modal(window, [&texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box != nullptr) {
            texts.push_back(box->text().toStdString());
            box->done(0);
        }
        return false;
    });
}

const Bytes PROGRESSIVE_HEADER = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x10,
                                  0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};

TEST_F(QtWindowTest, SlowRewriteShowsTheFinalFileWithoutABoxAndARefusalWithOne)
{
    TempFile file(blocky_jpeg(200, 48, false));
    Bytes next = blocky_jpeg(240, 64, false);
    std::vector<std::string> boxes;
    run_viewer(file.path(), [&](MainWindow* window) {
        window->watch_settle->setInterval(50);
        count_boxes(window, boxes);
        // Six pieces, each pause long enough for the window to read the
        // file half-written, all within the time a failure waits.
        constexpr size_t PIECES = 6;
        write_bytes(file.path(), next, 0, 0, QIODevice::WriteOnly | QIODevice::Truncate);
        for (size_t piece = 0; piece < PIECES; ++piece) {
            run_for(150);
            write_bytes(file.path(), next, next.size() * piece / PIECES,
                        next.size() * (piece + 1) / PIECES, QIODevice::Append);
        }
        ASSERT_TRUE(wait_for([&] { return shell.picture_width == 240; }));
        std::string title = window->windowTitle().toStdString();
        std::string name = file.path().substr(file.path().rfind('/') + 1);
        EXPECT_EQ(title, "Orvane 1.1 <" + name + " 240x64  Y >");
        run_for(1500);
        EXPECT_TRUE(boxes.empty()) << boxes.front();

        // Rewritten into a kind the decoder refuses: one box, once the file
        // rests, over the picture shown before.
        write_bytes(file.path(), PROGRESSIVE_HEADER, 0, PROGRESSIVE_HEADER.size(),
                    QIODevice::WriteOnly | QIODevice::Truncate);
        ASSERT_TRUE(wait_for([&] { return !boxes.empty(); }));
        run_for(300);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(window->windowTitle().toStdString(), title);
        EXPECT_EQ(shell.picture_width, 240);
    });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], file.path() +
                            ": Marker c2 shouldn't be here!\nthis is a progressive JPEG; only "
                            "baseline JPEG files are shown (--all-kinds shows it)");
}

TEST_F(QtWindowTest, RefusedFileLeavesThePictureItsTitleAndCopyAsTheyWere)
{
    TempFile good(blocky_jpeg(200, 120, true));
    TempFile progressive(PROGRESSIVE_HEADER);
    std::vector<std::string> boxes;
    run_viewer(good.path(), [&](MainWindow* window) {
        std::string title = window->windowTitle().toStdString();
        count_boxes(window, boxes);
        drop_urls(window, {QUrl::fromLocalFile(QFile::decodeName(progressive.path().c_str()))});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(window->windowTitle().toStdString(), title);
        EXPECT_EQ(shell.file_name, good.path());
        ASSERT_NE(shell.image_dib, nullptr);
        window->client->repaint();
        EXPECT_EQ(wrong_pixels(client_pixels(window)), 0);
        QApplication::clipboard()->clear();
        press_key(window, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").size(), QSize(200, 120));
        // The clipboard lets the copied picture go once emptied.
        QApplication::clipboard()->clear();
    });
}

TEST_F(QtWindowTest, TinyPictureGetsAWindowWhoseMenuBarShowsEveryMenu)
{
    TempFile file(blocky_jpeg(1, 1, true));
    run_viewer(file.path(), [&](MainWindow* window) {
        QCoreApplication::processEvents();
        QMenuBar* bar = window->menu_bar;
        for (QMenu* popup : window->menu.popups) {
            QRect place = bar->actionGeometry(popup->menuAction());
            EXPECT_FALSE(place.isEmpty()) << popup->title().toStdString();
            EXPECT_LE(place.right(), bar->width()) << popup->title().toStdString();
        }
        // The picture at the top left, the background beside it.
        QImage shown = client_pixels(window);
        EXPECT_EQ(wrong_pixels(shown.copy(0, 0, 1, 1)), 0);
        EXPECT_EQ(shown.pixel(shown.width() - 1, 0), window->palette().color(QPalette::Base).rgb());
    });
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
    // A death test's child runs this program afresh, with its own platform.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
