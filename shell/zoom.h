// Whole-number zoom, the one scaling that keeps the dither exact: each
// picture pixel shown as 1 x 1 to 4 x 4 client pixels.
#pragma once

#include <cstdint>

constexpr int32_t MAX_ZOOM = 4;

// Ctrl+Plus, Ctrl+Minus and Ctrl+0: the zoom one step up, one step down, or
// back to 1. The window is fitted to the zoomed picture, the picture point
// at the client's centre kept there. Nothing happens without a picture.
void zoom_in();
void zoom_out();
void zoom_reset();

// Sets the title of the picture shown, formatted after its decode in
// shell.title_text, with " zoomed Nx" after it when a picture is shown
// zoomed.
void show_picture_title();
