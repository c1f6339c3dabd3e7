// What an OUTPUT name stands for, and so how the converter writes it.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

enum OutputKind : uint8_t {
    // An open descriptor: "-", /dev/stdout, /dev/fd/N, /proc/self/fd/N.
    OUTPUT_DESCRIPTOR,
    // An existing device, FIFO or socket: written into, never replaced.
    OUTPUT_INTO,
    // A regular file, or a name not yet taken: replaced as a whole.
    OUTPUT_REPLACE,
};

struct OutputTarget {
    OutputKind kind = OUTPUT_REPLACE;
    int descriptor = -1;  // OUTPUT_DESCRIPTOR
    // Where the object is, for OUTPUT_INTO and OUTPUT_REPLACE: the folder
    // that holds it, open with O_PATH, and its name there. For a symbolic
    // link, the file it ends at, which a dangling link names before it
    // exists. The folder is reached link by link, so that a path longer
    // than the kernel takes in one call still leads there.
    int folder = -1;
    std::string name;
    // The object's path as the links spell it, which tells descriptor names
    // such as /dev/stdout and gives a socket's address.
    std::string path;
    bool exists = false;
    struct stat info = {};  // when it exists
};

// Follows `name` through symbolic links to what it stands for; 0, or -1 with
// errno set (EISDIR for a folder, ENOTDIR for a name ending in '/', ELOOP,
// EBADF for a descriptor that is not open, and the error of a folder on the
// way that cannot be reached).
int resolve_output(const char* name, OutputTarget& target);

// Closes the folder that resolve_output opened.
void release_output(OutputTarget& target);

// The descriptor that `path` names as /dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N or /proc/self/fd/N (also /proc/PID/fd/N with this process's
// id), or -1.
int descriptor_named(const std::string& path);
