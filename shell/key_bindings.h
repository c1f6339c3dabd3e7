// Keyboard and wheel scrolling, both through scroll_picture.
#pragma once

#include <cstdint>

// WM_KEYDOWN: arrows scroll a line, Page Up and Page Down a page, Home and
// End to the top and the bottom. Other keys do nothing.
void press_key(uintptr_t key);

// WM_MOUSEWHEEL and WM_MOUSEHWHEEL: three lines per notch, the vertical
// wheel with Shift held scrolling across.
void turn_wheel(bool horizontal, int32_t delta);
