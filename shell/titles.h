// The window titles: after a decode, and while one runs.
#pragma once

#include <cstddef>
#include <cstdint>

// "Orvane 1.1 <HOUSE.JPG 640x480 422>", with " shrinked 2x" after it for a
// picture decoded at half size.
void format_picture_title(char* title, size_t size, const char* base_name, const char* extension,
                          int32_t width, int32_t height, uint8_t image_type, bool half_size);

// "Orvane 1.1 <HOUSE.JPG 51%>".
void format_progress_title(char* title, size_t size, const char* base_name, const char* extension,
                           int percent);
