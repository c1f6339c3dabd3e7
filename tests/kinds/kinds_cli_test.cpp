// orvane-convert --all-kinds as a shell user runs it: a progressive file
// named, on standard input from a pipe and from a file, gives the BMP of
// its baseline original.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "run_program.h"
#include "support/temp_file.h"

namespace {

const std::string CONVERTER = ORVANE_CONVERT;

std::string fixture(const char* name)
{
    return std::string(ORVANE_FIXTURE_DIR) + "/" + name + ".jpg";
}

std::vector<uint8_t> progressive_copy(const std::string& path)
{
    TempFile output({}, ".jpg");
    ProgramResult run =
        run_program(ORVANE_JPEGTRAN, {"-progressive", "-outfile", output.path(), path});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return read_file_bytes(output.path());
}

TEST(AllKindsCli, AProgressiveFileConvertsToTheBmpOfItsBaselineOriginal)
{
    ProgramResult baseline = run_program(CONVERTER, {fixture("420_227x149"), "-"});
    ASSERT_EQ(baseline.exit_code, 0) << baseline.err;
    std::vector<uint8_t> bytes = progressive_copy(fixture("420_227x149"));
    TempFile progressive(bytes);
    std::string piped(bytes.begin(), bytes.end());

    ProgramResult named = run_program(CONVERTER, {"--all-kinds", progressive.path(), "-"});
    EXPECT_EQ(named.exit_code, 0) << named.err;
    EXPECT_EQ(named.out, baseline.out);
    EXPECT_EQ(named.err, "");

    RunOptions from_pipe;
    from_pipe.input = &piped;
    ProgramResult pipe = run_program(CONVERTER, {"--all-kinds", "-", "-"}, from_pipe);
    EXPECT_EQ(pipe.exit_code, 0) << pipe.err;
    EXPECT_EQ(pipe.out, baseline.out);

    // A file as standard input is sought back to where it stood.
    ProgramResult from_file = run_program(
        "/bin/sh", {"-c", "exec \"$0\" --all-kinds - - < \"$1\"", CONVERTER, progressive.path()});
    EXPECT_EQ(from_file.exit_code, 0) << from_file.err;
    EXPECT_EQ(from_file.out, baseline.out);

    ProgramResult off = run_program(CONVERTER, {progressive.path(), "-"});
    EXPECT_EQ(off.exit_code, 1);
    EXPECT_NE(off.err.find("(--all-kinds shows it)"), std::string::npos) << off.err;
}

TEST(AllKindsCli, TheOptionIsInTheHelp)
{
    ProgramResult help = run_program(CONVERTER, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("  --all-kinds    "), std::string::npos);
}

}  // namespace
