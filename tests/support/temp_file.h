// Temporary files for tests, removed when the object goes.
#pragma once

#include <string>
#include <vector>

#include <cstdint>

// Ties a file on disk to the lifetime of an object; copying is deleted, so no two objects hold one
// path and both remove it.
class TempFile {
public:
    explicit TempFile(const std::vector<uint8_t>& contents, const std::string& suffix = ".jpg");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<uint8_t> read_file_bytes(const std::string& path);
