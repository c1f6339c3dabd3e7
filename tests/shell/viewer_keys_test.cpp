// What users of a picture viewer expect around the menus: command keys, the
// Open dialog's start and filters, moving through the folder, copying, and
// showing a file again when it is rewritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "image/dib_header.h"
#include "memory/memory.h"
#include "shell/file_name.h"
#include "tests/shell/scratch_folder.h"
#include "tests/shell/shell_test.h"

namespace {

class ViewerKeysTest : public ShellTest {};

// The modifier state travels as MK_ bits in the message's last argument, so a test names Control
// together with the key and has no separate Control press to send or release.
void press(uintptr_t key, intptr_t keys = 0)
{
    send_message(platform.window, WM_KEYDOWN, key, keys);
}

// One key press and the effects expected of it. The effects are counted separately, so a key that
// ran a second command as well would fail its row.
struct CommandKeyCase {
    const char* name;
    uintptr_t key;
    intptr_t keys;
    size_t decodes;  // after the one at start
    // Compared with a value that is 0 or 1, so a larger number here could not match.
    int open_dialogs;
    int about_boxes;
    bool closed;
};

void PrintTo(const CommandKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

// The rows for O and R come with and without Control, to show that the bare letter is not taken
// for the command. The last row shows that Shift held as well does not stop Ctrl+R.
const CommandKeyCase COMMAND_KEY_CASES[] = {
    {"ctrl o opens", 'O', MK_CONTROL, 0, 1, 0, false},
    {"o alone does nothing", 'O', 0, 0, 0, 0, false},
    {"f5 redraws", VK_F5, 0, 1, 0, 0, false},
    {"ctrl r redraws", 'R', MK_CONTROL, 1, 0, 0, false},
    {"r alone does nothing", 'R', 0, 0, 0, 0, false},
    {"ctrl q exits", 'Q', MK_CONTROL, 0, 0, 0, true},
    {"ctrl w exits", 'W', MK_CONTROL, 0, 0, 0, true},
    {"f1 shows about", VK_F1, 0, 0, 0, 1, false},
    {"ctrl shift r redraws", 'R', MK_CONTROL | MK_SHIFT, 1, 0, 0, false},
};

class CommandKeyTest : public ShellCaseTest<CommandKeyCase> {};

// Every row starts with a picture already shown, so one decode has been requested before the key
// is pressed and the row's count is added to that one.
TEST_P(CommandKeyTest, KeyRunsTheCommandOfItsMenuItem)
{
    const CommandKeyCase& c = GetParam();
    start_with_picture(64, 48);
    // The redraw rows need this second decode. The other rows leave it unused, which is why the
    // test empties the script at its end.
    scripted_decodes.push_back({.width = 64, .height = 48});
    platform.dialog_commands = {IDOK};

    press(c.key, c.keys);

    EXPECT_EQ(decode_requests.size(), 1 + c.decodes);
    // The filter list serves as the sign that the Open dialog was asked for: it is filled when the
    // dialog is offered and empty otherwise.
    EXPECT_EQ(platform.open_dialog_filters.empty() ? 0 : 1, c.open_dialogs);
    EXPECT_EQ(platform.dialogs_run, c.about_boxes);
    EXPECT_EQ(platform.destroyed, c.closed);
    scripted_decodes.clear();
}

INSTANTIATE_TEST_SUITE_P(Table, CommandKeyTest, ::testing::ValuesIn(COMMAND_KEY_CASES),
                         case_name<CommandKeyCase>);

// The keys are sent from a callback that runs while the picture is being decoded. O, F5 and N must
// be ignored then, while F1 still gets its box.
TEST_F(ViewerKeysTest, KeysOfDisabledItemsDoNothingDuringADecode)
{
    start();
    // Names a file without opening it, so that the redraw command below has something to decode.
    shell.file_name = "/pics/a.jpg";
    platform.dialog_commands = {IDOK};
    platform.pending.push_back([] {
        press('O', MK_CONTROL);
        press(VK_F5);
        press('N');
        press(VK_F1);
    });
    // The second entry is there for a decode that must not come: if F5 got through, it would find
    // a picture to decode and the count below would be 2, not 1.
    scripted_decodes = {{.width = 64, .height = 64}, {.width = 8, .height = 8}};
    command(CMD_REDRAW);

    EXPECT_EQ(decode_requests.size(), 1u);
    EXPECT_TRUE(platform.open_dialog_filters.empty());
    EXPECT_FALSE(platform.destroyed);
    EXPECT_EQ(platform.dialogs_run, 1) << "Help stays open during a decode";
    EXPECT_NE(shell.image_dib, nullptr);
    scripted_decodes.clear();
}

TEST_F(ViewerKeysTest, OpenStartsInThePicturesFolderAndOffersJpegAndAllFiles)
{
    ScratchFolder folder;
    start();
    command(CMD_OPEN);
    EXPECT_EQ(platform.open_dialog_folder, "") << "the working folder before any picture";
    ASSERT_EQ(platform.open_dialog_filters.size(), 2u);
    EXPECT_EQ(platform.open_dialog_filters[0],
              "JPEG (*.jpg *.jpeg *.jpe *.jfif)|*.jpg *.jpeg *.jpe *.jfif");
    EXPECT_EQ(platform.open_dialog_filters[1], "All files (*)|*");

    // The empty script entry stands for a decode that succeeds, so the file's folder becomes the
    // one the next Open dialog starts in.
    open(folder.add("a.jpg"), {});
    command(CMD_OPEN);
    EXPECT_EQ(platform.open_dialog_folder, folder.path());

    // A folder that has gone leaves the choice to the dialog.
    std::string gone = folder.path() + "/gone/b.jpg";
    // Since decodes are scripted, a path with neither file nor folder behind it can still be
    // opened here.
    open(gone, {});
    command(CMD_OPEN);
    EXPECT_EQ(platform.open_dialog_folder, "");
}

// Cuts the folder off, because scratch folders differ from run to run. A name without a slash
// comes back whole: rfind gives npos, and npos + 1 wraps to 0.
std::string name_of(const RecordedRequest& request)
{
    return request.file_name.substr(request.file_name.rfind('/') + 1);
}

// The walk expected is img1.jfif, img2.JPG, IMG3.jpeg, img10.jpg, photo.jpe: case is ignored and
// digits compare as numbers, so 10 follows 3. The text file, the PNG and the hidden file are not
// part of it.
TEST_F(ViewerKeysTest, NextAndPreviousWalkTheFolderInNaturalOrder)
{
    ScratchFolder folder;
    for (const char* name : {"img10.jpg", "img2.JPG", "IMG3.jpeg", "img1.jfif", "notes.txt",
                             "b.png", ".hidden.jpg", "photo.jpe"})
        folder.add(name);
    // A directory with a picture's extension, which the walk must leave out although its name
    // matches.
    std::filesystem::create_directory(folder.path() + "/sub.jpg");
    start_with_picture(16, 16);
    shell.file_name = folder.path() + "/img2.JPG";
    // Drops the request made at start, so that the list below holds the steps of the walk and
    // nothing else.
    decode_requests.clear();

    // IMG3 fails: told on standard error and passed over.
    scripted_decodes = {{.error = "Not a JPEG file...\n"}, {}, {}, {}, {}, {}};
    testing::internal::CaptureStderr();
    press('N');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "orvane: Not a JPEG file...\n");
    EXPECT_TRUE(platform.message_boxes.empty());
    // Space steps forward as N does, and Backspace further down steps back as P does.
    press(VK_SPACE);
    press('N');  // wraps to the first
    press('P');  // and back
    press(VK_BACK);

    std::vector<std::string> shown;
    for (const RecordedRequest& request : decode_requests)
        shown.push_back(name_of(request));
    // Six requests for five key presses, because the first press tries IMG3.jpeg, fails and goes
    // on to img10.jpg by itself.
    EXPECT_EQ(shown, (std::vector<std::string>{"IMG3.jpeg", "img10.jpg", "photo.jpe", "img1.jfif",
                                               "photo.jpe", "img10.jpg"}));
    EXPECT_TRUE(platform.message_boxes.empty());
    EXPECT_EQ(platform.title, "Orvane 1.1 <img10.jpg 16x16  Y >");
    scripted_decodes.clear();
}

// Changes the folder between key presses. A list of names kept from an earlier step would still
// offer the removed files and miss the added ones.
TEST_F(ViewerKeysTest, TheFolderIsReadAfreshAtEachStep)
{
    ScratchFolder folder;
    for (const char* name : {"a1.jpg", "a2.jpg", "a3.jpg"})
        folder.add(name);
    start_with_picture(16, 16);
    shell.file_name = folder.path() + "/a1.jpg";
    decode_requests.clear();
    scripted_decodes = {{}, {}, {}};

    // With a2.jpg gone before the first step, the file after a1.jpg is a3.jpg.
    std::filesystem::remove(folder.path() + "/a2.jpg");
    press('N');
    EXPECT_EQ(name_of(decode_requests.back()), "a3.jpg");
    // The file shown removed, and another added: the walk goes on from its place.
    std::filesystem::remove(folder.path() + "/a3.jpg");
    // The place of the missing a3.jpg still counts, and 20 comes after 3 as a number. Compared as
    // text, a20.jpg would sort before a3.jpg and the step would wrap to a1.jpg.
    folder.add("a20.jpg");
    press('N');
    EXPECT_EQ(name_of(decode_requests.back()), "a20.jpg");
    // Falls between a1.jpg and a20.jpg, so a step back from a20.jpg must find it although it was
    // not there on the step before.
    folder.add("a10.jpg");
    press('P');
    EXPECT_EQ(name_of(decode_requests.back()), "a10.jpg");
    scripted_decodes.clear();
}

// When the other files all fail, the walk ends on coming round to its starting file. The failures
// go to standard error without a box, because a picture is still there to look at.
TEST_F(ViewerKeysTest, AFolderOfBrokenFilesKeepsThePictureShown)
{
    ScratchFolder folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        folder.add(name);
    start_with_picture(16, 16);
    shell.file_name = folder.path() + "/a.jpg";
    // The name was assigned directly, so its parts are derived again here to agree with it before
    // the walk starts.
    split_file_name(shell.file_name, shell.base_name, shell.extension);
    // Kept to compare with afterwards: failed steps must leave the title exactly as it was,
    // whatever it says.
    std::string title = platform.title;
    decode_requests.clear();
    scripted_decodes = {{.error = "b broken\n"}, {.error = "c broken\n"}};

    testing::internal::CaptureStderr();
    press('N');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "orvane: b broken\norvane: c broken\n");

    EXPECT_EQ(decode_requests.size(), 2u) << "each other file tried once";
    EXPECT_TRUE(platform.message_boxes.empty());
    EXPECT_EQ(platform.title, title);
    EXPECT_EQ(shell.file_name, folder.path() + "/a.jpg");
    EXPECT_NE(shell.image_dib, nullptr);
}

// The counterpart of the test before: here no picture is shown at the start, so a walk that finds
// nothing would leave the user with an empty window and no reason. One box tells the last failure,
// not one box for each file.
TEST_F(ViewerKeysTest, ABoxOnlyWhenNoFileOfTheFolderCanBeShown)
{
    ScratchFolder folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        folder.add(name);
    start();
    shell.file_name = folder.path() + "/a.jpg";
    scripted_decodes = {{.error = "b broken\n"}, {.error = "c broken\n"}};

    // Captured to keep the expected messages out of the test's own output; their text is not
    // checked here.
    testing::internal::CaptureStderr();
    press('N');
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|c broken\n");
    EXPECT_EQ(shell.file_name, folder.path() + "/c.jpg") << "the file the box names";
    EXPECT_EQ(platform.title, "Orvane 1.1");
}

// Closing must stop the decode under way and also the search for a file that works. The third
// script entry would serve d.jpg if the walk went on after the close.
TEST_F(ViewerKeysTest, ClosingDuringTheWalkEndsIt)
{
    ScratchFolder folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        folder.add(name);
    start_with_picture(16, 16);
    shell.file_name = folder.path() + "/a.jpg";
    decode_requests.clear();
    // b fails after one row; c is closed at its second.
    scripted_decodes = {{.error = "b broken\n"}, {.height = 64}, {}};
    // The callbacks are used up in order across both decodes: one for b's row, one for c's first
    // row, and the close at c's second. Changing how many rows b gets before failing would shift
    // the close to another place.
    platform.pending.push_back([] {});
    platform.pending.push_back([] {});
    platform.pending.push_back([] { send_message(platform.window, WM_CLOSE, 0, 0); });

    testing::internal::CaptureStderr();
    press('N');
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(decode_requests.size(), 2u);
    EXPECT_TRUE(platform.destroyed);
    EXPECT_TRUE(platform.message_boxes.empty());
    scripted_decodes.clear();
}

// Covers two ways of having nowhere to go: no file name at all, and a name whose folder cannot be
// read. Neither is worth a message.
TEST_F(ViewerKeysTest, NextWithoutAFileOrFolderDoesNothing)
{
    start();
    press('N');
    shell.file_name = "/nonexistent-folder/a.jpg";
    press('P');
    EXPECT_TRUE(decode_requests.empty());
    EXPECT_TRUE(platform.message_boxes.empty());
}

TEST_F(ViewerKeysTest, CtrlCCopiesTheDibAsShown)
{
    start();
    press('C', MK_CONTROL);
    EXPECT_TRUE(platform.clipboard.empty()) << "nothing to copy without a picture";

    open("/pics/a.jpg", {.width = 5, .height = 3});
    press('C', MK_CONTROL);
    const uint8_t* header = global_lock(shell.image_dib);
    // The block is a 40-byte header, a palette of 256 entries of 4 bytes, and the rows. A row of 5
    // one-byte pixels is padded to a multiple of 4, giving 8 bytes, so 3 rows take 24 and the
    // whole is 1088 bytes. The copy is made before unlocking, while the pointer is valid.
    std::vector<uint8_t> dib(header, header + 40 + 1024 + 8 * 3);
    global_unlock(shell.image_dib);
    EXPECT_EQ(platform.clipboard, dib);
}

// The clipboard offers the DIB itself: it stays while either the window or
// the clipboard holds it, and is freed when the last lets go, in either
// order.
TEST_F(ViewerKeysTest, CopiedPictureLivesUntilWindowAndClipboardLetGo)
{
    start();
    // The baseline is taken before a picture is opened, so the counts below are of picture blocks
    // alone.
    int before = global_blocks_alive();
    open("/pics/a.jpg", {.width = 5, .height = 3});
    press('C', MK_CONTROL);
    // Copying the same picture twice must not leave an extra hold on it: a single emptying of the
    // clipboard has to free it later.
    press('C', MK_CONTROL);
    std::vector<uint8_t> copied = platform.clipboard;
    const uint8_t* offered = platform.clipboard_dib;

    // The window moves on to b.jpg while the clipboard keeps a.jpg, which makes two blocks. The
    // bytes are then read through the pointer offered earlier, to show that the block was kept and
    // not changed.
    open("/pics/b.jpg", {.width = 4, .height = 4});
    EXPECT_EQ(global_blocks_alive(), before + 2) << "the copy outlives the window's hold";
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), offered));
    empty_clipboard();
    EXPECT_EQ(global_blocks_alive(), before + 1);

    // The other order: the clipboard lets go first, while b.jpg is still in the window, so the
    // block must stay.
    press('C', MK_CONTROL);
    empty_clipboard();
    EXPECT_EQ(global_blocks_alive(), before + 1) << "the window still shows it";
    // Copied once more and then the window is closed, which leaves the clipboard as the sole
    // holder.
    press('C', MK_CONTROL);
    command(CMD_EXIT);
    EXPECT_EQ(global_blocks_alive(), before + 1) << "the clipboard still offers it";
}

TEST_F(ViewerKeysTest, RewrittenFileIsDecodedAgainAndWatchedFromTheStart)
{
    start_with_picture(16, 16);
    EXPECT_EQ(platform.watched_file, "picture.jpg");
    // Another size than at the start, so that the title shows whether the new contents were taken.
    scripted_decodes.push_back({.width = 32, .height = 16});

    send_message(platform.window, WM_WATCHED_FILE_CHANGED, 0, 0);

    ASSERT_EQ(decode_requests.size(), 2u);
    EXPECT_EQ(decode_requests[1].file_name, "picture.jpg");
    EXPECT_EQ(platform.title, "Orvane 1.1 <picture.jpg 32x16  Y >");
}

// Stands for the watcher's notice that the file was written. The message carries no name; the
// shell reloads the file it is showing.
void file_changed()
{
    send_message(platform.window, WM_WATCHED_FILE_CHANGED, 0, 0);
}

// Has to equal the id under which the shell sets its timer, since the tests look the timer up and
// fire it by this number.
constexpr uintptr_t QUIET_TIMER = 1;

// A program that writes a picture in pieces causes several notices, and the early reloads find
// half a file. Such failures are held back behind a timer, and a reload that succeeds drops both
// the timer and the failure.
TEST_F(ViewerKeysTest, ReloadsThatFailWhileTheFileIsWrittenAreSilent)
{
    start_with_picture(16, 16);
    std::string title = platform.title;
    scripted_decodes = {{.error = "Unexpected EOF picture.jpg...\n"},
                        {.error = "Unexpected EOF picture.jpg...\n"},
                        {.width = 40, .height = 30}};
    testing::internal::CaptureStderr();
    file_changed();
    file_changed();
    EXPECT_EQ(platform.title, title) << "the picture shown stays, with its title";
    EXPECT_EQ(platform.timers.count(QUIET_TIMER), 1u);
    file_changed();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_TRUE(platform.message_boxes.empty());
    EXPECT_EQ(platform.title, "Orvane 1.1 <picture.jpg 40x30  Y >");
    EXPECT_EQ(platform.timers.count(QUIET_TIMER), 0u);
    // A timer that had already fired brings nothing either.
    send_message(platform.window, WM_TIMER, QUIET_TIMER, 0);
    EXPECT_TRUE(platform.message_boxes.empty());
}

TEST_F(ViewerKeysTest, AReloadsFailureIsToldOnceTheFileStaysAsItIs)
{
    start_with_picture(16, 16);
    std::string title = platform.title;
    scripted_decodes = {{.error = "picture.jpg: Marker c2 shouldn't be here!\n",
                         .kind = DecodeError::MISPLACED_MARKER,
                         .hint = "this is a progressive JPEG"}};
    file_changed();
    ASSERT_EQ(platform.timers.count(QUIET_TIMER), 1u);
    // The value stored for a timer is its delay; a short one would report failures between two
    // writes of the same file.
    EXPECT_GE(platform.timers[QUIET_TIMER], 500);

    testing::internal::CaptureStderr();
    // Fires the timer by hand, so the test does not wait for the delay to pass.
    send_message(platform.window, WM_TIMER, QUIET_TIMER, 0);
    // Standard error gets the hint on a line of its own with a label, whereas the box below shows
    // it bare under the message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "orvane: picture.jpg: Marker c2 shouldn't be here!\n"
              "orvane: hint: this is a progressive JPEG\n");
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|picture.jpg: Marker c2 shouldn't be here!\n"
                                         "this is a progressive JPEG");
    EXPECT_EQ(platform.title, title);
    EXPECT_NE(shell.image_dib, nullptr);
}

// A message box keeps handling messages while it is open, so a change can arrive under it. That
// change must be remembered and neither lost nor decoded at once.
TEST_F(ViewerKeysTest, AChangeUnderAMessageBoxIsReadOnceItCloses)
{
    start_with_picture(16, 16);
    scripted_decodes = {{.error = "first\n"}, {.error = "second\n"}, {.width = 40, .height = 30}};
    file_changed();
    size_t decodes_under_the_box = 0;
    // Runs while the box is open and notes the number of decodes at that moment. It holds
    // references to locals, which is fine as the box opens and closes within this test.
    platform.during_message_box = {[&] {
        file_changed();
        decodes_under_the_box = decode_requests.size();
    }};
    testing::internal::CaptureStderr();
    send_message(platform.window, WM_TIMER, QUIET_TIMER, 0);
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|first\n");
    // The decode at start and the first failed reload make 2, so the change under the box had
    // started nothing yet.
    EXPECT_EQ(decodes_under_the_box, 2u);
    // Read after the box, its failure waiting in turn for the file to rest.
    EXPECT_EQ(decode_requests.size(), 3u);
    EXPECT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.timers.count(QUIET_TIMER), 1u);
    file_changed();
    EXPECT_EQ(platform.title, "Orvane 1.1 <picture.jpg 40x30  Y >");
}

TEST_F(ViewerKeysTest, ChangesDuringADecodeGiveOneDecodeAfterIt)
{
    start();
    shell.file_name = "/pics/a.jpg";
    platform.pending.push_back([] {
        send_message(platform.window, WM_WATCHED_FILE_CHANGED, 0, 0);
        send_message(platform.window, WM_WATCHED_FILE_CHANGED, 0, 0);
    });
    scripted_decodes = {{.width = 64, .height = 64}, {.width = 16, .height = 16}};
    command(CMD_REDRAW);

    // Two changes during the decode fold into one reload: the decode asked for and a single one
    // after it.
    EXPECT_EQ(decode_requests.size(), 2u);
    // A depth of 1 shows that the reload waited for the first decode to end and did not start
    // inside it.
    EXPECT_EQ(deepest_decode_nesting, 1);
    EXPECT_EQ(shell.picture_width, 16);
}

}  // namespace
