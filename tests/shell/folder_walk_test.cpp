// The order of the folder's pictures and the neighbours of a name in it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/folder_walk.h"

namespace {

struct OrderCase {
    const char* before;
    const char* after;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.before << " < " << c.after;
}

const OrderCase ORDER_CASES[] = {
    {"img2.jpg", "img10.jpg"},
    {"img9.jpg", "img10.jpg"},
    {"IMG1.jpg", "img2.jpg"},
    {"apple.jpg", "Banana.jpg"},
    {"a.jpg", "a1.jpg"},
    {"a.jpg", "ab.jpg"},
    {"x007.jpg", "x8.jpg"},
    {"x99999999999999999999.jpg", "x100000000000000000000.jpg"},
    // Names equal but for case or leading zeros keep a fixed order.
    {"A.jpg", "a.jpg"},
    {"x007.jpg", "x7.jpg"},
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, NamesSortAsAFileManagerShowsThem)
{
    const OrderCase& c = GetParam();
    EXPECT_TRUE(natural_less(c.before, c.after));
    EXPECT_FALSE(natural_less(c.after, c.before));
    EXPECT_FALSE(natural_less(c.before, c.before));
}

INSTANTIATE_TEST_SUITE_P(Table, OrderTest, ::testing::ValuesIn(ORDER_CASES));

TEST(FolderWalk, JpegNamesInAnyCase)
{
    for (const char* name : {"a.jpg", "a.JPG", "a.Jpeg", "a.jpe", "a.JFIF", "x.y.jpg"})
        EXPECT_TRUE(has_jpeg_extension(name)) << name;
    for (const char* name : {"a.png", "jpg", "a.jpgx", "a.jp", "a.jpg.txt", ""})
        EXPECT_FALSE(has_jpeg_extension(name)) << name;
}

struct NeighbourCase {
    const char* name;
    const char* current;
    bool forward;
    const char* expected;
};

void PrintTo(const NeighbourCase& c, std::ostream* out)
{
    *out << c.name;
}

const NeighbourCase NEIGHBOUR_CASES[] = {
    {"next", "b2.jpg", true, "b10.jpg"},
    {"previous", "b10.jpg", false, "b2.jpg"},
    {"next wraps", "c.jpg", true, "a.jpg"},
    {"previous wraps", "a.jpg", false, "c.jpg"},
    {"next of a removed name", "b5.jpg", true, "b10.jpg"},
    {"previous of a removed name", "b5.jpg", false, "b2.jpg"},
    {"removed last name wraps", "d.jpg", true, "a.jpg"},
};

class NeighbourTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighbourTest, NeighbourInNaturalOrderWithWrap)
{
    const NeighbourCase& c = GetParam();
    std::vector<std::string> names = {"c.jpg", "b10.jpg", "a.jpg", "b2.jpg"};
    EXPECT_EQ(neighbour_name(names, c.current, c.forward), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NeighbourTest, ::testing::ValuesIn(NEIGHBOUR_CASES),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 ch = ch == ' ' ? '_' : ch;
                             return name;
                         });

TEST(FolderWalk, NoNamesNoNeighbour)
{
    EXPECT_EQ(neighbour_name({}, "a.jpg", true), "");
    EXPECT_EQ(neighbour_name({"a.jpg"}, "a.jpg", true), "a.jpg");
}

TEST(FolderWalk, FolderOfAPath)
{
    EXPECT_EQ(folder_of("/pics/a.jpg"), "/pics");
    EXPECT_EQ(folder_of("/a.jpg"), "/");
    EXPECT_EQ(folder_of("a.jpg"), "");
}

}  // namespace
