// The order of the folder's pictures and the neighbours of a name in it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/folder_walk.h"

namespace {

// Checks the ordering, filtering and stepping used to move among a folder's pictures. Pairs of
// names go through natural_less in both directions, and a second table runs walk_order on one
// fixed, unsorted set of names while the current name and the direction vary. Plain tests cover
// the extension check, folders with nothing else to show, and folder_of.
struct OrderCase {
    const char* before;
    const char* after;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.before << " < " << c.after;
}

// Runs of digits compare by value, so 2 comes before 10 although '1' sorts before '2', and 007
// comes before 8. The pair with the long numbers exceeds a 64-bit integer, so converting the
// digits to one would not be enough.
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
    // Sorting needs a strict order: one direction true, the other false, and no name less than
    // itself. For "A.jpg" and "a.jpg" this also proves that they do not count as equal.
    EXPECT_TRUE(natural_less(c.before, c.after));
    EXPECT_FALSE(natural_less(c.after, c.before));
    EXPECT_FALSE(natural_less(c.before, c.before));
}

INSTANTIATE_TEST_SUITE_P(Table, OrderTest, ::testing::ValuesIn(ORDER_CASES));

TEST(FolderWalk, JpegNamesInAnyCase)
{
    for (const char* name : {"a.jpg", "a.JPG", "a.Jpeg", "a.jpe", "a.JFIF", "x.y.jpg"})
        EXPECT_TRUE(has_jpeg_extension(name)) << name;
    // Near misses: "jpg" has no dot, and in "a.jpg.txt" only the last extension counts.
    for (const char* name : {"a.png", "jpg", "a.jpgx", "a.jp", "a.jpg.txt", ""})
        EXPECT_FALSE(has_jpeg_extension(name)) << name;
}

struct WalkCase {
    const char* name;
    const char* current;
    bool forward;
    std::vector<std::string> walk;
};

void PrintTo(const WalkCase& c, std::ostream* out)
{
    *out << c.name;
}

// The sorted folder is a, b2, b10, c. Forward from b2 gives b10 and c, then wraps to a, leaving b2
// itself out. A current name missing from the folder still has a place: b5 falls between b2 and
// b10, so all four names are returned, starting with b10 forward or b2 backward.
const WalkCase WALK_CASES[] = {
    {"forward", "b2.jpg", true, {"b10.jpg", "c.jpg", "a.jpg"}},
    {"backward", "b10.jpg", false, {"b2.jpg", "a.jpg", "c.jpg"}},
    {"forward from the last wraps", "c.jpg", true, {"a.jpg", "b2.jpg", "b10.jpg"}},
    {"backward from the first wraps", "a.jpg", false, {"c.jpg", "b10.jpg", "b2.jpg"}},
    {"forward from a removed name", "b5.jpg", true, {"b10.jpg", "c.jpg", "a.jpg", "b2.jpg"}},
    {"backward from a removed name", "b5.jpg", false, {"b2.jpg", "a.jpg", "c.jpg", "b10.jpg"}},
    {"forward from a removed last name", "d.jpg", true, {"a.jpg", "b2.jpg", "b10.jpg", "c.jpg"}},
};

class WalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkTest, OthersInNaturalOrderFromTheCurrentPlaceWrapping)
{
    const WalkCase& c = GetParam();
    std::vector<std::string> names = {"c.jpg", "b10.jpg", "a.jpg", "b2.jpg"};
    EXPECT_EQ(walk_order(names, c.current, c.forward), c.walk);
}

// GoogleTest allows only letters, digits and underscores in these names and needs them unique, so
// blanks are replaced; a label with other punctuation would need more handling here.
INSTANTIATE_TEST_SUITE_P(Table, WalkTest, ::testing::ValuesIn(WALK_CASES), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        ch = ch == ' ' ? '_' : ch;
    return name;
});

TEST(FolderWalk, NoOtherNamesNoWalk)
{
    EXPECT_TRUE(walk_order({}, "a.jpg", true).empty());
    EXPECT_TRUE(walk_order({"a.jpg"}, "a.jpg", false).empty());
    // The current name is gone from the folder, so the one remaining name is still a place to go.
    EXPECT_EQ(walk_order({"a.jpg"}, "b.jpg", true), std::vector<std::string>{"a.jpg"});
}

TEST(FolderWalk, FolderOfAPath)
{
    EXPECT_EQ(folder_of("/pics/a.jpg"), "/pics");
    EXPECT_EQ(folder_of("/a.jpg"), "/");
    EXPECT_EQ(folder_of("a.jpg"), "");
}

}  // namespace
