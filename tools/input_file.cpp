/*
 * Opens and closes the converter's input, keeping its stat data beside the stream for later
 * checks. The stream owns the descriptor once fdopen has succeeded.
 */
#include "tools/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool open_input(const char* name, InputFile& input)
{
    if (std::strcmp(name, "-") == 0) {
        if (fstat(STDIN_FILENO, &input.info) != 0)
            return false;
        input.file = stdin;
        return true;
    }
    int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (fstat(fd, &input.info) != 0 || S_ISDIR(input.info.st_mode)) {
        // A folder opens for reading without an error, so errno is chosen here, then kept across
        // close.
        int saved = S_ISDIR(input.info.st_mode) ? EISDIR : errno;
        close(fd);
        errno = saved;
        return false;
    }
    input.file = fdopen(fd, "rb");
    if (input.file == nullptr)
        close(fd);
    return input.file != nullptr;
}

void close_input(InputFile& input)
{
    if (input.file != nullptr && input.file != stdin)
        std::fclose(input.file);
    input.file = nullptr;
}
