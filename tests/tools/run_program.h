// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

enum StandardOutput {
    OUTPUT_PIPE,         // collected into `out`
    OUTPUT_TERMINAL,     // a pseudo-terminal, whose output is discarded
    OUTPUT_CLOSED_PIPE,  // a pipe whose reading end is already closed
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          StandardOutput output = OUTPUT_PIPE);
