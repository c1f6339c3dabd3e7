#include "shell/picture_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/folder_walk.h"
#include "shell/shell_state.h"
#include "text/control_characters.h"

namespace {

bool is_folder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The folder's path as the start of its files' paths: "pics/" and "pics"
// give "pics/", "/" stays "/".
std::string folder_prefix(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == "/" ? folder : folder + "/";
}

void tell_no_pictures(const std::string& folder, const std::error_code& error)
{
    std::string why = error ? "cannot read the folder: " + error.message() : "no JPEG files";
    std::fprintf(stderr, "orvane: %s: %s\n", escape_control_characters(folder).c_str(),
                 why.c_str());
}

// The JPEG files of `folder` in walk order (natural order, hidden files and
// anything but regular files left out), each as folder/name. Empty when the
// folder holds none, or cannot be read: `error` then tells why.
std::vector<std::string> folder_pictures(const std::string& folder, std::error_code& error)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    error.clear();
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::error_code kind_error;
        if (name.front() != '.' && has_jpeg_extension(name) && entry->is_regular_file(kind_error))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), natural_less);
    std::string prefix = folder_prefix(folder);
    for (std::string& name : names)
        name = prefix + name;
    return names;
}

}  // namespace

std::string start_pictures(const std::vector<std::string>& names)
{
    std::vector<std::string> pictures;
    for (const std::string& name : names) {
        std::vector<std::string> found{name};
        if (is_folder(name)) {
            std::error_code error;
            found = folder_pictures(name, error);
            if (found.empty())
                tell_no_pictures(name, error);
        }
        for (std::string& picture : found) {
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(std::move(picture));
        }
    }
    if (pictures.empty())
        return {};
    std::string first = pictures.front();
    // A folder alone, or one file, is walked afresh in its folder.
    if (names.size() > 1 && pictures.size() > 1)
        shell.picture_list = std::move(pictures);
    return first;
}

std::string neighbour_picture(const std::string& current, bool forward)
{
    const std::vector<std::string>& list = shell.picture_list;
    auto place = std::find(list.begin(), list.end(), current);
    if (place == list.end())
        return neighbour_file(current, forward);
    auto index = static_cast<size_t>(place - list.begin());
    if (forward)
        return list[index + 1 < list.size() ? index + 1 : 0];
    return list[index > 0 ? index - 1 : list.size() - 1];
}
