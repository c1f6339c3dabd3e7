/*
 * Builds the key table's text, one line at a time. Each pass of the outer loop takes one run of
 * neighbours with the same help line, so a line whose keys stood apart would appear twice.
 */
#include "shell/key_help.h"

#include <algorithm>
#include <span>

#include "shell/key_bindings.h"

namespace {

// The column where each line's text starts: two spaces, the keys, and at
// least two spaces more.
constexpr size_t TEXT_COLUMN = 23;

}  // namespace

std::string key_help()
{
    std::span<const KeyBinding> keys(KEY_BINDINGS, KEY_BINDING_COUNT);
    std::string help;
    size_t first = 0;
    while (first < keys.size()) {
        const KeyHelpLine* line = keys[first].help;
        std::string names;
        size_t end = first;
        for (; end < keys.size() && keys[end].help == line; ++end) {
            if (keys[end].named_by_text)
                continue;
            if (!names.empty())
                names += ", ";
            names += keys[end].name;
        }
        std::string column = "  " + (line->collective != nullptr ? line->collective : names);
        // Keys that reach past the column push their text right: 22 characters grow to 24.
        column.resize(std::max(column.size() + 2, TEXT_COLUMN), ' ');
        help += column + line->text + "\n";
        first = end;
    }
    return help;
}
