#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>
#include <cstring>

#include "image/dib_header.h"
#include "image/image_buffer.h"
#include "image/png_file.h"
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

bool append_piece(void* context, const uint8_t* bytes, size_t size)
{
    static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(bytes),
                                              static_cast<qsizetype>(size));
    return true;
}

// The DIB as the converter's PNG file; empty when it cannot be made.
QByteArray png_file(const uint8_t* header)
{
    QByteArray file;
    if (write_png(header, append_piece, &file) != 0)
        file.clear();
    return file;
}

}  // namespace

void set_clipboard_dib(WindowHandle, const uint8_t* header)
{
    if (dib_bit_count(header) != 8)
        return;
    // Each form is offered only when it could be made.
    QByteArray png = png_file(header);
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
