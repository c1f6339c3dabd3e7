// Fitting the window, painting bands of the picture, scrolling.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>

#include "tests/shell/shell_test.h"

namespace {

// Checks the window's geometry: how it is fitted to a picture, how bars and scroll ranges follow,
// and which picture pixels a paint puts where. Starting with a picture decodes and fits it, scroll
// codes, keys, wheel and dragging then move shell.scroll_x and shell.scroll_y within their maxima,
// and a paint turns that position into a blit on the recording platform, whose pixels are compared
// with scripted_colour. Screen size, minimum width and the frame switch are set before the start
// because the first fit uses them. Resizing the client comes before scrolling, since the ranges
// depend on the client's size.
class DisplayTest : public ShellTest {};

// The desktop of the recording platform: frames of 4, caption and menu bar
// of 20, scroll bars of 16.
struct FitCase {
    const char* name;
    int32_t screen_width, screen_height;
    int32_t picture_width, picture_height;
    // The outer size, so it includes frame, caption, menu bar and any scroll bars. For 640 x 480
    // that is 640 + 8 by 480 + 8 + 40, or 648 x 528.
    int32_t window_width, window_height;
    bool horizontal_bar, vertical_bar;
    // Picture size less client size, and 0 where the picture fits. With a 744 x 504 client, a 1000
    // x 700 picture gives 256 and 196.
    int32_t scroll_x_max, scroll_y_max;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

// The limit is the screen less 48 each way. One column past it, 969 + 8 is cut to 976 and the
// horizontal bar adds 16 to the height: 300 + 48 + 16 = 364, with 1 column left to scroll. In the
// last row the height is cut to 720, the client is 672 high, and 900 - 672 leaves 228.
const FitCase FIT_CASES[] = {
    {"fits", 1024, 768, 640, 480, 648, 528, false, false, 0, 0},
    // Limits 752 x 552, each with a bar of 16 added; the client is 744 x 504.
    {"too big both ways", 800, 600, 1000, 700, 768, 568, true, true, 256, 196},
    // 968 + 8 is exactly the limit of 1024 - 48.
    {"width at the limit", 1024, 768, 968, 300, 976, 348, false, false, 0, 0},
    {"one column too wide", 1024, 768, 969, 300, 976, 364, true, false, 1, 0},
    {"too tall only", 1024, 768, 300, 900, 324, 720, false, true, 0, 228},
};

class FitTest : public ShellCaseTest<FitCase> {};

TEST_P(FitTest, FitsTheWindowToThePicture)
{
    const FitCase& c = GetParam();
    // Set before the start, because the window is fitted while the program starts.
    platform.screen_width = c.screen_width;
    platform.screen_height = c.screen_height;
    start_with_picture(c.picture_width, c.picture_height);

    Rect frame = platform.window_rect;
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.top, 10);
    EXPECT_EQ(frame.right - frame.left, c.window_width);
    EXPECT_EQ(frame.bottom - frame.top, c.window_height);
    EXPECT_EQ(platform.bars[SB_HORZ].shown, c.horizontal_bar);
    EXPECT_EQ(platform.bars[SB_VERT].shown, c.vertical_bar);
    EXPECT_EQ(platform.bars[SB_HORZ].maximum, c.scroll_x_max);
    EXPECT_EQ(platform.bars[SB_VERT].maximum, c.scroll_y_max);
    // With a bar shown, the client is smaller than the picture in at least one direction, so the
    // sizes are compared just for pictures that fit.
    if (!c.horizontal_bar && !c.vertical_bar) {
        EXPECT_EQ(platform.client_width, c.picture_width);
        EXPECT_EQ(platform.client_height, c.picture_height);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FitTest, ::testing::ValuesIn(FIT_CASES), case_name<FitCase>);

// Starts on the case's picture, then decodes it again: the window must not
// move or change.
void expect_same_fit_later(const FitCase& c)
{
    platform.screen_width = c.screen_width;
    platform.screen_height = c.screen_height;
    scripted_decodes.push_back({.width = c.picture_width, .height = c.picture_height});
    // Started directly with a queued outcome, so the first fit happens on the path a file named at
    // start takes. The redraw below goes through a window that already exists.
    viewer_main("picture.jpg");
    Rect first = platform.window_rect;
    std::pair<int32_t, int32_t> client{platform.client_width, platform.client_height};

    // The first outcome was used up by the start, so the redraw needs one of its own with the same
    // size.
    scripted_decodes.push_back({.width = c.picture_width, .height = c.picture_height});
    send_message(platform.window, WM_COMMAND, CMD_REDRAW, 0);

    EXPECT_EQ(platform.window_rect.left, first.left);
    EXPECT_EQ(platform.window_rect.top, first.top);
    EXPECT_EQ(platform.window_rect.right, first.right);
    EXPECT_EQ(platform.window_rect.bottom, first.bottom);
    // Compared besides the outer frame, because a bar that came or went would change the client
    // while the frame stayed the same.
    EXPECT_EQ(std::make_pair(platform.client_width, platform.client_height), client);
}

TEST_P(FitTest, FitAtStartIsTheFitOfALaterRedraw)
{
    expect_same_fit_later(GetParam());
}

TEST_P(FitTest, FitAtStartIsTheFitOfALaterRedrawWhenTheFrameIsToldOnShow)
{
    // Set before the window is made. The first fit then can't count on knowing the real frame from
    // the beginning, and still has to end at the same place as a later one.
    platform.frame_told_on_show = true;
    expect_same_fit_later(GetParam());
}

TEST_F(DisplayTest, NewPictureStartsAtTheTopLeft)
{
    platform.screen_width = 800;
    platform.screen_height = 600;
    start_with_picture(1000, 700);
    scroll(SB_VERT, SB_THUMBPOSITION, 150);
    scroll(SB_HORZ, SB_THUMBPOSITION, 90);
    // Makes sure the picture really was scrolled, or the zeros checked after the redraw would
    // prove nothing.
    ASSERT_EQ(shell.scroll_y, 150);

    scripted_decodes.push_back({.width = 1000, .height = 700});
    command(CMD_REDRAW);

    EXPECT_EQ(shell.scroll_x, 0);
    EXPECT_EQ(shell.scroll_y, 0);
    // The bars keep a position of their own in the platform, so resetting the shell's two fields
    // alone would leave the thumbs where they were.
    EXPECT_EQ(platform.bars[SB_VERT].position, 0);
    EXPECT_EQ(platform.bars[SB_HORZ].position, 0);
}

TEST_F(DisplayTest, MinimisedWindowKeepsItsSize)
{
    start_with_picture(200, 100);
    Rect before = platform.window_rect;
    // The redraw brings a larger picture while the window is an icon. The shell has to take its
    // size, checked below, without resizing the window.
    platform.iconic = true;
    scripted_decodes.push_back({.width = 600, .height = 400});
    command(CMD_REDRAW);

    EXPECT_EQ(platform.window_rect.right, before.right);
    EXPECT_EQ(platform.window_rect.bottom, before.bottom);
    EXPECT_EQ(shell.picture_width, 600);
    EXPECT_EQ(shell.picture_height, 400);
}

// A second picture whose window has the size of the first one's: the move
// sends no WM_SIZE, and the ranges must follow the new picture all the same.
struct RefitCase {
    const char* name;
    int32_t first_width, first_height;
    int32_t second_width, second_height;
    // For a 300 x 672 client, 1000 - 672 leaves 328 rows. With both bars the client is 968 x 672,
    // so 1500 x 2000 leaves 532 and 1328.
    int32_t scroll_x_max, scroll_y_max;  // of the second picture
};

void PrintTo(const RefitCase& c, std::ostream* out)
{
    *out << c.name;
}

// On 1024 x 768 the window limits are 976 x 720: the client is 300 x 672
// beside a vertical bar, 968 x 672 with both bars.
const RefitCase REFIT_CASES[] = {
    {"tall then shorter", 300, 2000, 300, 1000, 0, 328},
    {"wide then turned", 2000, 1500, 1500, 2000, 532, 1328},
};

class RefitTest : public ShellCaseTest<RefitCase> {};

TEST_P(RefitTest, RangesFollowAPictureThatKeepsTheWindowSize)
{
    const RefitCase& c = GetParam();
    start_with_picture(c.first_width, c.first_height);
    // Moves away from the top, so the check for 0 after the redraw shows a real reset.
    scroll(SB_VERT, SB_THUMBPOSITION, 200);
    Rect before = platform.window_rect;
    size_t sizes_before = platform.sizes_sent.size();

    scripted_decodes.push_back({.width = c.second_width, .height = c.second_height});
    command(CMD_REDRAW);

    // These three assertions confirm the situation the test is about: same frame and no WM_SIZE.
    // If the redraw resized the window, the ranges could be right merely because of that message.
    ASSERT_EQ(platform.window_rect.right, before.right);
    ASSERT_EQ(platform.window_rect.bottom, before.bottom);
    ASSERT_EQ(platform.sizes_sent.size(), sizes_before) << "the platform sent a WM_SIZE";
    EXPECT_EQ(shell.scroll_x_max, c.scroll_x_max);
    EXPECT_EQ(shell.scroll_y_max, c.scroll_y_max);
    EXPECT_EQ(platform.bars[SB_HORZ].maximum, c.scroll_x_max);
    EXPECT_EQ(platform.bars[SB_VERT].maximum, c.scroll_y_max);
    EXPECT_EQ(shell.scroll_y, 0);
    // The last rows are reachable.
    scroll(SB_VERT, SB_THUMBPOSITION, 100000);
    // Asking for far more than the maximum stops at it, and position plus client height must then
    // reach the picture's height. In the first case that is 328 + 672 = 1000.
    EXPECT_EQ(shell.scroll_y + platform.client_height, c.second_height);
}

INSTANTIATE_TEST_SUITE_P(Table, RefitTest, ::testing::ValuesIn(REFIT_CASES), case_name<RefitCase>);

struct ExactFitCase {
    const char* name;
    // The size of the first picture, which leaves the window with one bar. The picture under test
    // replaces it.
    int32_t client_width, client_height;
};

void PrintTo(const ExactFitCase& c, std::ostream* out)
{
    *out << c.name;
}

// A 150 x 500 picture, the window left by a taller one with its vertical
// bar, or by a wider one with its horizontal bar.
const ExactFitCase EXACT_FIT_CASES[] = {
    {"after a taller picture", 150, 1000},
    {"after a wider picture", 900, 500},
};

class ExactFitTest : public ShellCaseTest<ExactFitCase> {};

TEST_P(ExactFitTest, BarsSettleWhenThePictureFitsButForOneBar)
{
    const ExactFitCase& c = GetParam();
    start_with_picture(c.client_width, c.client_height);
    scripted_decodes.push_back({.width = 150, .height = 500});
    command(CMD_REDRAW);
    // A bar kept from the first picture takes room from the client, which can make the other bar
    // seem needed, although neither is once both are gone. The flag shows whether the layout kept
    // going round instead of settling.
    ASSERT_FALSE(platform.layout_runaway);
    EXPECT_EQ(platform.client_width, 150);
    EXPECT_EQ(platform.client_height, 500);
    EXPECT_FALSE(platform.bars[SB_VERT].shown);
    EXPECT_FALSE(platform.bars[SB_HORZ].shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ExactFitTest, ::testing::ValuesIn(EXACT_FIT_CASES),
                         case_name<ExactFitCase>);

TEST_F(DisplayTest, PictureDecodedWhileMinimisedIsFittedOnRestore)
{
    start_with_picture(300, 2000);
    // Within the range of the first picture, 2000 - 672 = 1328, but beyond the 328 that the next
    // one allows.
    scroll(SB_VERT, SB_THUMBPOSITION, 1200);
    minimise_window();
    scripted_decodes.push_back({.width = 300, .height = 1000});
    command(CMD_REDRAW);
    // The new picture is already there, yet position 1200 stays until the window has a size to fit
    // again. Ranges and position are settled on restore.
    ASSERT_EQ(shell.scroll_y, 1200) << "a minimised window is not scrolled";

    restore_window();

    EXPECT_EQ(shell.scroll_y, 0);
    EXPECT_EQ(shell.scroll_y_max, 1000 - platform.client_height);
    EXPECT_EQ(platform.bars[SB_VERT].maximum, shell.scroll_y_max);
    EXPECT_EQ(platform.bars[SB_VERT].position, 0);
    paint_whole_client();
    // The painted pixel shows that the restored window really draws from the picture's first row,
    // and that the fields and the bars are not merely reset.
    EXPECT_EQ(platform.pixel(0, 0), scripted_colour(0, 0));
}

TEST_F(DisplayTest, FullScreenFillsTheScreenAndGivesTheWindowBack)
{
    start_with_picture(640, 480);
    Rect window = platform.window_rect;

    command(CMD_FULL_SCREEN);
    // Full screen has no frame, caption or menu bar, so the client is the whole 1024 x 768 screen,
    // and a 640 x 480 picture needs no bars.
    EXPECT_EQ(platform.client_width, 1024);
    EXPECT_EQ(platform.client_height, 768);
    EXPECT_FALSE(platform.bars[SB_VERT].shown);
    // A taller picture shown meanwhile scrolls within the screen.
    scripted_decodes.push_back({.width = 640, .height = 1000});
    command(CMD_REDRAW);
    EXPECT_EQ(platform.window_rect.bottom, 768);
    // In full screen 768 rows are visible, which leaves 232 to scroll. Back in the window the
    // client is 672 high and the maximum becomes 328.
    EXPECT_EQ(shell.scroll_y_max, 1000 - 768);

    send_message(platform.window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(platform.full_screen);
    // Back in a window, the picture shown is fitted.
    EXPECT_EQ(platform.window_rect.left, window.left);
    // The window comes back at its old corner, but its height is that of the picture shown now:
    // 1000 rows are cut to the limit of 768 - 48 = 720, not the 528 it had for the first picture.
    EXPECT_EQ(platform.window_rect.bottom - platform.window_rect.top, 720);
    EXPECT_EQ(shell.scroll_y_max, 1000 - platform.client_height);

    command(CMD_FULL_SCREEN);
    command(CMD_FULL_SCREEN);
    EXPECT_FALSE(platform.full_screen);
    EXPECT_EQ(platform.window_rect.bottom - platform.window_rect.top, 720);
}

// Full screen shows more of the picture, which clamps the scroll position;
// back in the window, the position from before is given back, unless the
// user scrolled meanwhile.
TEST_F(DisplayTest, LeavingFullScreenGivesTheScrollPositionBack)
{
    start_with_picture(600, 1000);
    scroll(SB_VERT, SB_THUMBPOSITION, shell.scroll_y_max);
    int32_t bottom = shell.scroll_y;
    // The window's maximum of 328 has to lie beyond the 232 of full screen, or entering full
    // screen would clamp nothing and the test would show nothing.
    ASSERT_GT(bottom, 1000 - 768);

    command(CMD_FULL_SCREEN);
    EXPECT_EQ(shell.scroll_y, 1000 - 768);
    command(CMD_FULL_SCREEN);
    EXPECT_EQ(shell.scroll_y, bottom);
    EXPECT_EQ(platform.bars[SB_VERT].position, bottom);

    command(CMD_FULL_SCREEN);
    // A scroll by the user makes the new position the valid one. Leaving full screen must then
    // keep 100 and not bring back the remembered 328.
    scroll(SB_VERT, SB_THUMBPOSITION, 100);
    command(CMD_FULL_SCREEN);
    EXPECT_EQ(shell.scroll_y, 100);
}

// Presses at the first point, moves through the others and releases at the last one. The list must
// hold at least one point, since the first is read without a check.
void drag(std::initializer_list<Point> points)
{
    const Point* at = points.begin();
    send_message(platform.window, WM_LBUTTONDOWN, MK_LBUTTON, lparam_of(*at));
    for (++at; at != points.end(); ++at)
        send_message(platform.window, WM_MOUSEMOVE, MK_LBUTTON, lparam_of(*at));
    send_message(platform.window, WM_LBUTTONUP, 0, lparam_of(*(points.end() - 1)));
}

struct DragCase {
    const char* name;
    // A copied case shares the point array of the row it came from. The rows therefore have to
    // outlive the tests, as they do at namespace scope.
    std::initializer_list<Point> points;
    int32_t expected_x, expected_y;  // from (300, 300), maxima 600 x 600
};

void PrintTo(const DragCase& c, std::ostream* out)
{
    *out << c.name;
}

// The picture follows the pointer, so the scroll position moves the other way: from 200 to 150
// adds 50 to x. The third row shows that the distance counts from the press and not from the last
// move: 300 + 390 is still beyond 600, whereas stepping back 500 from the clamped 600 would give
// 100.
const DragCase DRAG_CASES[] = {
    {"up and left", {{200, 200}, {150, 120}}, 350, 380},
    {"down to the top edge", {{10, 10}, {60, 390}}, 250, 0},
    {"beyond the right edge and back", {{390, 200}, {-500, 200}, {0, 200}}, 600, 300},
    {"out of the window and back", {{100, 100}, {100, -200}, {100, 100}}, 300, 300},
};

class DragTest : public ShellCaseTest<DragCase> {};

TEST_P(DragTest, DraggingMovesThePictureWithinTheScrollRanges)
{
    const DragCase& c = GetParam();
    start_with_picture(1000, 1000);
    // A 400 x 400 client leaves 600 to scroll each way. The test ends here if the size can't be
    // reached, as the expected positions depend on it.
    ASSERT_TRUE(resize_client(400, 400));
    scroll(SB_VERT, SB_THUMBPOSITION, 300);
    scroll(SB_HORZ, SB_THUMBPOSITION, 300);

    drag(c.points);

    EXPECT_EQ(shell.scroll_x, c.expected_x);
    EXPECT_EQ(shell.scroll_y, c.expected_y);
    EXPECT_EQ(platform.bars[SB_HORZ].position, c.expected_x);
    EXPECT_EQ(platform.bars[SB_VERT].position, c.expected_y);
}

INSTANTIATE_TEST_SUITE_P(Table, DragTest, ::testing::ValuesIn(DRAG_CASES), case_name<DragCase>);

TEST_F(DisplayTest, MovingWithoutTheButtonHeldMovesNothing)
{
    start_with_picture(1000, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    send_message(platform.window, WM_MOUSEMOVE, 0, lparam_of(Point{100, 100}));
    send_message(platform.window, WM_LBUTTONUP, 0, lparam_of(Point{100, 100}));
    // The button flag alone must not start a drag: no press came before this move, so there is no
    // point to measure from.
    send_message(platform.window, WM_MOUSEMOVE, MK_LBUTTON, lparam_of(Point{}));
    EXPECT_EQ(shell.scroll_x, 0);
    EXPECT_EQ(shell.scroll_y, 0);
    EXPECT_TRUE(platform.scrolls.empty());
}

// Every client pixel of `update` shows picture column x + scroll_x and row
// y + scroll_y from the top, or the background where there is no picture;
// every pixel outside `update` is as it was.
void expect_mapped(const Rect& update, int32_t picture_width, int32_t picture_height)
{
    // Counts all wrong pixels, while just the first few are reported one by one.
    int wrong = 0;
    for (int32_t y = 0; y < platform.client_height; ++y) {
        for (int32_t x = 0; x < platform.client_width; ++x) {
            int32_t column = x + shell.scroll_x;
            int32_t row = y + shell.scroll_y;
            // Left and top belong to the rectangle, right and bottom do not, so neighbouring
            // rectangles share no pixel.
            bool updated =
                x >= update.left && x < update.right && y >= update.top && y < update.bottom;
            // Upper bounds are enough, because neither the client coordinates nor the scroll
            // positions go below 0.
            bool inside = column < picture_width && row < picture_height;
            uint32_t expected = !updated ? UNPAINTED
                                : inside ? scripted_colour(column, row)
                                         : BACKGROUND;
            // The counter goes up just when the pixel differs, because && skips its right side
            // otherwise. A broken paint thus gives five messages and a total, not one message for
            // each of many thousand pixels.
            if (platform.pixel(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DisplayTest, PaintDrawsOnlyTheRowsOfTheUpdateRectangle)
{
    start_with_picture(640, 480);
    ASSERT_TRUE(resize_client(640, 300));
    scroll(SB_VERT, SB_THUMBPOSITION, 100);
    // Drops blits made during the start and the scrolling, so that the single one expected below
    // is that of this paint.
    platform.blits.clear();

    Rect update{0, 0, 640, 300};
    paint(update);

    ASSERT_EQ(platform.blits.size(), 1u);
    const BlitCall& blit = platform.blits[0];
    EXPECT_EQ(blit.x, 0);
    EXPECT_EQ(blit.y, 0);
    EXPECT_EQ(blit.width, 640);
    EXPECT_EQ(blit.height, 300);
    EXPECT_EQ(blit.source_x, 0);
    // DIB rows count from the bottom. Rows 100 to 399 from the top are visible, and row 399 is
    // scan 479 - 399 = 80.
    EXPECT_EQ(blit.first_scan, 80);  // 480 - 300 - 100
    EXPECT_EQ(blit.scan_count, 300);
    expect_mapped(update, 640, 480);
}

struct BandCase {
    const char* name;
    int32_t picture_width, picture_height;
    int32_t client_width, client_height;
    int32_t scroll_x, scroll_y;
    // In client coordinates, so the scroll position has to be added to get from here to the
    // picture.
    Rect update;
};

void PrintTo(const BandCase& c, std::ostream* out)
{
    *out << c.name;
}

// The rows cover rectangles inside, across and wholly outside the picture. In the second one,
// columns 50 to 199 of rows 40 to 99 show the picture and the rest of the rectangle shows the
// background.
const BandCase BAND_CASES[] = {
    {"strip in the middle", 640, 480, 640, 300, 0, 60, {0, 120, 640, 160}},
    {"enlarged, reaching below the picture", 200, 100, 400, 300, 0, 0, {50, 40, 350, 250}},
    {"enlarged, beside the picture", 200, 100, 400, 300, 0, 0, {250, 0, 400, 300}},
    {"enlarged, below the picture", 200, 100, 400, 300, 0, 0, {0, 150, 400, 300}},
    {"scrolled across, taller client", 1000, 100, 400, 300, 200, 0, {100, 50, 300, 200}},
    {"scrolled down, wider client", 100, 1000, 300, 400, 0, 400, {20, 100, 250, 390}},
};

class BandTest : public ShellCaseTest<BandCase> {};

TEST_P(BandTest, PaintPlacesEveryPictureRowAndKeepsTheBackgroundElsewhere)
{
    const BandCase& c = GetParam();
    start_with_picture(c.picture_width, c.picture_height);
    ASSERT_TRUE(resize_client(c.client_width, c.client_height));
    scroll(SB_HORZ, SB_THUMBPOSITION, c.scroll_x);
    scroll(SB_VERT, SB_THUMBPOSITION, c.scroll_y);
    // A clamped position would still be painted consistently, and the row would then test
    // something other than it says, so both are checked first.
    ASSERT_EQ(shell.scroll_x, c.scroll_x);
    ASSERT_EQ(shell.scroll_y, c.scroll_y);

    paint(c.update);

    expect_mapped(c.update, c.picture_width, c.picture_height);
}

INSTANTIATE_TEST_SUITE_P(Table, BandTest, ::testing::ValuesIn(BAND_CASES), case_name<BandCase>);

TEST_F(DisplayTest, PictureTheTitleNamesIsPaintedAfterAFailedDecode)
{
    start_with_picture(64, 64);
    scripted_decodes.push_back({.error = "Not a JPEG file...\n"});
    testing::internal::CaptureStderr();
    command(CMD_REDRAW);
    testing::internal::GetCapturedStderr();

    paint_whole_client();

    EXPECT_EQ(platform.title, "Orvane 1.1 <picture.jpg 64x64  Y >");
    EXPECT_EQ(platform.pixel(0, 0), scripted_colour(0, 0));
    EXPECT_EQ(platform.pixel(63, 63), scripted_colour(63, 63));
}

TEST_F(DisplayTest, PictureShownStaysOnScreenWhileTheNextDecodes)
{
    start_with_picture(64, 64);
    uint32_t during = 0;
    // The pixel is taken inside the callback, as that is the moment when the next decode is
    // running. Afterwards the screen would show what came of that decode.
    platform.pending.push_back([&] {
        paint_whole_client();
        during = platform.pixel(10, 10);
    });
    scripted_decodes.push_back({.width = 64, .height = 64, .error = "Not a JPEG file...\n"});
    testing::internal::CaptureStderr();
    command(CMD_REDRAW);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(during, scripted_colour(10, 10));
}

// The recording desktop's menu bar and caption want a client of 160.
struct NarrowCase {
    const char* name;
    int32_t picture_width, picture_height;
    // The client width that the platform reports as needed by menu bar and caption, set before the
    // start like the screen size.
    int32_t minimum_width;
    int32_t window_width;
};

void PrintTo(const NarrowCase& c, std::ostream* out)
{
    *out << c.name;
}

// A minimum of 160 gives an outer width of 168 with the frame, and a 300-wide picture is past it
// at 308. A minimum of 2000 can't be met on this screen, so the limit of 1024 - 48 = 976 wins.
const NarrowCase NARROW_CASES[] = {
    {"one pixel", 1, 1, 160, 168},
    {"seven by five", 7, 5, 160, 168},
    {"as wide as the minimum", 160, 30, 160, 168},
    {"wider than the minimum", 300, 200, 160, 308},
    // 51 + 8 + the bar's 16 of a picture taller than the screen allows, widened.
    {"narrow and too tall", 51, 1201, 160, 168},
    {"minimum beyond the screen", 20, 20, 2000, 976},
};

class NarrowTest : public ShellCaseTest<NarrowCase> {};

TEST_P(NarrowTest, ClientIsNoNarrowerThanTheMenuBarAndCaptionNeed)
{
    const NarrowCase& c = GetParam();
    platform.minimum_client_width = c.minimum_width;
    start_with_picture(c.picture_width, c.picture_height);

    EXPECT_EQ(platform.window_rect.right - platform.window_rect.left, c.window_width);
    EXPECT_FALSE(platform.bars[SB_HORZ].shown);
    EXPECT_EQ(platform.bars[SB_HORZ].maximum, 0);
    paint_whole_client();
    // The picture at the top left, the background beside it.
    EXPECT_EQ(platform.pixel(0, 0), scripted_colour(0, 0));
    // Background beside the picture exists just where the client is wider. Without this condition
    // the check would read a picture pixel or go past the client's edge.
    if (platform.client_width > c.picture_width) {
        EXPECT_EQ(platform.pixel(c.picture_width, 0), BACKGROUND);
        EXPECT_EQ(platform.pixel(platform.client_width - 1, 0), BACKGROUND);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NarrowTest, ::testing::ValuesIn(NARROW_CASES),
                         case_name<NarrowCase>);

struct ScrollCase {
    const char* name;
    ScrollBar bar;
    int32_t start;
    uintptr_t code;
    // Used by the thumb codes. The other rows leave it at 0.
    int32_t thumb;
    int32_t expected;
};

void PrintTo(const ScrollCase& c, std::ostream* out)
{
    *out << c.name;
}

// A 1000 x 1000 picture in a 400 x 400 client: maxima 600, pages 100. A
// 520-wide one leaves a horizontal maximum of 120.
const ScrollCase SCROLL_CASES[] = {
    {"line up from 4 stops at 0", SB_VERT, 4, SB_LINEUP, 0, 0},
    {"line down", SB_VERT, 100, SB_LINEDOWN, 0, 108},
    {"line left", SB_HORZ, 100, SB_LINELEFT, 0, 92},
    {"page down is a quarter of the client", SB_VERT, 0, SB_PAGEDOWN, 0, 100},
    {"page up", SB_VERT, 250, SB_PAGEUP, 0, 150},
    {"page right stops at the maximum", SB_HORZ, 550, SB_PAGERIGHT, 0, 600},
    {"thumb track leaves the picture", SB_VERT, 40, SB_THUMBTRACK, 300, 40},
    {"thumb position", SB_VERT, 40, SB_THUMBPOSITION, 300, 300},
    {"thumb position beyond the maximum", SB_HORZ, 0, SB_THUMBPOSITION, 900, 600},
    {"top does nothing", SB_VERT, 40, SB_TOP, 0, 40},
    {"bottom does nothing", SB_VERT, 40, SB_BOTTOM, 0, 40},
    {"end of scrolling does nothing", SB_HORZ, 40, SB_ENDSCROLL, 0, 40},
};

class ScrollTest : public ShellCaseTest<ScrollCase> {};

TEST_P(ScrollTest, ScrollCodesMoveThePictureByTheirSteps)
{
    const ScrollCase& c = GetParam();
    start_with_picture(1000, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    scroll(c.bar, SB_THUMBPOSITION, c.start);
    // A reference, so the same name shows the position before and after the scroll code is sent.
    int32_t& position = c.bar == SB_VERT ? shell.scroll_y : shell.scroll_x;
    ASSERT_EQ(position, c.start);
    // Moving to the start position was itself recorded as a scroll, and must not be counted with
    // the one under test.
    platform.scrolls.clear();

    scroll(c.bar, c.code, c.thumb);

    EXPECT_EQ(position, c.expected);
    EXPECT_EQ(platform.bars[c.bar].position, c.expected);
    // The screen contents move against the position: going from 100 to 108 shifts them by -8. From
    // 4 a line up can go just 4 back, so the shift is 4 and not the usual step of 8.
    int32_t moved = c.start - c.expected;
    if (moved == 0) {
        // A code that changes nothing must not ask the platform to shift the window at all, not
        // even by 0.
        EXPECT_TRUE(platform.scrolls.empty());
    } else {
        ASSERT_EQ(platform.scrolls.size(), 1u);
        std::pair<int32_t, int32_t> shift =
            c.bar == SB_VERT ? std::pair{0, moved} : std::pair{moved, 0};
        EXPECT_EQ(platform.scrolls[0], shift);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollTest, ::testing::ValuesIn(SCROLL_CASES),
                         case_name<ScrollCase>);

// A paint that finds no memory to draw with: the window lets go of the
// picture, and once the paint is over shows the window of no picture and
// says why, naming the file.
TEST_F(DisplayTest, PictureThatCannotBeDrawnIsLetGoOfAndReported)
{
    // A small screen, so the picture gets both bars and their disappearance can be checked later.
    platform.screen_width = 400;
    platform.screen_height = 300;
    start_with_picture(600, 500);
    ASSERT_TRUE(platform.bars[SB_VERT].shown);
    platform.drawing_fails = true;
    testing::internal::CaptureStderr();
    paint_whole_client();
    EXPECT_EQ(shell.image_dib, nullptr);
    EXPECT_TRUE(platform.message_boxes.empty()) << "no box inside the paint";

    // The report waits in the message queue until the paint has returned. This handles it, and the
    // box, the bare title and the loss of the bars follow from it.
    dispatch_pending_messages();
    std::string error_output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform.message_boxes,
              std::vector<std::string>{
                  "Orvane 1.1|out of memory...\nnot enough memory to draw picture.jpg\n"});
    EXPECT_EQ(error_output,
              "orvane: out of memory...\norvane: not enough memory to draw picture.jpg\n");
    EXPECT_EQ(platform.title, "Orvane 1.1");
    EXPECT_FALSE(platform.bars[SB_VERT].shown);
    EXPECT_FALSE(platform.bars[SB_HORZ].shown);
    size_t blits = platform.blits.size();
    paint_whole_client();
    // With the picture gone a further paint makes no blit. It must not try again to draw, which
    // would fail and report once more.
    EXPECT_EQ(platform.blits.size(), blits);
    send_message(platform.window, WM_KEYDOWN, 'C', MK_CONTROL);
    EXPECT_TRUE(platform.clipboard.empty());
}

TEST_F(DisplayTest, ThumbBeyondASmallMaximumStopsThere)
{
    start_with_picture(520, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    scroll(SB_HORZ, SB_THUMBPOSITION, 150);
    // 520 - 400 leaves 120, so a thumb at 150 is cut to 120, and the contents shift by the
    // distance really moved and not by the one asked for.
    EXPECT_EQ(shell.scroll_x, 120);
    ASSERT_EQ(platform.scrolls.size(), 1u);
    EXPECT_EQ(platform.scrolls[0], (std::pair<int32_t, int32_t>{-120, 0}));
}

TEST_F(DisplayTest, ResizingClampsTheScrollPositionAndNewPages)
{
    start_with_picture(1000, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    scroll(SB_VERT, SB_THUMBPOSITION, 550);
    scroll(SB_HORZ, SB_THUMBPOSITION, 100);

    ASSERT_TRUE(resize_client(600, 800));

    // 1000 - 800 leaves 200 rows, so the position of 550 comes back to 200. Across, 1000 - 600
    // leaves 400, and 100 may stay.
    EXPECT_EQ(shell.scroll_y_max, 200);
    EXPECT_EQ(shell.scroll_y, 200);
    EXPECT_EQ(shell.scroll_x, 100);  // still within 0 .. 400
    EXPECT_EQ(platform.bars[SB_VERT].position, 200);
    scroll(SB_VERT, SB_PAGEUP);
    EXPECT_EQ(shell.scroll_y, 0);  // a page is now 200 rows
    scroll(SB_HORZ, SB_PAGERIGHT);
    // A page across is a quarter of the new width, 600 / 4 = 150, so 100 becomes 250.
    EXPECT_EQ(shell.scroll_x, 250);
}

TEST_F(DisplayTest, ResizingLargerThanThePictureHidesTheBars)
{
    start_with_picture(1000, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    // Confirms that a bar was there before, or its absence after the second resize would show
    // nothing.
    ASSERT_TRUE(platform.bars[SB_VERT].shown);
    ASSERT_TRUE(resize_client(1200, 1100));
    EXPECT_FALSE(platform.bars[SB_VERT].shown);
    EXPECT_FALSE(platform.bars[SB_HORZ].shown);
    EXPECT_EQ(shell.scroll_x_max, 0);
}

struct KeyCase {
    const char* name;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    int32_t expected_x, expected_y;  // from (300, 300)
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Arrows move by 8, page keys by a quarter of the 400-pixel client, and a wheel notch of 120 by
// 24. A negative wheel value is sent as a large unsigned number, so the shell has to read it back
// as signed. Shift is passed in lparam and turns the wheel sideways: 300 - 24 = 276.
const KeyCase KEY_CASES[] = {
    {"down arrow", WM_KEYDOWN, VK_DOWN, 0, 300, 308},
    {"up arrow", WM_KEYDOWN, VK_UP, 0, 300, 292},
    {"right arrow", WM_KEYDOWN, VK_RIGHT, 0, 308, 300},
    {"left arrow", WM_KEYDOWN, VK_LEFT, 0, 292, 300},
    {"page down", WM_KEYDOWN, VK_NEXT, 0, 300, 400},
    {"page up", WM_KEYDOWN, VK_PRIOR, 0, 300, 200},
    {"home", WM_KEYDOWN, VK_HOME, 0, 300, 0},
    {"end", WM_KEYDOWN, VK_END, 0, 300, 600},
    {"other key", WM_KEYDOWN, 'A', 0, 300, 300},
    {"wheel down", WM_MOUSEWHEEL, static_cast<uintptr_t>(-120), 0, 300, 324},
    {"wheel up two notches", WM_MOUSEWHEEL, 240, 0, 300, 252},
    {"wheel with shift", WM_MOUSEWHEEL, 120, MK_SHIFT, 276, 300},
    {"horizontal wheel right", WM_MOUSEHWHEEL, 120, 0, 324, 300},
};

class KeyTest : public ShellCaseTest<KeyCase> {};

TEST_P(KeyTest, KeysAndWheelScrollThroughTheScrollRules)
{
    const KeyCase& c = GetParam();
    start_with_picture(1000, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    scroll(SB_VERT, SB_THUMBPOSITION, 300);
    scroll(SB_HORZ, SB_THUMBPOSITION, 300);

    send_message(platform.window, c.message, c.wparam, c.lparam);

    EXPECT_EQ(shell.scroll_x, c.expected_x);
    EXPECT_EQ(shell.scroll_y, c.expected_y);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyTest, ::testing::ValuesIn(KEY_CASES), case_name<KeyCase>);

TEST_F(DisplayTest, WheelMovementShortOfANotchAddsUp)
{
    start_with_picture(1000, 1000);
    ASSERT_TRUE(resize_client(400, 400));
    // Half a notch moves nothing yet but must be remembered. The second half completes it, and the
    // picture moves by the 24 pixels of a whole notch.
    send_message(platform.window, WM_MOUSEWHEEL, static_cast<uintptr_t>(-60), 0);
    EXPECT_EQ(shell.scroll_y, 0);
    send_message(platform.window, WM_MOUSEWHEEL, static_cast<uintptr_t>(-60), 0);
    EXPECT_EQ(shell.scroll_y, 24);
}

TEST_F(DisplayTest, FocusRepaintsWithoutErasing)
{
    start_with_picture(64, 64);
    // The start has already invalidated the window, so the counts are taken here and the effect of
    // the focus message is read as a difference.
    int invalidations = platform.invalidations;
    int erasing = platform.erasing_invalidations;

    send_message(platform.window, WM_SETFOCUS, 0, 0);

    EXPECT_EQ(platform.invalidations - invalidations, 1);
    // Erasing first would paint the background over a picture that is about to be drawn again,
    // which shows as a flicker.
    EXPECT_EQ(platform.erasing_invalidations, erasing);
}

}  // namespace
