// The converter's INPUT: standard input for "-", else a file of any kind but
// a folder, so that a FIFO or a process substitution works as well.
#pragma once

#include <cstdio>
#include <sys/stat.h>

struct InputFile {
    FILE* file = nullptr;
    struct stat info = {};
};

// Opens `name` for reading (the open of a FIFO waits for its writer); false,
// with errno set, when it cannot.
bool open_input(const char* name, InputFile& input);

// Closes what open_input opened; standard input stays open.
void close_input(InputFile& input);
