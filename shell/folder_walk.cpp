/*
 * Builds the list of JPEG files to step through from a given path: folder_walk splits the path,
 * jpeg_names reads the folder, and walk_order sorts the names and starts the list beside the
 * current one. The sort and the search for the current name must use the same ordering,
 * natural_less, under which only identical strings tie. Nothing is kept between calls.
 */
#include "shell/folder_walk.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::array<std::string_view, 4> JPEG_EXTENSIONS = {".jpg", ".jpeg", ".jpe", ".jfif"};

// Only A to Z change, whatever the locale, so the other bytes of a UTF-8 name pass through
// untouched.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Only `name` is lowered, so `suffix` must be in lower case already, as the entries of
// JPEG_EXTENSIONS are.
bool ends_without_case(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    std::string_view end = name.substr(name.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](char a, char b) { return lower(a) == b; });
}

// The run of digits that starts at s[at], without its leading zeros; `at`
// moves past the run.
std::string_view significant_digits(std::string_view s, size_t& at)
{
    while (at < s.size() && s[at] == '0')
        ++at;
    size_t start = at;
    while (at < s.size() && is_digit(s[at]))
        ++at;
    return s.substr(start, at - start);
}

// -1, 0 or 1 as a sorts before, with or after b in natural order.
int natural_compare(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Leading zeros do not count; then the longer run is the larger.
            std::string_view digits_a = significant_digits(a, i);
            std::string_view digits_b = significant_digits(b, j);
            if (digits_a.size() != digits_b.size())
                return digits_a.size() < digits_b.size() ? -1 : 1;
            // Runs of one length are decided by their first differing digit. No number is built,
            // so a long run cannot overflow.
            int digits = digits_a.compare(digits_b);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            // Both indexes are past their runs already. "img007" and "img7" are still level here,
            // and natural_less parts them bytewise.
            continue;
        }
        char ca = lower(a[i]);
        char cb = lower(b[j]);
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

}  // namespace

bool has_jpeg_extension(std::string_view name)
{
    return std::any_of(JPEG_EXTENSIONS.begin(), JPEG_EXTENSIONS.end(),
                       [name](std::string_view ext) { return ends_without_case(name, ext); });
}

bool natural_less(std::string_view a, std::string_view b)
{
    int order = natural_compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

std::vector<std::string> walk_order(std::vector<std::string> names, const std::string& current,
                                    bool forward)
{
    std::sort(names.begin(), names.end(), natural_less);
    auto place = std::lower_bound(names.begin(), names.end(), current, natural_less);
    // Kept as a number because the erase below invalidates `place`; afterwards it is the index of
    // the name that followed the current one.
    size_t index = static_cast<size_t>(place - names.begin());
    bool present = place != names.end() && *place == current;
    if (present)
        names.erase(place);
    // Forward from the first name after the current one's place, backward
    // from the last before it.
    size_t count = names.size();
    std::vector<std::string> walk;
    walk.reserve(count);
    for (size_t step = 0; step < count; ++step) {
        // Of a, b, c, d with b current, a, c, d remain and index is 1: forward gives c, d, a and
        // backward a, d, c. Adding count first keeps the unsigned difference from going below
        // zero. Each slot is visited once, so its name can be moved out.
        size_t at = forward ? (index + step) % count : (index + count - 1 - step) % count;
        walk.push_back(std::move(names[at]));
    }
    return walk;
}

std::string folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<std::string> jpeg_names(const std::string& folder, std::error_code& error)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    error.clear();
    for (fs::directory_iterator entry(folder.empty() ? "." : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        // An entry whose kind cannot be read is dropped alone; reported in `error`, it would end
        // the loop.
        std::error_code kind_error;
        if (name.front() != '.' && has_jpeg_extension(name) && entry->is_regular_file(kind_error))
            names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> folder_walk(const std::string& path, bool forward)
{
    std::string folder = folder_of(path);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    std::string current = path.substr(path.rfind('/') + 1);
    std::error_code error;
    std::vector<std::string> walk = walk_order(jpeg_names(folder, error), current, forward);
    if (!folder.empty()) {
        std::string prefix = folder == "/" ? "/" : folder + "/";
        for (std::string& name : walk)
            name.insert(0, prefix);
    }
    return walk;
}
