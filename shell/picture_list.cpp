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

// The JPEG files of `folder` in walk order, each as folder/name. Empty when
// the folder holds none, or cannot be read: `error` then tells why.
std::vector<std::string> folder_pictures(const std::string& folder, std::error_code& error)
{
    std::vector<std::string> names = jpeg_names(folder, error);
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

std::vector<std::string> picture_walk(const std::string& current, bool forward)
{
    const std::vector<std::string>& list = shell.picture_list;
    auto place = std::find(list.begin(), list.end(), current);
    if (place == list.end())
        return folder_walk(current, forward);
    size_t index = static_cast<size_t>(place - list.begin());
    size_t count = list.size();
    std::vector<std::string> walk;
    for (size_t step = 1; step < count; ++step)
        walk.push_back(list[forward ? (index + step) % count : (index + count - step) % count]);
    return walk;
}
