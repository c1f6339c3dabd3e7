#include <QImage>

#include <algorithm>

#include "image/dib_header.h"
#include "platform/qt/qt_picture_cache.h"
#include "platform/qt/qt_window.h"

namespace {

// The context of a paint asked for outside a paint event: it draws nothing.
DeviceContextData no_paint;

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

void set_dib_bits_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t source_x, int32_t source_y, int32_t first_scan,
                            int32_t scan_count, const uint8_t* bits, const uint8_t* header)
{
    if (dc->painter == nullptr || dib_bit_count(header) != 8)
        return;
    int32_t width_of_dib = dib_width(header);
    int32_t height_of_dib = dib_height(header);
    int64_t stride = dib_stride(header);

    // Only the DIB's own pixels, and only the rows of the band, are read.
    int32_t left = std::max(source_x, 0);
    int32_t right = std::min(source_x + width, width_of_dib);
    int32_t low = std::max({source_y, first_scan, 0});
    int32_t high = std::min({source_y + height, first_scan + scan_count, height_of_dib});
    if (left >= right || low >= high)
        return;

    dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPoint at(x + left - source_x, y + source_y + height - high);
    if (const QImage* picture = cached_picture(header, bits, first_scan, low, high)) {
        dc->painter->drawImage(at, *picture,
                               QRect(left, height_of_dib - high, right - left, high - low));
        return;
    }

    QRgb rgb[256];
    qt_dib_colours(header, rgb);
    // Rows are bottom-up: the highest row of the band is drawn first.
    QImage image(right - left, high - low, QImage::Format_RGB32);
    for (int32_t row = high - 1; row >= low; --row) {
        const uint8_t* source = bits + (row - first_scan) * stride + left;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(high - 1 - row));
        for (int32_t column = 0; column < right - left; ++column)
            line[column] = rgb[source[column]];
    }
    dc->painter->drawImage(at, image);
}
