#include <QImage>

#include <algorithm>

#include "platform/qt/qt_window.h"

namespace {

PaletteData stock_palette{true};

// The packed DIB's header fields, little-endian.
uint32_t header_field(const uint8_t* header, int offset)
{
    const uint8_t* at = header + offset;
    return at[0] | at[1] << 8 | at[2] << 16 | uint32_t{at[3]} << 24;
}

uint16_t header_half(const uint8_t* header, int offset)
{
    return static_cast<uint16_t>(header[offset] | header[offset + 1] << 8);
}

}  // namespace

DeviceContext begin_paint(WindowHandle window, Rect& update)
{
    MainWindow* main = main_window_of(window);
    DeviceContext dc = main->painting != nullptr ? main->painting : &main->window_dc;
    QRect area = dc->update;
    update = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return dc;
}

void end_paint(WindowHandle, DeviceContext) {}

DeviceContext get_dc(WindowHandle window)
{
    return &main_window_of(window)->window_dc;
}

void release_dc(WindowHandle, DeviceContext) {}

void set_dib_bits_to_device(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t source_x, int32_t source_y, int32_t first_scan,
                            int32_t scan_count, const uint8_t* bits, const uint8_t* header)
{
    if (dc->painter == nullptr || header_half(header, 14) != 8)
        return;
    auto dib_width = static_cast<int32_t>(header_field(header, 4));
    auto dib_height = static_cast<int32_t>(header_field(header, 8));
    int64_t stride = (int64_t{dib_width} + 3) / 4 * 4;
    uint32_t colours = header_field(header, 32);
    colours = colours == 0 || colours > 256 ? 256 : colours;
    const uint8_t* table = header + header_field(header, 0);

    // Only the DIB's own pixels, and only the rows of the band, are read.
    int32_t left = std::max(source_x, 0);
    int32_t right = std::min(source_x + width, dib_width);
    int32_t low = std::max({source_y, first_scan, 0});
    int32_t high = std::min({source_y + height, first_scan + scan_count, dib_height});
    if (left >= right || low >= high)
        return;

    QRgb rgb[256] = {};
    for (uint32_t i = 0; i < colours; ++i)
        rgb[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    // Rows are bottom-up: the highest row of the band is drawn first.
    QImage image(right - left, high - low, QImage::Format_RGB32);
    for (int32_t row = high - 1; row >= low; --row) {
        const uint8_t* source = bits + (row - first_scan) * stride + left;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(high - 1 - row));
        for (int32_t column = 0; column < right - left; ++column)
            line[column] = rgb[source[column]];
    }
    dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc->painter->drawImage(QPoint(x + left - source_x, y + source_y + height - high), image);
}

PaletteHandle create_palette(const PaletteEntry*, uint16_t)
{
    // A true-colour display takes colours from the DIB itself.
    return new PaletteData;
}

PaletteHandle default_palette()
{
    return &stock_palette;
}

PaletteHandle select_palette(DeviceContext dc, PaletteHandle palette, bool)
{
    if (palette == nullptr)
        return nullptr;
    PaletteHandle previous = dc->selected;
    dc->selected = palette;
    return previous;
}

void realize_palette(DeviceContext) {}

void delete_palette(PaletteHandle palette)
{
    if (palette != nullptr && !palette->stock)
        delete palette;
}
