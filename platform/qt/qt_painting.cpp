#include <QImage>

#include <algorithm>

#include "image/dib_header.h"
#include "image/image_buffer.h"
#include "platform/qt/qt_picture_cache.h"
#include "platform/qt/qt_window.h"

namespace {

// The context of a paint asked for outside a paint event: it draws nothing.
DeviceContextData no_paint;

// The most memory a paint converts the DIB's indices into at a time: 256
// KiB, 64 rows of a 1024-pixel band.
constexpr int64_t STRIP_BYTES = 256 * 1024;

}  // namespace

uint32_t qt_dib_colours(const uint8_t* header, QRgb (&rgb)[256])
{
    uint32_t colours = dib_colours_used(header);
    colours = colours == 0 || colours > 256 ? 256 : colours;
    const uint8_t* table = header + dib_header_size(header);
    for (uint32_t i = 0; i < 256; ++i)
        rgb[i] = i < colours ? qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]) : 0;
    return colours;
}

DeviceContext begin_paint(WindowHandle window, Rect& update)
{
    MainWindow* main = main_window_of(window);
    DeviceContext dc = main->painting != nullptr ? main->painting : &no_paint;
    QRect area = dc->update;
    update = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return dc;
}

void end_paint(WindowHandle, DeviceContext) {}

void forget_drawn_picture()
{
    release_picture_cache();
}

bool set_dib_bits_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t source_x, int32_t source_y, int32_t first_scan,
                            int32_t scan_count, const uint8_t* bits, const uint8_t* header)
{
    if (dc->painter == nullptr || dib_bit_count(header) != 8)
        return true;
    int32_t width_of_dib = dib_width(header);
    int32_t height_of_dib = dib_height(header);
    int64_t stride = dib_stride(header);

    // Only the DIB's own pixels, and only the rows of the band, are read.
    int32_t left = std::max(source_x, 0);
    int32_t right = std::min(source_x + width, width_of_dib);
    int32_t low = std::max({source_y, first_scan, 0});
    int32_t high = std::min({source_y + height, first_scan + scan_count, height_of_dib});
    if (left >= right || low >= high)
        return true;

    dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (const QImage* picture = cached_picture(header, bits, first_scan, low, high)) {
        dc->painter->drawImage(QPoint(x + left - source_x, y + source_y + height - high), *picture,
                               QRect(left, height_of_dib - high, right - left, high - low));
        return true;
    }
    // Without the cache, the band goes through one strip of at most
    // STRIP_BYTES, whatever the size of the window, so that drawing needs
    // little memory; when even that is not to be had, nothing is drawn.
    int32_t columns = right - left;
    int32_t strip_rows = static_cast<int32_t>(
        std::clamp<int64_t>(STRIP_BYTES / (int64_t{columns} * 4), 1, high - low));
    QImage strip(columns, strip_rows, QImage::Format_RGB32);
    if (strip.isNull())
        return false;
    QRgb rgb[256];
    qt_dib_colours(header, rgb);
    int32_t to_x = x + left - source_x;
    // Rows are bottom-up: the highest row of the band is drawn first, at the
    // top.
    int32_t to_y = y + source_y + height - high;
    for (int32_t top_row = high - 1; top_row >= low; top_row -= strip_rows) {
        int32_t rows = std::min(strip_rows, top_row - low + 1);
        for (int32_t i = 0; i < rows; ++i) {
            const uint8_t* source = bits + (top_row - i - first_scan) * stride + left;
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(i));
            for (int32_t column = 0; column < columns; ++column)
                line[column] = rgb[source[column]];
        }
        dc->painter->drawImage(QPoint(to_x, to_y), strip, QRect(0, 0, columns, rows));
        to_y += rows;
    }
    return true;
}

bool stretch_dib_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t zoom, int32_t column,
                           int32_t row, int32_t columns, int32_t rows, const uint8_t* header)
{
    if (dc->painter == nullptr || dib_bit_count(header) != 8 || zoom < 1)
        return true;
    // Only the DIB's own pixels are read.
    int32_t left = std::max(column, 0);
    int32_t right = std::min(column + columns, dib_width(header));
    int32_t top = std::max(row, 0);
    int32_t bottom = std::min(row + rows, dib_height(header));
    if (left >= right || top >= bottom)
        return true;
    QImage image(right - left, bottom - top, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    QRgb rgb[256];
    qt_dib_colours(header, rgb);
    const uint8_t* bits = header + dib_header_size(header) + dib_colour_table_size(header);
    int64_t stride = dib_stride(header);
    for (int32_t line = top; line < bottom; ++line) {
        // The DIB's rows are bottom-up.
        const uint8_t* source = bits + (dib_height(header) - 1 - line) * stride + left;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(line - top));
        for (int32_t i = 0; i < right - left; ++i)
            target[i] = rgb[source[i]];
    }
    // Whole-number scaling without smoothing repeats each pixel; on a screen
    // of a whole device pixel ratio each lands on whole device pixels.
    dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    QRect square_area(x + (left - column) * zoom, y + (top - row) * zoom, (right - left) * zoom,
                      (bottom - top) * zoom);
    dc->painter->drawImage(square_area, image);
    return true;
}
