// The name and extension that titles show.
#include <gtest/gtest.h>

#include <ostream>

#include "shell/file_name.h"
#include "tests/shell/shell_test.h"

namespace {

// Checks how a path is cut into the base name and extension that titles show, and how a path is
// trimmed for use in messages. The table's rows each run as a test of their own: a row's path goes
// through split_file_name, and both results must match the row's strings, with the extension
// keeping its dot. A row's label is what a failure prints.
struct SplitCase {
    const char* name;
    const char* path;
    const char* base_name;
    const char* extension;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

// A hex escape takes in every hex digit after it, so literals are broken before letters such as b,
// c and d; joined, "\xAF" and "c" would read as one number. In the C1 row, the three-byte
// sequence, the two-byte one and the lone \x9B each become one U+FFFD, hence three in a row.
const SplitCase SPLIT_CASES[] = {
    {"plain", "/pics/HOUSE.JPG", "HOUSE", ".JPG"},
    {"no directory", "HOUSE.JPG", "HOUSE", ".JPG"},
    {"no extension", "/pics/SCAN", "SCAN", ""},
    {"dot in a directory only", "/my.pics/SCAN", "SCAN", ""},
    {"last dot counts", "/tmp/archive.tar.gz", "archive.tar", ".gz"},
    // Names beyond 8.3 are shown whole.
    {"long base name", "/tmp/IMG_20240101_123456.jpg", "IMG_20240101_123456", ".jpg"},
    {"dots within the name", "/tmp/holiday.2024.final.jpg", "holiday.2024.final", ".jpg"},
    {"long extension", "/tmp/c.JPEG", "c", ".JPEG"},
    {"long name and extension", "/home/user/sommer-ferien-2019.jpeg", "sommer-ferien-2019",
     ".jpeg"},
    {"name of a dot file", "/home/user/.hidden", "", ".hidden"},
    {"blanks kept", "/home/user/My Holiday.jpg", "My Holiday", ".jpg"},
    {"several-byte characters",
     "/tmp/\xC3\xBCn\xC3\xAF"
     "c\xC3\xB8"
     "d\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F.jpg",
     "\xC3\xBCn\xC3\xAF"
     "c\xC3\xB8"
     "d\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F",
     ".jpg"},
    {"control characters shown as U+FFFD", "/tmp/a\nb\x1b[7m.j\x7fg",
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD[7m",
     ".j\xEF\xBF\xBDg"},
    {"C1 controls and direction overrides shown as U+FFFD",
     "/tmp/ab\xE2\x80\xAE\xC2\x9B\x9Bgp.j\xE2\x81\xA6g", "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDgp",
     ".j\xEF\xBF\xBDg"},
    {"directory only", "/tmp/pics/", "", ""},
    {"empty", "", "", ""},
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAtTheLastSlashAndDot)
{
    const SplitCase& c = GetParam();
    // Both start non-empty so that rows expecting "" pass only if split_file_name overwrites its
    // outputs, as for "/tmp/pics/".
    std::string base_name = "old";
    std::string extension = "old";
    split_file_name(c.path, base_name, extension);
    EXPECT_EQ(base_name, c.base_name);
    EXPECT_EQ(extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitTest, ::testing::ValuesIn(SPLIT_CASES), case_name<SplitCase>);

TEST(MessageName, AFoldersSlashesDoNotRunIntoTheDots)
{
    // All trailing slashes go, so "pics//" loses two, but a path that is only the root keeps its
    // slash.
    EXPECT_EQ(name_in_messages("/home/me/pics/"), "/home/me/pics");
    EXPECT_EQ(name_in_messages("pics//"), "pics");
    EXPECT_EQ(name_in_messages("/"), "/");
    EXPECT_EQ(name_in_messages("/pics/a.jpg"), "/pics/a.jpg");
    EXPECT_EQ(name_in_messages(""), "");
}

}  // namespace
