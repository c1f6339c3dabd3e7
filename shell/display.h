// Showing the picture: fitting the window to it, painting it from its DIB,
// and scrolling it.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

// The part of a paint's update rectangle that the picture covers, with the
// DIB rows and columns that it shows; `empty` when it covers none.
struct PaintBand {
    bool empty = true;
    int32_t x = 0;  // destination, client coordinates
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t source_x = 0;   // first DIB column
    int32_t first_row = 0;  // lowest DIB row of the band, counted from the bottom
};

// Client pixel (x, y) shows picture column x + scroll_x and row y + scroll_y
// from the top, which is DIB row picture_height - 1 - (y + scroll_y).
PaintBand picture_band(const Rect& update, int32_t picture_width, int32_t picture_height,
                       int32_t scroll_x, int32_t scroll_y);

// The part of a paint's update rectangle that a picture zoomed `zoom` times
// covers, as whole picture pixels: the first square's top-left corner in
// client coordinates (at or before the rectangle's), the first column and
// row counted from the top, and how many; `empty` when it covers none.
struct ZoomedBand {
    bool empty = true;
    int32_t x = 0;
    int32_t y = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};

// Client pixel (x, y) shows picture column (x + scroll_x) / zoom and row
// (y + scroll_y) / zoom from the top; width and height are the DIB's.
ZoomedBand zoomed_band(const Rect& update, int32_t picture_width, int32_t picture_height,
                       int32_t zoom, int32_t scroll_x, int32_t scroll_y);

// Sizes the window so that its client area is the new picture, within the
// screen limits, with scroll bars where it does not fit, and no narrower
// than the menu bar and caption need; a window minimised, maximised or full
// screen is fitted when it is restored.
void fit_window();

void paint_picture();
// WM_SIZE: new scroll ranges, positions and page steps.
void size_client(uintptr_t size_code, int32_t client_width, int32_t client_height);
// WM_HSCROLL and WM_VSCROLL.
void scroll_picture(ScrollBar bar, uintptr_t code, int32_t thumb_position);

// Dragging with the left button: the picture moves with the pointer, by the
// rules of scroll_picture. Positions are client coordinates.
void start_drag(int32_t x, int32_t y);
void drag_picture(int32_t x, int32_t y);
void end_drag();
