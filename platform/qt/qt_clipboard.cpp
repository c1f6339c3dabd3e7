#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdint>
#include <cstring>

#include "image/dib_header.h"
#include "image/image_buffer.h"
#include "platform/qt/qt_window.h"

namespace {

constexpr uint32_t COLOUR_TABLE_BYTES = 256 * 4;

// The DIB as a BMP file: a file header before the packed DIB as it is;
// empty for a DIB beyond the 4 GB a BMP file can tell.
QByteArray bmp_file(const uint8_t* header)
{
    uint32_t bits_offset = dib_header_size(header) + COLOUR_TABLE_BYTES;
    int64_t whole = bits_offset + dib_stride(header) * dib_height(header);
    if (whole > int64_t{UINT32_MAX} - BMP_FILE_HEADER_SIZE)
        return {};
    auto dib_size = static_cast<uint32_t>(whole);
    QByteArray file(static_cast<qsizetype>(BMP_FILE_HEADER_SIZE + dib_size), '\0');
    bmp_file_header(dib_size, bits_offset, reinterpret_cast<uint8_t*>(file.data()));
    std::memcpy(file.data() + BMP_FILE_HEADER_SIZE, header, dib_size);
    return file;
}

// The DIB as an 8-bit indexed image with its colour table, top row first;
// a null image when memory for it runs out.
QImage indexed_image(const uint8_t* header)
{
    int32_t width = dib_width(header);
    int32_t height = dib_height(header);
    const uint8_t* bits = header + dib_header_size(header) + COLOUR_TABLE_BYTES;
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    QRgb rgb[256];
    uint32_t colours = qt_dib_colours(header, rgb);
    image.setColorTable(QList<QRgb>(rgb, rgb + colours));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bits + (height - 1 - y) * dib_stride(header),
                    static_cast<size_t>(width));
    return image;
}

}  // namespace

void set_clipboard_dib(WindowHandle, const uint8_t* header)
{
    if (dib_bit_count(header) != 8)
        return;
    // Each form is offered only when it could be made.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage image = indexed_image(header);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        png.clear();
    QByteArray bmp = bmp_file(header);
    if (png.isEmpty() && bmp.isEmpty())
        return;
    auto* data = new QMimeData;
    if (!png.isEmpty())
        data->setData(QStringLiteral("image/png"), png);
    if (!bmp.isEmpty())
        data->setData(QStringLiteral("image/bmp"), bmp);
    QGuiApplication::clipboard()->setMimeData(data);
}
