// The name and extension that titles show.
#include <gtest/gtest.h>

#include <ostream>

#include "shell/file_name.h"
#include "tests/shell/shell_test.h"

namespace {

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

const SplitCase SPLIT_CASES[] = {
    {"plain", "/pics/HOUSE.JPG", "HOUSE", ".JPG"},
    {"no directory", "HOUSE.JPG", "HOUSE", ".JPG"},
    {"no extension", "/pics/SCAN", "SCAN", ""},
    {"dot in a directory only", "/my.pics/SCAN", "SCAN", ""},
    {"last dot counts", "/tmp/archive.tar.gz", "archive.", ".gz"},
    {"long name and extension cut", "/home/user/sommer-ferien-2019.jpeg", "sommer-f", ".jpe"},
    {"name of a dot file", "/home/user/.hidden", "", ".hid"},
    {"blanks kept", "/home/user/My Holiday.jpg", "My Holid", ".jpg"},
    {"two-byte characters count once",
     "/tmp/\xC3\x84rger \xC3\xBC"
     "ber.jpg",
     "\xC3\x84rger \xC3\xBC"
     "b",
     ".jpg"},
    {"three-byte characters count once",
     "/tmp/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x86\x99\xE7\x9C\x9F\xE3\x81"
     "\xA7\xE3\x81\x99\xE3\x82\x88.\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7\xE3\x81\x99",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7\xE3"
     "\x81\x99",
     ".\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7"},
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
    std::string base_name = "old";
    std::string extension = "old";
    split_file_name(c.path, base_name, extension);
    EXPECT_EQ(base_name, c.base_name);
    EXPECT_EQ(extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitTest, ::testing::ValuesIn(SPLIT_CASES), case_name<SplitCase>);

}  // namespace
