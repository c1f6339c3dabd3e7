// The converter as a program: its exit codes, messages and output files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "picture_check.h"
#include "run_program.h"
#include "support/temp_file.h"

namespace {

namespace fs = std::filesystem;

// Runs the converter as a child process and judges it from outside: by exit code, by the exact
// text on its two output streams and by the files it leaves. The fixture class gives each test a
// fresh directory; a test builds an argument list with names under it, hands the list to
// run_program and then looks at the result and the directory. Pictures are checked against a
// recorded digest, against the output of another run, or by reading their colours and indices
// back. Listing the directory after a run also catches leftover temporary files.
const std::string CONVERTER = ORVANE_CONVERT;

// Adds the folder and the ending to a bare name: "444_1x1" gives the fixture folder, a slash and
// 444_1x1.jpg.
std::string fixture(const char* name)
{
    return std::string(ORVANE_FIXTURE_DIR) + "/" + name + ".jpg";
}

// A fresh directory for one test's outputs, removed with everything in it.
class ConvertCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the six X's, so the pattern has to be a string of
        // its own that can be changed, and dir_ takes it only after the call.
        std::string pattern = (fs::temp_directory_path() / "orvane-cli-XXXXXX").string();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with an empty dir_, where path() would give names relative to the working directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Only joins the names and creates nothing, so it serves as well for files and folders that
    // must be missing.
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Lists the top level only, in the unspecified order of directory_iterator. The callers
    // compare with lists of one name at most, so no sorting is needed; a test that expects two
    // names would have to sort.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
};

using Names = std::vector<std::string>;

TEST_F(ConvertCli, VersionAndHelpGoToStandardOutput)
{
    ProgramResult version = run_program(CONVERTER, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "orvane-convert 1.1\n");
    EXPECT_EQ(version.err, "");

    for (const char* word : {"--help", "-h"}) {
        // Help wins over the rest of the line: with --gray before it and no file names after it,
        // the run still ends with 0 and not with a usage error.
        ProgramResult help = run_program(CONVERTER, {"--gray", word});
        EXPECT_EQ(help.exit_code, 0);
        // rfind with position 0 can match at the very start only, which makes it a prefix test: 0
        // for a match, npos otherwise. Text after the usage lines is left open.
        EXPECT_EQ(help.out.rfind("Usage: orvane-convert [--gray] [--size=auto|full|half] "
                                 "[--threads=N] [--format=bmp|png]\n"
                                 "                      [--sync] [--all-kinds] INPUT.jpg "
                                 "OUTPUT.bmp|OUTPUT.png\n",
                                 0),
                  0u);
        EXPECT_EQ(help.err, "");
    }
}

TEST_F(ConvertCli, UsageErrorsExitWith2AndWriteNothing)
{
    std::string input = fixture("444_1x1");
    std::string output = path("out.bmp");
    // The values sit at the edges: 0 and 17 are just outside 1 to 16, "2x" must not be read as 2,
    // and "PNG" shows that the value of --format is matched with its case. An option that takes a
    // value fails when it is the last word.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "orvane-convert: no input file\n"},
        {{input}, "orvane-convert: no output file\n"},
        {{input, output, "extra"}, "orvane-convert: unexpected argument 'extra'\n"},
        {{"--size=big", input, output},
         "orvane-convert: unknown size 'big' (auto, full or half)\n"},
        {{"--size", "big", input, output},
         "orvane-convert: unknown size 'big' (auto, full or half)\n"},
        {{input, output, "--size"}, "orvane-convert: --size needs a value (auto, full or half)\n"},
        {{"--threads=0", input, output}, "orvane-convert: bad thread count '0' (1 to 16)\n"},
        {{"--threads", "17", input, output}, "orvane-convert: bad thread count '17' (1 to 16)\n"},
        {{"--threads=2x", input, output}, "orvane-convert: bad thread count '2x' (1 to 16)\n"},
        {{input, output, "--threads"}, "orvane-convert: --threads needs a value (1 to 16)\n"},
        {{"--format=gif", input, output}, "orvane-convert: unknown format 'gif' (bmp or png)\n"},
        {{"--format=PNG", input, output}, "orvane-convert: unknown format 'PNG' (bmp or png)\n"},
        {{input, output, "--format"}, "orvane-convert: --format needs a value (bmp or png)\n"},
        {{"-g", input, output}, "orvane-convert: unknown option '-g'\n"},
        {{"--gray\n\x1b[2J", input, output}, "orvane-convert: unknown option '--gray\\n\\e[2J'\n"},
    };
    for (const auto& c : cases) {
        ProgramResult result = run_program(CONVERTER, c.args);
        EXPECT_EQ(result.exit_code, 2) << c.message;
        // The message must open standard error and the usage text may follow anywhere after it, so
        // the wording of the usage can change without touching this table.
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("Usage: orvane-convert"), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    // One look after the loop covers every case, because nothing is removed between the runs.
    EXPECT_EQ(entries(), Names{});
}

TEST_F(ConvertCli, AnyThreadCountWritesTheSameBmp)
{
    // No --threads here: the result of the default thread count is the reference for the runs
    // below.
    ASSERT_EQ(run_program(CONVERTER, {"--size=full", fixture("420_227x149"), path("default.bmp")})
                  .exit_code,
              0);
    std::vector<uint8_t> expected = read_file_bytes(path("default.bmp"));
    // The lowest count allowed, one in between and the highest, with the value given both after an
    // equals sign and as a word of its own.
    for (const std::vector<std::string>& option :
         {std::vector<std::string>{"--threads=1"}, {"--threads", "3"}, {"--threads=16"}}) {
        std::vector<std::string> args = option;
        args.insert(args.end(), {"--size=full", fixture("420_227x149"), path("threads.bmp")});
        ProgramResult result = run_program(CONVERTER, args);
        // threads.bmp keeps its name from round to round, so a run that wrote nothing would leave
        // the earlier round's equal bytes in place; the exit code is what shows that.
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(read_file_bytes(path("threads.bmp")), expected) << option[0];
    }
}

TEST_F(ConvertCli, WritesTheBmpInPlaceWithOrdinaryPermissions)
{
    std::string output = path("picture.bmp");
    ProgramResult result =
        run_program(CONVERTER, {"--size=half", "--gray", fixture("422_33x17"), output});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    // The output is alone in the directory, so a temporary file used on the way is gone.
    EXPECT_EQ(entries(), Names{"picture.bmp"});
    // The recorded digest of this decode in the end-to-end table.
    EXPECT_EQ(fnv1a_64(read_file_bytes(output)), 0x741b89f2d400abc1u);

    // umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    struct stat info = {};
    ASSERT_EQ(stat(output.c_str(), &info), 0);
    // With a umask of 022 this asks for 0666 & ~022 = 0644. A temporary file made with mode 0600,
    // as mkstemp does, and renamed as it is would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ConvertCli, ReplacesAnEarlierFileAndFollowsTheLastSizeOption)
{
    std::string output = path("picture.bmp");
    // The unnamed stream closes at the end of the statement, so the old text is in the file before
    // the converter starts.
    std::ofstream(output) << "old contents";
    ProgramResult result =
        run_program(CONVERTER, {"--size=half", "--size=full", fixture("420_33x17"), output});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The same digest that DashReadsStandardInputAndIsNamedSo gets for this picture from
    // --size=full alone, so the earlier --size=half had no effect.
    EXPECT_EQ(fnv1a_64(read_file_bytes(output)), 0x8040368067d5f9bdu);
    EXPECT_EQ(entries(), Names{"picture.bmp"});
}

TEST_F(ConvertCli, SizeAsTwoWordsAndNamesAfterDoubleDash)
{
    std::string dashed = path("-picture.bmp");
    ProgramResult result =
        run_program(CONVERTER, {"--size", "half", "--gray", "--", fixture("422_33x17"), dashed});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The digest that WritesTheBmpInPlaceWithOrdinaryPermissions expects for --size=half written
    // as one word.
    EXPECT_EQ(fnv1a_64(read_file_bytes(dashed)), 0x741b89f2d400abc1u);
}

TEST_F(ConvertCli, DashReadsStandardInputAndIsNamedSo)
{
    std::vector<uint8_t> jpeg = read_file_bytes(fixture("420_33x17"));
    std::string bytes(jpeg.begin(), jpeg.end());
    RunOptions options;
    // The options hold only the address of the string, so it must stay alive and unchanged until
    // run_program returns.
    options.input = &bytes;
    ProgramResult result =
        run_program(CONVERTER, {"--size=full", "-", path("picture.bmp")}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(fnv1a_64(read_file_bytes(path("picture.bmp"))), 0x8040368067d5f9bdu);

    // The first half of a good JPEG: it starts as a picture should and ends too early. The message
    // then names the input by its argument, "-".
    std::string truncated = bytes.substr(0, bytes.size() / 2);
    options.input = &truncated;
    ProgramResult failed = run_program(CONVERTER, {"-", path("other.bmp")}, options);
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.err, "orvane-convert: Unexpected EOF -...\n");
    // picture.bmp is from the first run; the failed second run has left no other.bmp beside it.
    EXPECT_EQ(entries(), Names{"picture.bmp"});
}

// As in (cat picture.jpg; sleep 30) | orvane-convert - out.bmp: the picture
// is written once its bytes are in, not when the pipe ends.
TEST_F(ConvertCli, PipeStillOpenAfterThePictureIsNotWaitedFor)
{
    std::vector<uint8_t> jpeg = read_file_bytes(fixture("420_227x149"));
    std::string bytes(jpeg.begin(), jpeg.end());
    RunOptions options;
    options.input = &bytes;
    options.hold_input_seconds = 30;
    ProgramResult result = run_program(CONVERTER, {"-", path("picture.bmp")}, options);
    EXPECT_FALSE(result.input_end_awaited);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The same picture from a named file, again without a size option, gives the bytes to compare
    // with.
    ASSERT_EQ(run_program(CONVERTER, {fixture("420_227x149"), path("from_file.bmp")}).exit_code, 0);
    EXPECT_TRUE(read_file_bytes(path("picture.bmp")) == read_file_bytes(path("from_file.bmp")));
}

TEST_F(ConvertCli, ControlCharactersOfNamesAreEscaped)
{
    // A Linux file name may hold any byte but the slash and zero, so the newline, escape, bell and
    // delete characters can be part of a real file's name.
    std::string name = path("evil\n\x1b]0;title\x07\x7f.jpg");
    // The file has to exist and not be a JPEG: the run then fails with a message that quotes the
    // name.
    std::ofstream(name) << "not a picture";
    ProgramResult result = run_program(CONVERTER, {name, path("out\r.bmp")});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "orvane-convert: " + path("evil\\n\\e]0;title\\x07\\x7f.jpg") +
                              " doesn't look like a JPEG...\n");

    std::string reordering = path("photo\xE2\x80\xAEgpj\xC2\x9B\x9B.jpg");
    std::ofstream(reordering) << "not a picture";
    ProgramResult reordered = run_program(CONVERTER, {reordering, path("out.bmp")});
    EXPECT_EQ(reordered.err, "orvane-convert: " + path("photo\\u202egpj\\u009b\\x9b.jpg") +
                                 " doesn't look like a JPEG...\n");

    // The folder does not exist, so here it is the name of the output that gets quoted, and it is
    // escaped in the same way.
    ProgramResult unwritable =
        run_program(CONVERTER, {fixture("444_1x1"), path("no\nfolder/out.bmp")});
    EXPECT_EQ(unwritable.err, "orvane-convert: cannot write " + path("no\\nfolder/out.bmp") +
                                  ": No such file or directory\n");
}

TEST_F(ConvertCli, DashWritesStandardOutput)
{
    std::string output = path("picture.bmp");
    ASSERT_EQ(run_program(CONVERTER, {fixture("gray_17x33"), output}).exit_code, 0);
    ProgramResult result = run_program(CONVERTER, {fixture("gray_17x33"), "-"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<uint8_t> file = read_file_bytes(output);
    // Both runs give a BMP, one by the ending of its name and one as the default for standard
    // output, so the bytes must agree.
    EXPECT_EQ(result.out, std::string(file.begin(), file.end()));
}

// Looks for the eight signature bytes at position 0 only. The literal holds no zero byte, so its
// whole length takes part in the comparison.
bool is_png(const std::string& bytes)
{
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// Two bytes are enough here, since all this has to do is tell a BMP from a PNG.
bool is_bmp(const std::string& bytes)
{
    return bytes.rfind("BM", 0) == 0;
}

TEST_F(ConvertCli, TheFormatIsTheOptionsElseTheOutputNamesElseBmp)
{
    // The ending is matched without regard to case, "png" without a dot is no ending, only the
    // last ending of "out.png.bmp" counts, and the option beats the name in both directions.
    const struct {
        std::vector<std::string> options;
        const char* output;  // nullptr: standard output
        bool png;
    } cases[] = {
        {{}, "out.png", true},
        {{}, "OUT.Png", true},
        {{}, "out.bmp", false},
        {{}, "png", false},
        {{}, "out.png.bmp", false},
        {{"--format=png"}, "out.bmp", true},
        {{"--format", "bmp"}, "out.png", false},
        {{"--format=png"}, nullptr, true},
        {{}, nullptr, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(fixture("420_33x17"));
        args.push_back(c.output != nullptr ? path(c.output) : "-");
        ProgramResult result = run_program(CONVERTER, args);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // With "-" the picture is what came through standard output; for a named output the file's
        // bytes take its place below.
        std::string written = result.out;
        if (c.output != nullptr) {
            std::vector<uint8_t> file = read_file_bytes(path(c.output));
            written.assign(file.begin(), file.end());
            // out.png and out.bmp come back in later cases, where a file left from this one could
            // be taken for the new result.
            fs::remove(path(c.output));
        }
        EXPECT_EQ(is_png(written), c.png) << args[args.size() - 2];
        EXPECT_EQ(is_bmp(written), !c.png) << args[args.size() - 2];
    }
}

TEST_F(ConvertCli, APngHoldsTheColourTableAndIndicesOfTheBmp)
{
    const struct {
        const char* fixture;
        const char* size;
        bool gray;
    } cases[] = {
        {"420_227x149", "--size=full", false},
        {"422_33x17", "--size=half", true},
        {"gray_17x33", "--size=full", false},
        {"444_1x1", "--size=full", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {c.size, fixture(c.fixture)};
        // Put in front so that the output name stays last, where args.back() replaces it for the
        // second run.
        if (c.gray)
            args.insert(args.begin(), "--gray");
        args.push_back(path("picture.bmp"));
        ASSERT_EQ(run_program(CONVERTER, args).exit_code, 0) << c.fixture;
        // Only the output name differs from the first run, so a difference between the pictures
        // comes from the format.
        args.back() = path("picture.png");
        ASSERT_EQ(run_program(CONVERTER, args).exit_code, 0) << c.fixture;

        IndexedPicture bmp = read_indexed_bmp(read_file_bytes(path("picture.bmp")));
        IndexedPicture png = read_indexed_png(read_file_bytes(path("picture.png")));
        // Two empty pictures would compare as equal, so a BMP that gave no indices stops the test
        // here.
        ASSERT_FALSE(bmp.indices.empty()) << c.fixture;
        EXPECT_EQ(png.width, bmp.width) << c.fixture;
        EXPECT_EQ(png.height, bmp.height) << c.fixture;
        // The loop below indexes up to 255, so the length is settled first with an assertion that
        // ends the test.
        ASSERT_EQ(png.colours.size(), 256u) << c.fixture;
        for (size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(png.colours[i].red, bmp.colours[i].red) << c.fixture << " colour " << i;
            EXPECT_EQ(png.colours[i].green, bmp.colours[i].green) << c.fixture << " colour " << i;
            EXPECT_EQ(png.colours[i].blue, bmp.colours[i].blue) << c.fixture << " colour " << i;
        }
        EXPECT_EQ(png.indices, bmp.indices) << c.fixture;
    }
}

TEST_F(ConvertCli, RefusesTerminalsForPictureData)
{
    // The same two arguments succeed in DashWritesStandardOutput, so the terminal alone causes the
    // refusal. It counts as a usage error, 2, not as a failed conversion, 1.
    ProgramResult result = run_program(CONVERTER, {fixture("gray_17x33"), "-"}, OUTPUT_TERMINAL);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "orvane-convert: will not write a bitmap to a terminal; name an output "
                          "file or redirect standard output\n");

    RunOptions typed;
    typed.input_terminal = true;
    ProgramResult input = run_program(CONVERTER, {"-", path("out.bmp")}, typed);
    EXPECT_EQ(input.exit_code, 2);
    EXPECT_EQ(input.err, "orvane-convert: will not read a picture from a terminal; name an input "
                         "file or redirect standard input\n");
    // Also shows that the refused input did not leave an empty out.bmp.
    EXPECT_EQ(entries(), Names{});
}

TEST_F(ConvertCli, DecoderFailuresExitWith1AndLeaveNoFile)
{
    std::vector<uint8_t> jpeg = read_file_bytes(fixture("420_100x75"));
    TempFile truncated(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    TempFile text({'h', 'e', 'l', 'l', 'o', '\n'});
    // A progressive frame header, refused as soon as it is met.
    TempFile progressive({0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01,
                          0x01, 0x11, 0x00, 0xFF, 0xD9});
    // Only a name: nothing creates this file, so opening it fails.
    std::string missing = path("missing.jpg");
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {missing, "orvane-convert: Can't open " + missing + "...\n"},
        {text.path(), "orvane-convert: " + text.path() + " doesn't look like a JPEG...\n"},
        {truncated.path(), "orvane-convert: Unexpected EOF " + truncated.path() + "...\n"},
        {progressive.path(), "orvane-convert: " + progressive.path() +
                                 ": Marker c2 shouldn't be here!\n"
                                 "orvane-convert: hint: this is a progressive JPEG; only baseline "
                                 "JPEG files are shown (--all-kinds shows it)\n"},
    };
    for (const auto& c : cases) {
        ProgramResult result = run_program(CONVERTER, {c.input, path("out.bmp")});
        EXPECT_EQ(result.exit_code, 1);
        // Compared whole and not as a prefix, so the hint must follow the progressive case and no
        // other may gain one.
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(entries(), Names{});
}

TEST_F(ConvertCli, FailureKeepsAnEarlierFileAsItWas)
{
    std::string output = path("picture.bmp");
    // Text that no conversion would write, so finding it afterwards shows that the file was left
    // alone.
    std::ofstream(output) << "old contents";
    ProgramResult result = run_program(CONVERTER, {path("missing.jpg"), output});
    EXPECT_EQ(result.exit_code, 1);
    std::vector<uint8_t> kept = read_file_bytes(output);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    EXPECT_EQ(entries(), Names{"picture.bmp"});
}

TEST_F(ConvertCli, WriteFailuresExitWith1AndLeaveNoTemporaryFile)
{
    // An empty folder stands where the output file should go.
    fs::create_directory(dir_ / "taken");
    const struct {
        std::string output;
        std::string message;
    } cases[] = {
        {path("absent/out.bmp"), "orvane-convert: cannot write " + path("absent/out.bmp") +
                                     ": No such file or directory\n"},
        {path("taken"), "orvane-convert: cannot write " + path("taken") + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        // The picture is a good one, so what fails is the writing.
        ProgramResult result = run_program(CONVERTER, {fixture("444_1x1"), c.output});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(entries(), Names{"taken"});
    // entries() does not look into subfolders, so a temporary file inside "taken" needs a check of
    // its own.
    EXPECT_TRUE(fs::is_empty(dir_ / "taken"));

    for (const char* format : {"--format=bmp", "--format=png"}) {
        // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process
        // without a word. Exit code 1 and a message show that the converter gets the error back
        // instead.
        ProgramResult closed =
            run_program(CONVERTER, {format, fixture("444_1x1"), "-"}, OUTPUT_CLOSED_PIPE);
        EXPECT_EQ(closed.exit_code, 1) << format;
        EXPECT_EQ(closed.err, "orvane-convert: cannot write standard output: Broken pipe\n")
            << format;
    }

    // A PNG cut short by the file size limit leaves no file behind.
    RunOptions limited;
    // The limit has to be smaller than the finished PNG. The 1x1 fixture used above might fit into
    // 4096 bytes, so this run takes a larger picture.
    limited.file_size_limit = 4096;
    ProgramResult too_large =
        run_program(CONVERTER, {fixture("420_227x149"), path("big.png")}, limited);
    EXPECT_EQ(too_large.exit_code, 1);
    EXPECT_EQ(too_large.err,
              "orvane-convert: cannot write " + path("big.png") + ": File too large\n");
    EXPECT_EQ(entries(), Names{"taken"});
}

}  // namespace
