// Keyboard and wheel scrolling, both through scroll_picture.
#pragma once

#include <cstdint>

// WM_KEYDOWN with the MK_ keys held: the command keys (Ctrl+O, F5, Ctrl+R,
// Ctrl+Q, Ctrl+W, F1; N, Space, P, BackSpace through the folder; F11, F and
// Escape for full screen; Ctrl+C to copy) send their command; arrows scroll
// a line, Page Up and Page Down a page, Home and End to the top and the
// bottom. Other keys do nothing.
void press_key(uintptr_t key, intptr_t keys);

// WM_MOUSEWHEEL and WM_MOUSEHWHEEL: three lines per notch, the vertical
// wheel with Shift held scrolling across.
void turn_wheel(bool horizontal, int32_t delta);
