// Start-up, the menu commands, titles, dropped files, failures, and what the
// window does while a decode runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "shell/about_box.h"
#include "tests/shell/shell_test.h"

namespace {

// Drives the viewer's shell against a recording platform and a scripted decoder, and compares what
// the shell did with what was expected. A test queues decode outcomes in scripted_decodes, acts
// through commands, messages or dropped files, then reads decode_requests for what reached the
// decoder, platform for titles, menus, bars and message boxes, and shell for the state kept.
// Callbacks put in platform.pending run when messages are dispatched during a decode, which is how
// a test acts in the middle of one. An outcome has to be queued before the action that uses it,
// and tests that queue one for a decode that must not run clear the queue at their end. The tables
// run one test body over many rows.
class CommandsTest : public ShellTest {};

TEST_F(CommandsTest, StartsEmptyWithoutAFile)
{
    start();
    EXPECT_TRUE(decode_requests.empty());
    EXPECT_EQ(platform.title, "Orvane 1.1");
    EXPECT_EQ(platform.window_rect.left, 10);
    EXPECT_EQ(platform.window_rect.top, 10);
    // Without a picture there is nothing to fit, so the window keeps its first outer size of 512 x
    // 128. Placed at (10, 10), that puts its right edge at 522 and its bottom at 138.
    EXPECT_EQ(platform.window_rect.right, 10 + 512);
    EXPECT_EQ(platform.window_rect.bottom, 10 + 128);
    EXPECT_FALSE(platform.bars[SB_HORZ].shown);
    EXPECT_FALSE(platform.bars[SB_VERT].shown);
    EXPECT_TRUE(platform.accepts_drops);
}

TEST_F(CommandsTest, DecodesTheFileNamedAtStartBeforeTheWindowIsShown)
{
    // Queued before start, because start itself runs the decode of the file it is given.
    scripted_decodes.push_back({.width = 300, .height = 200, .image_type = IMAGE_444});
    start("/home/me/pictures from 2019/sea side.jpg");

    // An assertion that ends the test, since the lines below index the first request and would
    // read past an empty vector.
    ASSERT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(decode_requests[0].file_name, "/home/me/pictures from 2019/sea side.jpg");
    EXPECT_EQ(decode_requests[0].size_mode, SIZE_AUTO);
    EXPECT_EQ(decode_requests[0].gray_only, 0);
    // The decoder gets the whole path, blanks included, while the title takes the part after the
    // last slash.
    EXPECT_EQ(platform.title, "Orvane 1.1 <sea side.jpg 300x200 444>");
    // The default screen has room for 300 x 200, so the client area takes the picture's size and
    // not that of the empty window.
    EXPECT_EQ(platform.client_width, 300);
    EXPECT_EQ(platform.client_height, 200);
}

// The file named at start is decoded on a thread while the window is made;
// the window's titles, its answering and a close asked for meanwhile go as
// in a decode run in the window, as a file opened later has them.
TEST_F(CommandsTest, FileNamedAtStartShowsTheTitlesOfADecodeInTheWindow)
{
    scripted_decodes.push_back({.width = 64, .height = 1000, .image_type = IMAGE_444});
    start("/pics/HOUSE.JPG");
    // Copied now, because the second decode below records its titles in the same list.
    std::vector<std::string> at_start = platform.titles;
    int dispatches_at_start = platform.dispatches;

    // Both records are emptied so that they hold the second decode alone. Titles left from the
    // start would make the lists differ even when the two runs behave alike.
    platform.titles.clear();
    platform.dispatches = 0;
    open("/pics/HOUSE.JPG", {.width = 64, .height = 1000, .image_type = IMAGE_444});
    // The fixed count keeps the comparison below from passing on two empty lists, which would
    // happen if progress titles stopped being recorded in both runs.
    EXPECT_EQ(at_start.size(), 16u);
    EXPECT_EQ(at_start, platform.titles);
    EXPECT_EQ(dispatches_at_start, platform.dispatches);
}

TEST_F(CommandsTest, CloseDuringTheDecodeOfTheFileNamedAtStartEndsItWithoutAPicture)
{
    scripted_decodes.push_back({.width = 64, .height = 4000});
    // Queued before start, since it has to run at the first dispatch of the decode that start
    // begins. The window must already exist by then, or there would be nothing to send WM_CLOSE
    // to.
    platform.pending.push_back([&] { send_message(platform.window, WM_CLOSE, 0, 0); });
    start("/pics/slow.jpg");

    // One dispatch means the decode ended once the close was handled, instead of going on through
    // the rest of its 4000 rows and dispatching again.
    EXPECT_EQ(platform.dispatches, 1);
    EXPECT_TRUE(platform.message_boxes.empty());
    EXPECT_TRUE(platform.destroyed);
    EXPECT_TRUE(platform.quit_posted);
    EXPECT_EQ(shell.image_dib, nullptr);
}

TEST_F(CommandsTest, PathsOfAnyLengthReachTheDecoderWhole)
{
    // 5 + 300 + 1 + 200 + 4 gives a path of 510 characters, so a fixed buffer of a few hundred
    // bytes on the way to the decoder or the title would cut it.
    std::string path = "/tmp/" + std::string(300, 'd') + "/" + std::string(200, 'n') + ".jpg";
    start();
    open(path, {.width = 8, .height = 8});
    ASSERT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(decode_requests[0].file_name, path);
    // A scripted outcome that names no image type is labelled as gray, hence the padded Y here and
    // in later titles.
    EXPECT_EQ(platform.title, "Orvane 1.1 <" + std::string(200, 'n') + ".jpg 8x8  Y >");
}

struct TitleCase {
    const char* name;
    const char* path;
    // What the scripted decoder answers for this row. Its resolved_mode, not the size mode asked
    // for, decides whether the title gets the suffix for a reduced picture.
    ScriptedDecode decode;
    const char* title;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const TitleCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each row pairs an outcome with the full title. The size is that of the picture as decoded, so
// the half-size row reads 320x240, and the gray label is padded to the three characters of the
// other labels. IMAGE_420 is expected to read 411, so the label can't be derived from the
// constant's name. The last row takes the width to 65535, the top of 16 bits.
const TitleCase TITLE_CASES[] = {
    {"colour",
     "/pics/HOUSE.JPG",
     {.width = 640, .height = 480, .image_type = IMAGE_422},
     "Orvane 1.1 <HOUSE.JPG 640x480 422>"},
    {"half size",
     "/pics/HOUSE.JPG",
     {.width = 320, .height = 240, .image_type = IMAGE_422, .resolved_mode = SIZE_HALF},
     "Orvane 1.1 <HOUSE.JPG 320x240 422> shrinked 2x"},
    {"gray",
     "/pics/GRAY.JPG",
     {.width = 320, .height = 200, .image_type = IMAGE_GRAY},
     "Orvane 1.1 <GRAY.JPG 320x200  Y >"},
    {"no extension",
     "/pics/SCAN",
     {.width = 640, .height = 480, .image_type = IMAGE_444},
     "Orvane 1.1 <SCAN 640x480 444>"},
    {"long name",
     "/home/anna/Bilder/IMG_20240101_123456.jpeg",
     {.width = 1024, .height = 683, .image_type = IMAGE_420},
     "Orvane 1.1 <IMG_20240101_123456.jpeg 1024x683 411>"},
    {"widest picture",
     "/p/a.jpg",
     {.width = 65535, .height = 1, .image_type = IMAGE_420},
     "Orvane 1.1 <a.jpg 65535x1 411>"},
};

class TitleTest : public ShellCaseTest<TitleCase> {};

TEST_P(TitleTest, TitleNamesFileSizeAndType)
{
    const TitleCase& c = GetParam();
    start();
    open(c.path, c.decode);
    EXPECT_EQ(platform.title, c.title);
}

// A TEST_P body runs only for suites instantiated like this. The last argument makes the test's
// name from the row, and GoogleTest wants those names unique, so two rows of a table must not
// share a name.
INSTANTIATE_TEST_SUITE_P(Table, TitleTest, ::testing::ValuesIn(TITLE_CASES), case_name<TitleCase>);

TEST_F(CommandsTest, CancelledOpenChangesNothing)
{
    start();
    open("/pics/HOUSE.JPG", {.width = 64, .height = 48});
    std::string title = platform.title;
    // The handle is kept as well as the title, because a fresh decode of the same file could give
    // the same title with another picture.
    GlobalHandle picture = shell.image_dib;

    platform.open_dialog_chooses = false;
    // The dialog is now set to report a cancel, so this command must end before it touches the
    // file name, the picture or the decoder.
    command(CMD_OPEN);

    EXPECT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(shell.file_name, "/pics/HOUSE.JPG");
    EXPECT_EQ(platform.title, title);
    EXPECT_EQ(shell.image_dib, picture);
    // Redraw decodes the remembered file, so the request it makes shows which name the shell still
    // holds after the cancel.
    command(CMD_REDRAW);
    EXPECT_EQ(decode_requests.back().file_name, "/pics/HOUSE.JPG");
    scripted_decodes.clear();
}

struct SizeChoiceCase {
    const char* name;
    // Sent in order, and the last one decides. An empty list checks the setting the program starts
    // with.
    std::vector<uint16_t> commands;
    SizeMode size_mode;  // given to the next decode
    // The three menu items act as one choice, so in each row one flag is true and the other two
    // are false.
    bool half_checked, full_checked, auto_checked;
};

void PrintTo(const SizeChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

// Choosing the same size twice leaves it checked, unlike the gray item, which toggles. The rows
// that pass through auto show that an earlier half or full leaves nothing behind.
const SizeChoiceCase SIZE_CHOICE_CASES[] = {
    {"auto at start", {}, SIZE_AUTO, false, false, true},
    {"half", {CMD_HALF_SIZE}, SIZE_HALF, true, false, false},
    {"full", {CMD_FULL_SIZE}, SIZE_FULL, false, true, false},
    {"half then auto ignores half", {CMD_HALF_SIZE, CMD_AUTO_SIZE}, SIZE_AUTO, false, false, true},
    {"half, auto, full",
     {CMD_HALF_SIZE, CMD_AUTO_SIZE, CMD_FULL_SIZE},
     SIZE_FULL,
     false,
     true,
     false},
    {"half twice", {CMD_HALF_SIZE, CMD_HALF_SIZE}, SIZE_HALF, true, false, false},
    {"full then half", {CMD_FULL_SIZE, CMD_HALF_SIZE}, SIZE_HALF, true, false, false},
};

class SizeChoiceTest : public ShellCaseTest<SizeChoiceCase> {};

TEST_P(SizeChoiceTest, OneSizeItemIsCheckedAndTheNextDecodeUsesIt)
{
    const SizeChoiceCase& c = GetParam();
    start();
    for (uint16_t id : c.commands)
        command(id);
    // Without a picture shown a choice waits for the next decode.
    EXPECT_TRUE(decode_requests.empty());
    EXPECT_EQ(platform.checked[CMD_HALF_SIZE], c.half_checked);
    EXPECT_EQ(platform.checked[CMD_FULL_SIZE], c.full_checked);
    EXPECT_EQ(platform.checked[CMD_AUTO_SIZE], c.auto_checked);

    // No file has been opened, yet Redraw still hands a request to the decoder, and that request
    // carries the size mode to be checked.
    command(CMD_REDRAW);
    ASSERT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(decode_requests[0].size_mode, c.size_mode);
}

INSTANTIATE_TEST_SUITE_P(Table, SizeChoiceTest, ::testing::ValuesIn(SIZE_CHOICE_CASES),
                         case_name<SizeChoiceCase>);

struct ChoiceRedrawCase {
    const char* name;
    std::vector<uint16_t> commands;
    // Runs parallel to grays: entry i of both describes the same decode, so the two lists must
    // have the same length. Empty lists mean that the commands start no decode at all.
    std::vector<SizeMode> sizes;  // of the decodes they start, in turn
    std::vector<uint8_t> grays;
};

void PrintTo(const ChoiceRedrawCase& c, std::ostream* out)
{
    *out << c.name;
}

// A choice already in force starts nothing, so the second of two half commands adds no decode. In
// the last row gray stays on when the size changes, which gives the grays 1, 1.
const ChoiceRedrawCase CHOICE_REDRAW_CASES[] = {
    {"half", {CMD_HALF_SIZE}, {SIZE_HALF}, {0}},
    {"full then auto", {CMD_FULL_SIZE, CMD_AUTO_SIZE}, {SIZE_FULL, SIZE_AUTO}, {0, 0}},
    {"auto again changes nothing", {CMD_AUTO_SIZE}, {}, {}},
    {"half twice decodes once", {CMD_HALF_SIZE, CMD_HALF_SIZE}, {SIZE_HALF}, {0}},
    {"gray on and off", {CMD_GRAY_ONLY, CMD_GRAY_ONLY}, {SIZE_AUTO, SIZE_AUTO}, {1, 0}},
    {"gray then half", {CMD_GRAY_ONLY, CMD_HALF_SIZE}, {SIZE_AUTO, SIZE_HALF}, {1, 1}},
};

class ChoiceRedrawTest : public ShellCaseTest<ChoiceRedrawCase> {};

TEST_P(ChoiceRedrawTest, AChoiceRedrawsThePictureShownAtOnce)
{
    const ChoiceRedrawCase& c = GetParam();
    start_with_picture(64, 48);
    // One outcome for each expected decode, all queued before the first command, because a choice
    // starts its decode at once while a picture is shown.
    for (size_t i = 0; i < c.sizes.size(); ++i)
        scripted_decodes.push_back({.width = 64, .height = 48});
    for (uint16_t id : c.commands)
        command(id);

    // The picture shown first took request 0, so the decodes under test begin at index 1. For full
    // then auto that makes three requests in all.
    ASSERT_EQ(decode_requests.size(), 1 + c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        EXPECT_EQ(decode_requests[1 + i].file_name, "picture.jpg");
        EXPECT_EQ(decode_requests[1 + i].size_mode, c.sizes[i]) << i;
        EXPECT_EQ(decode_requests[1 + i].gray_only, c.grays[i]) << i;
    }
    EXPECT_NE(shell.image_dib, nullptr);
    EXPECT_TRUE(platform.message_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ChoiceRedrawTest, ::testing::ValuesIn(CHOICE_REDRAW_CASES),
                         case_name<ChoiceRedrawCase>);

// The platform's copy of the picture in the screen's form goes with the
// picture: when another replaces it, not when a failed decode keeps it.
TEST_F(CommandsTest, AFreedPictureTakesItsDrawnCopyWithIt)
{
    start_with_picture(64, 48);
    scripted_decodes.push_back({.error = "Can't open picture.jpg...\n"});
    command(CMD_REDRAW);
    // The failed decode kept the old picture, so the copy made for the screen still belongs to
    // something shown and must not be dropped.
    EXPECT_EQ(platform.drawn_pictures_forgotten, 0);
    scripted_decodes.push_back({.width = 32, .height = 16});
    command(CMD_REDRAW);
    EXPECT_EQ(platform.drawn_pictures_forgotten, 1);
}

// Without a picture shown (the file named at start could not be shown), a
// choice changes the menu and waits for the next decode; with one (a failed
// decode keeps the picture shown), it redraws that picture.
TEST_F(CommandsTest, AChoiceWithoutAPictureWaitsForTheNextDecode)
{
    scripted_decodes.push_back({.error = "Can't open picture.jpg...\n"});
    start("picture.jpg");
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    ASSERT_EQ(shell.image_dib, nullptr);
    command(CMD_GRAY_ONLY);
    command(CMD_FULL_SIZE);
    // The one request is that of the start. Had either choice tried to redraw, there would be a
    // second request here and perhaps a second message box.
    EXPECT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_TRUE(platform.checked[CMD_GRAY_ONLY]);
}

TEST_F(CommandsTest, GrayOnlyToggles)
{
    start();
    command(CMD_GRAY_ONLY);
    EXPECT_TRUE(platform.checked[CMD_GRAY_ONLY]);
    scripted_decodes.push_back({.width = 8, .height = 8, .image_type = IMAGE_420});
    command(CMD_REDRAW);
    EXPECT_EQ(decode_requests.back().gray_only, 1);

    command(CMD_GRAY_ONLY);
    EXPECT_FALSE(platform.checked[CMD_GRAY_ONLY]);
    scripted_decodes.push_back({.width = 8, .height = 8, .image_type = IMAGE_420});
    command(CMD_REDRAW);
    // A picture is shown by now, so the second toggle may start a decode of its own. Reading the
    // last request keeps the check on the Redraw that follows it.
    EXPECT_EQ(decode_requests.back().gray_only, 0);
}

TEST_F(CommandsTest, AllKindsTogglesIsRememberedAndReachesTheDecoder)
{
    start_with_picture(16, 16);
    EXPECT_FALSE(platform.checked[CMD_ALL_KINDS]);
    EXPECT_FALSE(decode_requests.back().all_kinds);
    // The first pass switches the option on and the second switches it off again, so menu, stored
    // setting and request are compared in both directions.
    for (bool on : {true, false}) {
        command(CMD_ALL_KINDS);
        EXPECT_EQ(platform.checked[CMD_ALL_KINDS], on);
        EXPECT_EQ(platform.settings[ALL_KINDS_SETTING], on);
        scripted_decodes.push_back({.width = 8, .height = 8});
        command(CMD_REDRAW);
        EXPECT_EQ(decode_requests.back().all_kinds, on);
    }
}

TEST_F(CommandsTest, AllKindsIsOnAtStartWhenRememberedOrAskedFor)
{
    for (bool remembered : {true, false}) {
        // Both passes run in one test body, so platform, decoder script and shell state are put
        // back by hand. Otherwise the second pass would inherit the setting and the requests of
        // the first.
        reset_platform();
        reset_scripted_decoder();
        shell = ShellState{};
        if (remembered)
            platform.settings[ALL_KINDS_SETTING] = true;
        scripted_decodes.push_back({.width = 8, .height = 8});
        // The second argument asks for all kinds from the command line. It is true just in the
        // pass where nothing is remembered, so each pass has a single source for the option.
        viewer_main("picture.jpg", !remembered);
        ASSERT_EQ(decode_requests.size(), 1u);
        EXPECT_TRUE(decode_requests[0].all_kinds);
        EXPECT_TRUE(platform.checked[CMD_ALL_KINDS]);
        // The command line's choice is for its run alone.
        EXPECT_EQ(platform.settings.count(ALL_KINDS_SETTING), remembered ? 1u : 0u);
        send_message(platform.window, WM_CLOSE, 0, 0);
    }
}

TEST_F(CommandsTest, FileAndDisplayAreClosedWhileADecodeRuns)
{
    start();
    bool during[3] = {};
    // The menu state has to be copied inside the callback, since the shell opens both menus again
    // before open returns.
    platform.pending.push_back([&] {
        for (int i = 0; i < 3; ++i)
            during[i] = platform.menu_enabled[i];
    });
    open("/pics/a.jpg", {.width = 64, .height = 64});

    EXPECT_FALSE(during[0]);
    EXPECT_FALSE(during[1]);
    // The third menu stays open during a decode, in line with the tests below that bring up the
    // about and keys boxes while one runs.
    EXPECT_TRUE(during[2]);
    EXPECT_TRUE(platform.menu_enabled[0]);
    EXPECT_TRUE(platform.menu_enabled[1]);
}

TEST_F(CommandsTest, FailedDecodeKeepsThePictureWithItsFileTitleAndScrolling)
{
    // On this smaller screen a 1000 x 1000 picture gets both bars, so there is a scroll position
    // for the failed decode to keep.
    platform.screen_width = 800;
    platform.screen_height = 600;
    start();
    open("/pics/big.jpg", {.width = 1000, .height = 1000});
    scroll(SB_VERT, SB_THUMBPOSITION, 200);
    Rect frame = platform.window_rect;
    std::string title = platform.title;
    GlobalHandle picture = shell.image_dib;

    testing::internal::CaptureStderr();
    // This outcome has a size as well as an error, so progress can reach the title before the
    // decode fails. The old title then has to be put back, not just left alone.
    open("/pics/broken.jpg", {.width = 640, .height = 1000, .error = "Not a JPEG file...\n"});
    std::string error_output = testing::internal::GetCapturedStderr();

    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|Not a JPEG file...\n");
    EXPECT_EQ(error_output, "orvane: Not a JPEG file...\n");
    EXPECT_EQ(platform.title, title);
    EXPECT_EQ(shell.image_dib, picture);
    EXPECT_EQ(shell.file_name, "/pics/big.jpg");
    EXPECT_EQ(platform.window_rect.right, frame.right);
    EXPECT_EQ(platform.window_rect.bottom, frame.bottom);
    EXPECT_EQ(shell.scroll_y, 200);
    EXPECT_TRUE(platform.bars[SB_VERT].shown);
    EXPECT_TRUE(platform.menu_enabled[0]);

    // Copy and Redraw act on the picture that the title names.
    send_message(platform.window, WM_KEYDOWN, 'C', MK_CONTROL);
    // A 40-byte header, 256 palette entries of 4 bytes and one byte for each pixel, 1,001,064
    // bytes in all. A width of 1000 is a multiple of 4, so the rows need no padding.
    EXPECT_EQ(platform.clipboard.size(), 40u + 1024u + 1000u * 1000u);
    scripted_decodes.push_back({.width = 1000, .height = 1000});
    command(CMD_REDRAW);
    EXPECT_EQ(decode_requests.back().file_name, "/pics/big.jpg");
}

TEST_F(CommandsTest, FailedDecodeWithoutAPictureLeavesAnEmptyWindowUnderTheBareTitle)
{
    start();
    testing::internal::CaptureStderr();
    open("/pics/broken.jpg", {.width = 640, .height = 1000, .error = "Not a JPEG file...\n"});
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(platform.title, "Orvane 1.1");
    EXPECT_EQ(shell.image_dib, nullptr);
    EXPECT_FALSE(platform.bars[SB_VERT].shown);
    EXPECT_EQ(platform.watched_file, "/pics/broken.jpg") << "shown once it is whole";
    scripted_decodes.push_back({.width = 20, .height = 10});
    command(CMD_REDRAW);
    // With no picture to fall back on, the shell keeps the name of the file that failed, so Redraw
    // tries that one again. When a picture is shown, the name goes back to that picture's file
    // instead.
    EXPECT_EQ(decode_requests.back().file_name, "/pics/broken.jpg");
    EXPECT_EQ(platform.title, "Orvane 1.1 <broken.jpg 20x10  Y >");
}

TEST_F(CommandsTest, NoMemoryForTwoPicturesFreesTheShownOneAndTriesAgain)
{
    start();
    open("/pics/a.jpg", {.width = 64, .height = 64});
    // Set directly, because one command uses both outcomes: the first attempt runs out of memory
    // beside the picture shown, and the second succeeds once that picture is freed.
    scripted_decodes = {{.error = "out of memory...\n", .kind = DecodeError::OUT_OF_MEMORY},
                        {.width = 32, .height = 32}};
    platform.open_dialog_path = "/pics/b.jpg";
    command(CMD_OPEN);

    // One request for a.jpg and two for b.jpg. The failed first attempt is not reported, since the
    // retry gave a picture.
    ASSERT_EQ(decode_requests.size(), 3u);
    EXPECT_EQ(decode_requests[2].file_name, "/pics/b.jpg");
    EXPECT_TRUE(platform.message_boxes.empty());
    EXPECT_EQ(platform.title, "Orvane 1.1 <b.jpg 32x32  Y >");
}

TEST_F(CommandsTest, NoMemoryEvenForOnePictureLeavesAnEmptyWindow)
{
    start();
    open("/pics/a.jpg", {.width = 64, .height = 64});
    // Together with the one given to open this makes two failures in a row, so the retry after
    // freeing a.jpg fails too.
    scripted_decodes.push_back({.error = "out of memory...\n", .kind = DecodeError::OUT_OF_MEMORY});
    testing::internal::CaptureStderr();
    open("/pics/b.jpg", {.error = "out of memory...\n", .kind = DecodeError::OUT_OF_MEMORY});
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|out of memory...\n");
    // The old picture was given up for the retry and can't come back, so the window is empty and
    // the name stays that of b.jpg.
    EXPECT_EQ(shell.image_dib, nullptr);
    EXPECT_EQ(platform.title, "Orvane 1.1");
    EXPECT_EQ(shell.file_name, "/pics/b.jpg");
}

TEST_F(CommandsTest, ControlCharactersOfTheNameAreEscapedOrReplaced)
{
    start();
    testing::internal::CaptureStderr();
    open("/pics/a\nb\x1b[2J.jpg", {.width = 640,
                                   .height = 1000,
                                   .error = "/pics/a\nb\x1b[2J.jpg doesn't look like a JPEG...\n"});
    std::string error_output = testing::internal::GetCapturedStderr();

    // On stderr the newline and the escape byte inside the name become visible escapes, so the
    // name can neither break the line nor drive a terminal. The newline that ends the message
    // stays a real one.
    EXPECT_EQ(error_output, "orvane: /pics/a\\nb\\e[2J.jpg doesn't look like a JPEG...\n");
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    // Each control character becomes U+FFFD, the bytes EF BF BD. The literal is split before the b
    // because b is a hex digit and would be taken into the escape.
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|/pics/a\xEF\xBF\xBD"
                                         "b\xEF\xBF\xBD[2J.jpg doesn't look like a JPEG...\n");
    // The last title is the bare one set after the failure, so the one before it is the final
    // progress title, where the name is cleaned as well.
    EXPECT_EQ(platform.titles[platform.titles.size() - 2], "Orvane 1.1 <a\xEF\xBF\xBD"
                                                           "b\xEF\xBF\xBD[2J.jpg 96%>");
}

TEST_F(CommandsTest, RedrawWithoutAFileReportsTheEmptyName)
{
    start();
    command(CMD_REDRAW);
    ASSERT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(decode_requests[0].file_name, "");
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0], "Orvane 1.1|Can't open ...\nNo such file or directory");
}

// A scratch folder for files of every kind, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // A writable array, because mkdtemp replaces the six X in place. A string literal must not
        // be changed.
        char name[] = "/tmp/orvane-reasons-XXXXXX";
        path_ = mkdtemp(name) != nullptr ? name : "";
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST_F(CommandsTest, CantOpenGivesTheSystemsReasonUnderTheMessage)
{
    ScratchFolder scratch;
    const std::string& at = scratch.path();
    // Ends the test when no folder was made, before any path is built from its name.
    ASSERT_FALSE(at.empty());
    ASSERT_EQ(mkdir((at + "/pics").c_str(), 0700), 0);
    // A plain open of a FIFO for reading waits for a writer, so this case also shows that the
    // shell refuses the pipe without hanging.
    ASSERT_EQ(mkfifo((at + "/pipe.jpg").c_str(), 0600), 0);
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is used. The last case treats it as a folder to get the system's reason for that.
    std::ofstream(at + "/file.jpg") << "x";
    struct {
        std::string path;
        std::string box;
    } cases[] = {
        {at + "/missing.jpg", "Can't open " + at + "/missing.jpg...\nNo such file or directory"},
        {at + "/pics/", "Can't open " + at + "/pics...\nIs a directory"},
        {at + "/pics", "Can't open " + at + "/pics...\nIs a directory"},
        {at + "/pipe.jpg", "Can't open " + at + "/pipe.jpg...\nNot a regular file"},
        {at + "/file.jpg/a.jpg", "Can't open " + at + "/file.jpg/a.jpg...\nNot a directory"},
    };
    start();
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        // No outcome is scripted here, so the reasons come from what really lies in the scratch
        // folder.
        drop_files({c.path});
        std::string error_output = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(platform.message_boxes.empty());
        EXPECT_EQ(platform.message_boxes.back(), "Orvane 1.1|" + c.box);
        std::string lines = c.box;
        // Builds the stderr text from the box text: the reason goes on a line of its own, so the
        // newline before it is followed by a second program prefix.
        lines.replace(lines.find('\n'), 1, "\norvane: ");
        EXPECT_EQ(error_output, "orvane: " + lines + "\n");
    }
}

TEST_F(CommandsTest, CantOpenAFileWithoutReadPermissionSaysSo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ScratchFolder scratch;
    std::string path = scratch.path() + "/locked.jpg";
    std::ofstream(path) << "x";
    // With mode 0 the file can't be read by its owner either. The scratch folder can still remove
    // it, since that depends on the rights of the folder.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    start();
    testing::internal::CaptureStderr();
    drop_files({path});
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0],
              "Orvane 1.1|Can't open " + path + "...\nPermission denied");
}

TEST_F(CommandsTest, RefusedKindGetsItsHintUnderTheMessage)
{
    start();
    testing::internal::CaptureStderr();
    open("/pics/p.jpg", {.error = "/pics/p.jpg: Marker c2 shouldn't be here!\n",
                         .kind = DecodeError::MISPLACED_MARKER,
                         .hint = "this is a progressive JPEG; only baseline JPEG files are shown"});
    std::string error_output = testing::internal::GetCapturedStderr();
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0],
              "Orvane 1.1|/pics/p.jpg: Marker c2 shouldn't be here!\n"
              "this is a progressive JPEG; only baseline JPEG files are shown");
    // The box puts the bare hint under the message, while stderr gives it a line of its own with
    // the prefix and the word hint.
    EXPECT_EQ(error_output, "orvane: /pics/p.jpg: Marker c2 shouldn't be here!\n"
                            "orvane: hint: this is a progressive JPEG; only baseline JPEG files "
                            "are shown\n");
}

TEST_F(CommandsTest, DroppedFileReplacesThePicture)
{
    start();
    open("/pics/first.jpg", {.width = 64, .height = 64});
    scripted_decodes.push_back({.width = 100, .height = 50, .image_type = IMAGE_444});

    // Two files are dropped together, but one request follows, so the first is shown and the rest
    // are ignored.
    EXPECT_TRUE(drop_files({"/pics/second one.jpg", "/pics/third.jpg"}));

    ASSERT_EQ(decode_requests.size(), 2u);
    EXPECT_EQ(decode_requests[1].file_name, "/pics/second one.jpg");
    EXPECT_EQ(platform.title, "Orvane 1.1 <second one.jpg 100x50 444>");
    EXPECT_EQ(platform.client_width, 100);
}

TEST_F(CommandsTest, DropDuringADecodeIsRefused)
{
    start();
    bool released = false;
    platform.pending.push_back([&] { released = drop_files({"/pics/other.jpg"}); });
    // A second script, for a decode that must not start.
    scripted_decodes = {{.width = 64, .height = 64}, {.width = 8, .height = 8}};
    platform.open_dialog_chooses = true;
    platform.open_dialog_path = "/pics/a.jpg";
    command(CMD_OPEN);

    // A refused drop must still be released, or what the platform holds for it would stay behind.
    EXPECT_TRUE(released);
    EXPECT_EQ(decode_requests.size(), 1u);
    // A depth of 1 shows that no decode was started from inside another, which the request count
    // alone would not tell.
    EXPECT_EQ(deepest_decode_nesting, 1);
    EXPECT_EQ(shell.file_name, "/pics/a.jpg");
    EXPECT_EQ(platform.title, "Orvane 1.1 <a.jpg 64x64  Y >");
    scripted_decodes.clear();
}

struct NestedCommandCase {
    const char* name;
    uint16_t command;
};

void PrintTo(const NestedCommandCase& c, std::ostream* out)
{
    *out << c.name;
}

const NestedCommandCase NESTED_COMMAND_CASES[] = {
    {"redraw", CMD_REDRAW},       {"open", CMD_OPEN},           {"gray only", CMD_GRAY_ONLY},
    {"half size", CMD_HALF_SIZE}, {"all kinds", CMD_ALL_KINDS},
};

class NestedCommandTest : public ShellCaseTest<NestedCommandCase> {};

TEST_P(NestedCommandTest, NoCommandOfFileOrDisplayRunsDuringADecode)
{
    start();
    platform.pending.push_back([&] { command(GetParam().command); });
    // The dialog is set to accept a file, so an open that slipped through would leave a trace in
    // the filters and the requests.
    platform.open_dialog_chooses = true;
    platform.open_dialog_path = "/pics/b.jpg";
    scripted_decodes.push_back({.width = 64, .height = 64});
    scripted_decodes.push_back({.width = 8, .height = 8});
    command(CMD_REDRAW);

    EXPECT_EQ(decode_requests.size(), 1u);
    EXPECT_EQ(deepest_decode_nesting, 1);
    // These checks cover the rows between them: no dialog for open, no change of the checks for
    // gray, size and all kinds, and nothing stored in the settings.
    EXPECT_TRUE(platform.open_dialog_filters.empty());
    EXPECT_FALSE(platform.checked[CMD_GRAY_ONLY]);
    EXPECT_TRUE(platform.checked[CMD_AUTO_SIZE]);
    EXPECT_FALSE(platform.checked[CMD_ALL_KINDS]);
    EXPECT_TRUE(platform.settings.empty());
    scripted_decodes.clear();
}

INSTANTIATE_TEST_SUITE_P(Table, NestedCommandTest, ::testing::ValuesIn(NESTED_COMMAND_CASES),
                         case_name<NestedCommandCase>);

struct CloseCase {
    const char* name;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

// In the two key rows the modifier travels in lparam and the letter in wparam, so both fields have
// to be passed on as they stand.
const CloseCase CLOSE_CASES[] = {
    {"window closed", WM_CLOSE, 0, 0},
    {"exit chosen", WM_COMMAND, CMD_EXIT, 0},
    {"system close", WM_SYSCOMMAND, SC_CLOSE, 0},
    {"ctrl q pressed", WM_KEYDOWN, 'Q', MK_CONTROL},
    {"ctrl w pressed", WM_KEYDOWN, 'W', MK_CONTROL},
};

class CloseDuringDecodeTest : public ShellCaseTest<CloseCase> {};

TEST_P(CloseDuringDecodeTest, EndsTheDecodeAndClosesWithoutAMessage)
{
    const CloseCase& c = GetParam();
    start();
    platform.pending.push_back(
        [&] { send_message(platform.window, c.message, c.wparam, c.lparam); });
    open("/pics/slow.jpg", {.width = 64, .height = 4000});

    // The decode saw the request at its next row.
    EXPECT_EQ(platform.dispatches, 1);
    EXPECT_TRUE(platform.message_boxes.empty());
    EXPECT_TRUE(platform.destroyed);
    EXPECT_TRUE(platform.quit_posted);
    EXPECT_FALSE(platform.accepts_drops);
    EXPECT_EQ(shell.image_dib, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, CloseDuringDecodeTest, ::testing::ValuesIn(CLOSE_CASES),
                         case_name<CloseCase>);

TEST_F(CommandsTest, ExitReleasesEverythingAndQuits)
{
    start();
    open("/pics/a.jpg", {.width = 64, .height = 64});

    command(CMD_EXIT);

    EXPECT_EQ(shell.image_dib, nullptr);
    EXPECT_TRUE(platform.destroyed);
    EXPECT_TRUE(platform.quit_posted);
    EXPECT_FALSE(platform.accepts_drops);
}

TEST_F(CommandsTest, CloseRequestBeforeTheLoopStartsIsKept)
{
    scripted_decodes.push_back({.width = 64, .height = 640});
    // The close arrives while the file named at start is still being decoded, before the main loop
    // runs. It has to be remembered until then, or the program would go on with a window nobody
    // wants.
    platform.pending.push_back([] { send_message(platform.window, WM_CLOSE, 0, 0); });
    start("/pics/a.jpg");
    EXPECT_TRUE(platform.destroyed);
    EXPECT_TRUE(platform.quit_posted);
    EXPECT_FALSE(platform.accepts_drops);
}

TEST_F(CommandsTest, AboutBoxClosesWithOkAndCanOpenDuringADecode)
{
    start();
    platform.dialog_commands = {IDOK};
    command(CMD_ABOUT);
    EXPECT_EQ(platform.dialogs_run, 1);
    EXPECT_TRUE(platform.dialog_ended);

    platform.pending.push_back([&] { command(CMD_ABOUT); });
    open("/pics/a.jpg", {.width = 64, .height = 64});
    // One box from the idle window and one from inside the decode. The title below shows that the
    // decode then went on to its end.
    EXPECT_EQ(platform.dialogs_run, 2);
    EXPECT_EQ(platform.title, "Orvane 1.1 <a.jpg 64x64  Y >");
}

TEST_F(CommandsTest, KeysBoxListsTheKeyTableAlsoDuringADecode)
{
    start();
    command(CMD_KEYS);
    ASSERT_EQ(platform.text_boxes.size(), 1u);
    const std::string& box = platform.text_boxes[0];
    EXPECT_TRUE(box.starts_with("Keys|  Ctrl+O               open a file\n")) << box;
    // Starting the search at a newline pins the whole row, with its indent and column width, and
    // not just the words.
    EXPECT_NE(box.find("\n  arrows               scroll 8 pixels\n"), std::string::npos) << box;
    EXPECT_TRUE(box.ends_with("\n  Ctrl+Q, Ctrl+W       quit\n")) << box;

    platform.pending.push_back([&] { command(CMD_KEYS); });
    open("/pics/a.jpg", {.width = 64, .height = 64});
    EXPECT_EQ(platform.text_boxes.size(), 2u);
    EXPECT_EQ(platform.title, "Orvane 1.1 <a.jpg 64x64  Y >");
}

struct AboutCase {
    const char* name;
    uint32_t message;
    uintptr_t wparam;
    intptr_t result;
    bool ends;
};

void PrintTo(const AboutCase& c, std::ostream* out)
{
    *out << c.name;
}

const AboutCase ABOUT_CASES[] = {
    {"init", WM_INITDIALOG, 0, 1, false},      {"ok", WM_COMMAND, IDOK, 1, true},
    {"cancel", WM_COMMAND, IDCANCEL, 1, true}, {"other control", WM_COMMAND, 7, 0, false},
    {"other message", WM_PAINT, 0, 0, false},
};

// Uses GoogleTest's own base instead of the shell fixture, since the dialog procedure is called
// directly and no window is started. That is why the body resets the platform itself.
class AboutTest : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutTest, DialogProcedureEndsOnOkAndCancelOnly)
{
    const AboutCase& c = GetParam();
    reset_platform();
    // Its address gives the procedure a dialog handle that is not null, without a dialog being
    // run.
    int dialog = 0;
    EXPECT_EQ(about_box_procedure(&dialog, c.message, c.wparam, 0), c.result);
    EXPECT_EQ(platform.dialog_ended, c.ends);
    // The result is looked at just for rows that end the dialog, as no other row sets one.
    if (c.ends) {
        EXPECT_EQ(platform.dialog_result, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AboutTest, ::testing::ValuesIn(ABOUT_CASES), case_name<AboutCase>);

}  // namespace
