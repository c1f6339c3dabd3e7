/*
 * Takes a path apart for display by searching for slashes and dots alone, without looking at the
 * disk. The folder part is cut off first, so a dot in a folder's name never counts: "a.d/pic"
 * gives "pic" and no extension.
 */
#include "shell/file_name.h"

#include "text/control_characters.h"

void split_file_name(std::string_view path, std::string& base_name, std::string& extension)
{
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    // The dot stays with the extension: "b.tar.gz" gives "b.tar" and ".gz", and ".jpg" an empty
    // base.
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
    base_name = replace_control_characters(base);
    extension = replace_control_characters(ext);
}

std::string name_in_messages(std::string_view path)
{
    size_t end = path.find_last_not_of('/');
    // The root is its one slash.
    if (end == std::string_view::npos)
        return std::string(path.substr(0, 1));
    return std::string(path.substr(0, end + 1));
}
