/*
 * Keeps given bytes in a uniquely named file for as long as the TempFile object lives, and reads
 * files back as bytes.
 */
#include "support/temp_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

TempFile::TempFile(const std::vector<uint8_t>& contents, const std::string& suffix)
{
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir != nullptr ? dir : "/tmp") + "/orvane-test-XXXXXX" + suffix;
    // Fills in the X's in place, so pattern becomes the real name; the length tells it where the
    // suffix begins.
    int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file");
    size_t written = 0;
    // A write may take fewer bytes than asked, so it repeats from where the last one stopped.
    while (written < contents.size()) {
        ssize_t n = write(fd, contents.data() + written, contents.size() - written);
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("cannot write a temporary file");
        }
        written += static_cast<size_t>(n);
    }
    close(fd);
    path_ = pattern;
}

TempFile::~TempFile()
{
    std::remove(path_.c_str());
}

std::vector<uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
