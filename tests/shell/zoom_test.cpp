// Whole-number zoom and the picture centred full screen: the bands painted,
// the pixels repeated, the fit, the scroll steps and the title.
#include <gtest/gtest.h>

#include <ostream>

#include "shell/display.h"
#include "tests/shell/shell_test.h"

namespace {

class ZoomTest : public ShellTest {};

// Control is the default because the zoom keys need it; a test passes 0 to send the bare key.
void press(uintptr_t key, intptr_t keys = MK_CONTROL)
{
    send_message(platform.window, WM_KEYDOWN, key, keys);
}

// A rectangle to repaint, in client coordinates, with the picture's size in its own pixels, and
// the band expected for it. The band's x and y may lie before the rectangle, because painting
// begins at a whole square.
struct BandCase {
    const char* name;
    Rect update;
    int32_t width, height, zoom, scroll_x, scroll_y;
    ZoomedBand band;
};

void PrintTo(const BandCase& c, std::ostream* out)
{
    *out << c.name;
}

// In "scrolled down", client rows 5 to 8 lie at 15 to 18 of the zoomed picture, which at 4x are
// picture rows 3 and 4. Row 3 starts at 12, so at client row 12 - 10 = 2, above the rectangle. In
// "right of the picture", the 4 columns at 2x end at 8, where the rectangle begins, so there is
// nothing to paint.
const BandCase BAND_CASES[] = {
    {"whole client", {0, 0, 10, 6}, 100, 100, 2, 0, 0, {false, 0, 0, 0, 0, 5, 3}},
    // Client columns 4 to 9 show picture columns 5 / 3 = 1 to 10 / 3 = 3;
    // the first square starts one client column before the rectangle.
    {"partial squares", {4, 0, 10, 3}, 100, 100, 3, 1, 0, {false, 2, 0, 1, 0, 3, 1}},
    {"scrolled down", {0, 5, 8, 9}, 100, 100, 4, 0, 10, {false, 0, 2, 0, 3, 2, 2}},
    {"cut at the picture", {0, 0, 20, 20}, 4, 3, 2, 0, 0, {false, 0, 0, 0, 0, 4, 3}},
    {"right of the picture", {8, 0, 20, 20}, 4, 3, 2, 0, 0, {}},
    // A picture centred 10 pixels in, as full screen places it.
    {"centred", {0, 0, 20, 20}, 4, 3, 2, -10, -7, {false, 10, 7, 0, 0, 4, 3}},
    {"one", {0, 0, 1, 1}, 1, 1, 1, 0, 0, {false, 0, 0, 0, 0, 1, 1}},
};

class ZoomedBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(ZoomedBandTest, CoversTheRectangleWithWholePicturePixels)
{
    const BandCase& c = GetParam();
    ZoomedBand band = zoomed_band(c.update, c.width, c.height, c.zoom, c.scroll_x, c.scroll_y);
    EXPECT_EQ(band.empty, c.band.empty);
    EXPECT_EQ(band.x, c.band.x);
    EXPECT_EQ(band.y, c.band.y);
    EXPECT_EQ(band.column, c.band.column);
    EXPECT_EQ(band.row, c.band.row);
    EXPECT_EQ(band.columns, c.band.columns);
    EXPECT_EQ(band.rows, c.band.rows);
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomedBandTest, ::testing::ValuesIn(BAND_CASES),
                         case_name<BandCase>);

// The window grows with the zoom as long as the screen has room, so the client size is checked
// along with the title: 64 x 48 becomes 128 x 96 at 2x.
TEST_F(ZoomTest, CtrlPlusAndMinusStepBetween1And4AndCtrl0GoesBack)
{
    start_with_picture(64, 48);
    const char* base = "Orvane 1.1 <picture.jpg 64x48  Y >";
    press(VK_OEM_PLUS);
    EXPECT_EQ(platform.title, std::string(base) + " zoomed 2x");
    EXPECT_EQ(platform.client_width, 128);
    EXPECT_EQ(platform.client_height, 96);
    // Three presses from 2x would make 5x; the last one must be held at 4x.
    for (int i = 0; i < 3; ++i)
        press(VK_OEM_PLUS);
    EXPECT_EQ(platform.title, std::string(base) + " zoomed 4x");
    EXPECT_EQ(platform.client_width, 256);
    press(VK_OEM_MINUS);
    EXPECT_EQ(platform.title, std::string(base) + " zoomed 3x");
    EXPECT_EQ(platform.client_height, 144);
    press('0');
    EXPECT_EQ(platform.title, base);
    EXPECT_EQ(platform.client_width, 64);
    // Already at 1x after Ctrl+0, so a further step down changes nothing.
    press(VK_OEM_MINUS);
    EXPECT_EQ(platform.client_width, 64);
    // Without Control the keys do nothing.
    press(VK_OEM_PLUS, 0);
    EXPECT_EQ(platform.title, base);
    EXPECT_EQ(decode_requests.size(), 1u) << "zooming decodes nothing";
}

// Two presses give 3x, so the 5 x 4 picture fills 15 x 12 client pixels, and client pixel (x, y)
// must show picture pixel (x / 3, y / 3).
TEST_F(ZoomTest, EachPicturePixelIsASquareOfItsColour)
{
    start_with_picture(5, 4);
    press(VK_OEM_PLUS);
    press(VK_OEM_PLUS);
    paint_whole_client();
    ASSERT_EQ(platform.client_width, 15);
    ASSERT_EQ(platform.client_height, 12);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 15; ++x)
            ASSERT_EQ(platform.pixel(x, y), scripted_colour(x / 3, y / 3)) << x << "," << y;
    }
    // A strip uncovered at a partial square.
    paint({4, 5, 8, 7});
    // The strip starts inside a square: client column 4 is the middle of picture column 1. Its
    // squares must still line up with those painted before.
    EXPECT_EQ(platform.pixel(4, 5), scripted_colour(1, 1));
    EXPECT_EQ(platform.pixel(7, 6), scripted_colour(2, 2));
}

TEST_F(ZoomTest, ScrollStepsAreEightPicturePixelsAndTheCentreStays)
{
    start_with_picture(600, 500);
    press(VK_OEM_PLUS);
    // Past the screen's limits: scroll bars over the 1200 x 1000 picture.
    EXPECT_EQ(shell.picture_width, 1200);
    // The scroll range is counted in zoomed pixels, so it is the enlarged size less what the
    // window shows.
    EXPECT_EQ(shell.scroll_x_max, 1200 - platform.client_width);
    EXPECT_EQ(shell.scroll_y_max, 1000 - platform.client_height);
    paint_whole_client();
    // The middle of the picture was in the middle of the window before the zoom, and is still
    // there: 600 / 2 = 300 and 500 / 2 = 250.
    EXPECT_EQ(platform.pixel(platform.client_width / 2, platform.client_height / 2),
              scripted_colour(300, 250));

    int32_t y = shell.scroll_y;
    scroll(SB_VERT, SB_LINEDOWN);
    // Eight picture pixels at 2x are 16 client pixels.
    EXPECT_EQ(shell.scroll_y, y + 16);
    scroll(SB_VERT, SB_THUMBPOSITION, 0);
    paint_whole_client();
    EXPECT_EQ(platform.pixel(0, 0), scripted_colour(shell.scroll_x / 2, 0));
    // The horizontal position may be odd, so the column is worked out from scroll_x + 1 before
    // halving. Client row 17 at 2x is picture row 8.
    EXPECT_EQ(platform.pixel(1, 17), scripted_colour((shell.scroll_x + 1) / 2, 8));
}

TEST_F(ZoomTest, TheZoomStaysForTheNextPictureAndNeedsOne)
{
    start();
    press(VK_OEM_PLUS);
    EXPECT_EQ(shell.zoom, 1) << "nothing to zoom";
    open("/pics/a.jpg", {.width = 30, .height = 20});
    press(VK_OEM_PLUS);
    // The 40 x 10 is the size after the decoder has halved the picture. The zoom of 2 kept from
    // a.jpg enlarges that to 80 x 20, and the title tells both steps.
    open("/pics/b.jpg", {.width = 40, .height = 10, .resolved_mode = SIZE_HALF});
    EXPECT_EQ(platform.title, "Orvane 1.1 <b.jpg 40x10  Y > shrinked 2x zoomed 2x");
    EXPECT_EQ(platform.client_width, 80);
    EXPECT_EQ(platform.client_height, 20);
}

struct CentreCase {
    const char* name;
    int32_t width, height;
    Point origin;  // on the 1024 x 768 screen, less a scroll bar of 16 where one is needed
};

void PrintTo(const CentreCase& c, std::ostream* out)
{
    *out << c.name;
}

// The origin is half the room left over, rounded down: (1024 - 640) / 2 = 192. "taller" needs a
// vertical scroll bar, which leaves 1008 columns and gives (1008 - 640) / 2 = 184; "wider" loses
// 16 rows likewise, giving (752 - 300) / 2 = 226. "odd" shows the rounding, 1023 / 2 = 511.
const CentreCase CENTRE_CASES[] = {
    {"smaller", 640, 480, {192, 144}}, {"taller", 640, 1000, {184, 0}},
    {"wider", 1200, 300, {0, 226}},    {"the screen", 1024, 768, {0, 0}},
    {"odd", 1, 1, {511, 383}},
};

class FullScreenCentreTest : public ShellCaseTest<CentreCase> {};

TEST_P(FullScreenCentreTest, FullScreenCentresThePictureOnEachAxisWhereItIsSmaller)
{
    const CentreCase& c = GetParam();
    start_with_picture(c.width, c.height);
    command(CMD_FULL_SCREEN);
    paint_whole_client();
    EXPECT_EQ(platform.pixel(c.origin.x, c.origin.y), scripted_colour(0, 0));
    // An axis the picture fills has its origin at 0, with no margin before it to look at. Where
    // there is one, the pixels just outside both edges must be background.
    if (c.origin.x > 0) {
        EXPECT_EQ(platform.pixel(c.origin.x - 1, c.origin.y), BACKGROUND);
        EXPECT_EQ(platform.pixel(c.origin.x + c.width, c.origin.y), BACKGROUND);
        EXPECT_EQ(platform.pixel(c.origin.x + c.width - 1, c.origin.y),
                  scripted_colour(c.width - 1, 0));
    }
    if (c.origin.y > 0) {
        EXPECT_EQ(platform.pixel(c.origin.x, c.origin.y - 1), BACKGROUND);
        EXPECT_EQ(platform.pixel(c.origin.x, c.origin.y + c.height), BACKGROUND);
    }
    // The larger axis still scrolls.
    if (c.height > 768) {
        // At 1x a line step is eight client rows, so the top of the window then shows picture row
        // 8.
        scroll(SB_VERT, SB_LINEDOWN);
        paint_whole_client();
        EXPECT_EQ(platform.pixel(c.origin.x, 0), scripted_colour(0, 8));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FullScreenCentreTest, ::testing::ValuesIn(CENTRE_CASES),
                         case_name<CentreCase>);

// The zoom changes after full screen was entered, so the place must be worked out again: (1024 -
// 200) / 2 = 412 and (768 - 100) / 2 = 334.
TEST_F(ZoomTest, FullScreenCentresTheZoomedPicture)
{
    start_with_picture(100, 50);
    command(CMD_FULL_SCREEN);
    press(VK_OEM_PLUS);
    paint_whole_client();
    // 200 x 100 on 1024 x 768.
    EXPECT_EQ(platform.pixel(412, 334), scripted_colour(0, 0));
    // Still the first picture pixel, which covers columns 412 and 413; the second starts at 414.
    EXPECT_EQ(platform.pixel(413, 335), scripted_colour(0, 0));
    EXPECT_EQ(platform.pixel(414, 334), scripted_colour(1, 0));
    EXPECT_EQ(platform.pixel(411, 334), BACKGROUND);
    EXPECT_EQ(platform.pixel(612, 334), BACKGROUND);
}

}  // namespace
