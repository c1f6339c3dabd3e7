#include "shell/titles.h"

#include <cstdio>
#include <iterator>

#include "output/mcu_layout.h"
#include "shell/shell_state.h"

namespace {

// The tag of an image type, from its MCU layout. The 2x2-luma layout keeps
// the tag "411" that its title has always shown.
const char* type_tag(uint8_t image_type)
{
    return image_type < std::size(MCU_LAYOUTS) ? MCU_LAYOUTS[image_type].title_tag : "???";
}

}  // namespace

void format_picture_title(char* title, size_t size, const char* base_name, const char* extension,
                          int32_t width, int32_t height, uint8_t image_type, bool half_size)
{
    std::snprintf(title, size, "%s <%s%s %dx%d %s>%s", APP_TITLE, base_name, extension,
                  static_cast<int>(width), static_cast<int>(height), type_tag(image_type),
                  half_size ? " shrinked 2x" : "");
}

void format_progress_title(char* title, size_t size, const char* base_name, const char* extension,
                           int percent)
{
    std::snprintf(title, size, "%s <%s%s %d%%>", APP_TITLE, base_name, extension, percent);
}
