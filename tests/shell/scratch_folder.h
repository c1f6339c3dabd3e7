// A scratch folder for the shell's tests, removed with what it holds.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder {
public:
    ScratchFolder()
    {
        char name[] = "/tmp/orvane-folder-XXXXXX";
        path_ = mkdtemp(name) != nullptr ? name : "";
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    // A file of one byte; its path.
    std::string add(const std::string& name) const
    {
        std::ofstream(path_ + "/" + name) << "x";
        return path_ + "/" + name;
    }

private:
    std::string path_;
};
