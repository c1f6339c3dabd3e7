// The names of the command line: a folder opens at its first picture,
// several names are walked in their order instead of the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/picture_list.h"
#include "tests/shell/scratch_folder.h"
#include "tests/shell/shell_test.h"

namespace {

class PictureListTest : public ShellTest {};

void press(uintptr_t key)
{
    send_message(platform.window, WM_KEYDOWN, key, 0);
}

// The files decoded, in turn, after the one at start; each succeeds.
std::vector<std::string> walk(const std::vector<uintptr_t>& keys)
{
    decode_requests.clear();
    for (uintptr_t key : keys) {
        scripted_decodes.push_back({});
        press(key);
    }
    std::vector<std::string> shown;
    for (const RecordedRequest& request : decode_requests)
        shown.push_back(request.file_name);
    return shown;
}

TEST_F(PictureListTest, AFolderOpensAtItsFirstPictureAndIsWalkedAfresh)
{
    ScratchFolder folder;
    for (const char* name : {"img10.jpg", "img2.JPG", "notes.txt", ".hidden.jpg", "img1.jpeg"})
        folder.add(name);
    std::filesystem::create_directory(folder.path() + "/sub.jpg");
    const std::string& f = folder.path();

    std::string first = start_pictures({f + "/"});
    EXPECT_EQ(first, f + "/img1.jpeg");
    EXPECT_TRUE(shell.picture_list.empty());
    scripted_decodes.push_back({});
    start(first);
    folder.add("img3.jpg");
    EXPECT_EQ(walk({'N', 'N', 'N'}),
              (std::vector<std::string>{f + "/img2.JPG", f + "/img3.jpg", f + "/img10.jpg"}));
}

TEST_F(PictureListTest, SeveralNamesAreWalkedInTheirOrderEachOnce)
{
    ScratchFolder folder;
    ScratchFolder other;
    const std::string& f = folder.path();
    std::string c = folder.add("c.jpg");
    std::string a = folder.add("a.jpg");
    folder.add("b.jpg");  // in the folder, not named
    std::string scan = folder.add("scan.bin");
    other.add("y.jpg");
    other.add("x.jpg");

    std::string first = start_pictures({c, a, other.path(), c, scan});
    EXPECT_EQ(first, c);
    std::vector<std::string> list = {c, a, other.path() + "/x.jpg", other.path() + "/y.jpg", scan};
    EXPECT_EQ(shell.picture_list, list);
    scripted_decodes.push_back({});
    start(first);
    EXPECT_EQ(
        walk({'N', 'N', 'N', 'N', 'N', 'P', VK_BACK}),
        (std::vector<std::string>{list[1], list[2], list[3], list[4], list[0], list[4], list[3]}));

    // A file opened from elsewhere leaves the list for its own folder.
    open(f + "/b.jpg", {});
    EXPECT_EQ(walk({'N'}), (std::vector<std::string>{c}));
}

TEST_F(PictureListTest, FoldersWithoutPicturesAreToldOnStandardError)
{
    ScratchFolder empty;
    ScratchFolder folder;
    std::string only = folder.add("only.jpg");

    testing::internal::CaptureStderr();
    EXPECT_EQ(start_pictures({empty.path()}), "");
    EXPECT_EQ(start_pictures({empty.path(), only}), only);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "orvane: " + empty.path() +
                        ": no JPEG files\n"
                        "orvane: " +
                        empty.path() + ": no JPEG files\n");
    // One picture found in all: its folder is walked, as for a name alone.
    EXPECT_TRUE(shell.picture_list.empty());
}

TEST_F(PictureListTest, NoNamesShowNothing)
{
    EXPECT_EQ(start_pictures({}), "");
    EXPECT_TRUE(shell.picture_list.empty());
}

}  // namespace
