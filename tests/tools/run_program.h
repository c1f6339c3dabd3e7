// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exit_code = -1;  // -1 when it did not exit normally
    int end_signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
    bool input_end_awaited = false;  // still running when the held input was closed
};

enum StandardOutput {
    OUTPUT_PIPE,         // collected into `out`
    OUTPUT_TERMINAL,     // a pseudo-terminal, whose output is discarded
    OUTPUT_CLOSED_PIPE,  // a pipe whose reading end is already closed
};

struct RunOptions {
    StandardOutput output = OUTPUT_PIPE;
    // Written to the program's standard input, then closed; without it the
    // program reads the test's own standard input.
    const std::string* input = nullptr;
    // The input pipe kept open after `input` for up to this many seconds
    // while the program runs, as a writer that has more to do would.
    int hold_input_seconds = 0;
    bool input_terminal = false;           // standard input a pseudo-terminal instead
    std::vector<std::string> environment;  // NAME=VALUE added
    std::vector<int> ignored_signals;      // ignored when the program starts
    long file_size_limit = -1;             // RLIMIT_FSIZE in bytes, when >= 0
    // Run as this user and group id, with no supplementary groups, when >= 0
    // (for a test run as root); a program that cannot be run so exits 126.
    long user = -1;
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options);

inline ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                                 StandardOutput output = OUTPUT_PIPE)
{
    RunOptions options;
    options.output = output;
    return run_program(program, args, options);
}
