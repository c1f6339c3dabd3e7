#include "shell/file_name.h"

#include "text/control_characters.h"

namespace {

bool continues_character(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string_view first_characters(std::string_view text, size_t count)
{
    size_t end = 0;
    for (size_t started = 0; end < text.size(); ++end) {
        if (!continues_character(text[end]) && started++ == count)
            break;
    }
    return text.substr(0, end);
}

void split_file_name(std::string_view path, std::string& base_name, std::string& extension)
{
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
    base_name = replace_control_characters(first_characters(base, BASE_NAME_CHARACTERS));
    extension = replace_control_characters(first_characters(ext, EXTENSION_CHARACTERS));
}
