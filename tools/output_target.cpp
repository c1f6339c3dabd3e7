#include "tools/output_target.h"

#include <cerrno>
#include <climits>
#include <cstring>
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

// The target of the link at `path`, as a path from the same place as `path`.
bool read_link(const std::string& path, std::string& target)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    if (length == static_cast<ssize_t>(sizeof buffer)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::string link(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (link[0] == '/' || slash == std::string::npos)
        target = link;
    else
        target = path.substr(0, slash + 1) + link;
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
    target = OutputTarget{};
    target.path = name;
    if (target.path.empty()) {
        errno = ENOENT;
        return -1;
    }
    for (int links = 0;; ++links) {
        int descriptor = descriptor_named(target.path);
        if (descriptor >= 0) {
            target.kind = OUTPUT_DESCRIPTOR;
            target.descriptor = descriptor;
            target.exists = true;
            return fstat(descriptor, &target.info);
        }
        if (lstat(target.path.c_str(), &target.info) != 0) {
            if (errno != ENOENT)
                return -1;
            if (target.path.back() == '/') {
                errno = ENOTDIR;
                return -1;
            }
            target.kind = OUTPUT_REPLACE;
            return 0;
        }
        if (S_ISLNK(target.info.st_mode)) {
            if (links == MAX_LINKS) {
                errno = ELOOP;
                return -1;
            }
            std::string next;
            if (!read_link(target.path, next))
                return -1;
            target.path = next;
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
