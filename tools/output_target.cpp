#include "tools/output_target.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// The kernel's own limit on the links followed in one path.
constexpr int MAX_LINKS = 40;

// A decimal number without sign or leading zero, or -1.
int decimal(std::string_view digits)
{
    if (digits.empty() || digits.size() > 9 || (digits[0] == '0' && digits.size() > 1))
        return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool take_prefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The text of the link `name` in `folder`.
bool read_link(int folder, const std::string& name, std::string& text)
{
    char buffer[PATH_MAX];
    ssize_t length = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    if (length == static_cast<ssize_t>(sizeof buffer)) {
        errno = ENAMETOOLONG;
        return false;
    }
    text.assign(buffer, static_cast<size_t>(length));
    return true;
}

// `text` as seen from the folder of the path `from`.
std::string joined(const std::string& from, const std::string& text)
{
    size_t slash = from.rfind('/');
    if (text[0] == '/' || slash == std::string::npos)
        return text;
    return from.substr(0, slash + 1) + text;
}

// Opens the folder that `text`, seen from `base` (a folder descriptor or
// AT_FDCWD), names its last part in, and keeps that part, any closing
// slashes with it, so that it is looked up as the whole path would be.
// Closes the folder the target held before.
bool enter_folder(int base, const std::string& text, OutputTarget& target)
{
    size_t end = text.find_last_not_of('/');
    size_t slash = end == std::string::npos ? 0 : text.rfind('/', end);
    std::string folder_part = end == std::string::npos     ? "/"
                              : slash == std::string::npos ? "."
                                                           : text.substr(0, slash + 1);
    int folder = openat(base, folder_part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    release_output(target);
    target.folder = folder;
    target.name =
        end == std::string::npos ? "." : text.substr(slash == std::string::npos ? 0 : slash + 1);
    return true;
}

}  // namespace

int descriptor_named(const std::string& path)
{
    static constexpr struct {
        const char* name;
        int descriptor;
    } STANDARD_STREAMS[] = {{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}};
    for (const auto& stream : STANDARD_STREAMS)
        if (path == stream.name)
            return stream.descriptor;

    std::string_view rest = path;
    std::string own_process = "/proc/" + std::to_string(getpid()) + "/fd/";
    if (take_prefix(rest, "/dev/fd/") || take_prefix(rest, "/proc/self/fd/") ||
        take_prefix(rest, "/proc/thread-self/fd/") || take_prefix(rest, own_process))
        return decimal(rest);
    return -1;
}

int resolve_output(const char* name, OutputTarget& target)
{
    release_output(target);
    target = OutputTarget{};
    target.path = name;
    if (target.path.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::string text = target.path;
    for (int links = 0;; ++links) {
        int descriptor = descriptor_named(target.path);
        if (descriptor >= 0) {
            target.kind = OUTPUT_DESCRIPTOR;
            target.descriptor = descriptor;
            target.exists = true;
            return fstat(descriptor, &target.info);
        }
        // A link's text is seen from the link's own folder.
        if (!enter_folder(links == 0 ? AT_FDCWD : target.folder, text, target))
            return -1;
        if (fstatat(target.folder, target.name.c_str(), &target.info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return -1;
            if (text.back() == '/') {
                errno = ENOTDIR;
                return -1;
            }
            return 0;
        }
        if (S_ISLNK(target.info.st_mode)) {
            if (links == MAX_LINKS) {
                errno = ELOOP;
                return -1;
            }
            if (!read_link(target.folder, target.name, text))
                return -1;
            target.path = joined(target.path, text);
            continue;
        }
        target.exists = true;
        if (S_ISDIR(target.info.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        target.kind = S_ISREG(target.info.st_mode) ? OUTPUT_REPLACE : OUTPUT_INTO;
        return 0;
    }
}

void release_output(OutputTarget& target)
{
    if (target.folder >= 0)
        close(target.folder);
    target.folder = -1;
}
