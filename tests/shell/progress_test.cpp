// The percentage in the title while a picture decodes.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "shell/progress.h"
#include "tests/shell/shell_test.h"

namespace {

// Checks the decode percentage at two levels. A table feeds row counts straight to
// progress_percent, then whole pictures are opened through the shell fixture and the recorded
// titles and message dispatches are compared. Both rest on a figure being due only at multiples of
// 64 rows.
struct PercentCase {
    const char* name;
    int32_t rows;
    int32_t height;
    int percent;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PercentCase.
void PrintTo(const PercentCase& c, std::ostream* out)
{
    *out << c.name;
}

// Integer division drops the fraction: 192 * 100 / 1000 gives 19. -1 means no new figure is due,
// and 64 rows of 57 would give 112 without the cap.
const PercentCase PERCENT_CASES[] = {
    {"half", 64, 128, 50},
    {"first of a thousand", 64, 1000, 6},
    {"truncated toward zero", 192, 1000, 19},
    {"last of a thousand", 960, 1000, 96},
    {"between multiples of 64", 72, 1000, -1},
    {"all rows", 128, 128, 100},
    {"beyond the height is capped", 64, 57, 100},
};

class PercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentTest, ChangesEvery64Rows)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(progress_percent(c.rows, c.height), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Table, PercentTest, ::testing::ValuesIn(PERCENT_CASES),
                         case_name<PercentCase>);

class ProgressTest : public ShellTest {};

TEST_F(ProgressTest, ThousandRowPictureShowsFifteenFigures)
{
    start();
    open("/pics/HOUSE.JPG", {.width = 64, .height = 1000, .image_type = IMAGE_444});

    // Fifteen multiples of 64 lie below 1000, the last being 960; 1000 is not one, so 100% never
    // appears.
    std::vector<std::string> expected;
    for (int percent : {6, 12, 19, 25, 32, 38, 44, 51, 57, 64, 70, 76, 83, 89, 96})
        expected.push_back("Orvane 1.1 <HOUSE.JPG " + std::to_string(percent) + "%>");
    expected.push_back("Orvane 1.1 <HOUSE.JPG 64x1000 444>");
    EXPECT_EQ(platform.titles, expected);
    // Messages are handled after every MCU row but the last: 125 rows of 8.
    EXPECT_EQ(platform.dispatches, 124);
}

TEST_F(ProgressTest, LowPictureShowsNoFigureButKeepsHandlingMessages)
{
    start();
    open("/pics/LOW.JPG", {.width = 64, .height = 48, .image_type = IMAGE_422});
    ASSERT_EQ(platform.titles.size(), 1u);
    EXPECT_EQ(platform.titles[0], "Orvane 1.1 <LOW.JPG 64x48 422>");
    // 48 rows make six MCU rows of 8, and the last dispatches nothing.
    EXPECT_EQ(platform.dispatches, 5);
}

TEST_F(ProgressTest, SixteenRowBandsShowAFigureEveryFourRows)
{
    start();
    open("/pics/P.JPG", {.width = 64, .height = 256, .image_type = IMAGE_420, .band = 16});
    // Four bands of 16 make 64 rows, a quarter of 256. The height is itself a multiple of 64, so
    // 100% does appear here.
    std::vector<std::string> expected = {
        "Orvane 1.1 <P.JPG 25%>",  "Orvane 1.1 <P.JPG 50%>",        "Orvane 1.1 <P.JPG 75%>",
        "Orvane 1.1 <P.JPG 100%>", "Orvane 1.1 <P.JPG 64x256 411>",
    };
    EXPECT_EQ(platform.titles, expected);
}

}  // namespace
