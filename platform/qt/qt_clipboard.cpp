#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "image/dib_header.h"
#include "image/image_buffer.h"
#include "platform/qt/qt_window.h"

namespace {

constexpr uint32_t COLOUR_TABLE_BYTES = 256 * 4;

// The DIB as a BMP file: a file header before the packed DIB as it is;
// empty, with `failure` set, for a DIB beyond the 4 GB a BMP file can tell.
QByteArray bmp_file(const uint8_t* header, const char*& failure)
{
    uint32_t bits_offset = dib_header_size(header) + COLOUR_TABLE_BYTES;
    int64_t whole = bits_offset + dib_stride(header) * dib_height(header);
    if (whole > int64_t{UINT32_MAX} - BMP_FILE_HEADER_SIZE) {
        failure = "too large for a BMP file";
        return {};
    }
    auto dib_size = static_cast<uint32_t>(whole);
    QByteArray file(static_cast<qsizetype>(BMP_FILE_HEADER_SIZE + dib_size), Qt::Uninitialized);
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

// The DIB as a PNG file of its indices and colour table; empty, with
// `failure` set, when it cannot be made.
QByteArray png_file(const uint8_t* header, const char*& failure)
{
    QImage image = indexed_image(header);
    if (image.isNull()) {
        failure = "out of memory";
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        failure = "the PNG encoder failed";
        return {};
    }
    return png;
}

struct ClipboardForm {
    const char* type;
    QByteArray (*make)(const uint8_t* header, const char*& failure);
    // Made once and kept: small beside the DIB, and slow to make. A BMP is
    // a copy, made again for each request rather than held twice.
    bool kept;
};

constexpr ClipboardForm CLIPBOARD_FORMS[] = {
    {"image/png", png_file, true},
    {"image/bmp", bmp_file, false},
};
constexpr size_t FORM_COUNT = std::size(CLIPBOARD_FORMS);

// A DIB on the clipboard. Each form is made when a program asks for it;
// the DIB is let go when the clipboard deletes this.
class DibOnClipboard : public QMimeData {
public:
    DibOnClipboard(const uint8_t* header, ClipboardRelease release, void* owner)
        : header_(header)
        , release_(release)
        , owner_(owner)
    {}
    ~DibOnClipboard() override { release_(owner_); }
    DibOnClipboard(const DibOnClipboard&) = delete;
    DibOnClipboard& operator=(const DibOnClipboard&) = delete;

    QStringList formats() const override
    {
        QStringList types;
        for (const ClipboardForm& form : CLIPBOARD_FORMS)
            types << QString::fromLatin1(form.type);
        return types;
    }

    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        for (size_t i = 0; i < FORM_COUNT; ++i) {
            if (type == QLatin1String(CLIPBOARD_FORMS[i].type))
                return made(i);
        }
        return {};
    }

private:
    // A form that cannot be made is not given; standard error says why, and
    // a later request tries again.
    QVariant made(size_t index) const
    {
        const ClipboardForm& form = CLIPBOARD_FORMS[index];
        const char* failure = "out of memory";
        try {
            if (!kept_[index].isEmpty())
                return kept_[index];
            QByteArray bytes = form.make(header_, failure);
            if (!bytes.isEmpty()) {
                if (form.kept)
                    kept_[index] = bytes;
                return bytes;
            }
        } catch (const std::bad_alloc&) {
            failure = "out of memory";
        }
        std::fprintf(stderr, "orvane: the picture cannot be copied as %s: %s\n", form.type,
                     failure);
        return {};
    }

    const uint8_t* header_;
    ClipboardRelease release_;
    void* owner_;
    mutable QByteArray kept_[FORM_COUNT];
};

}  // namespace

void set_clipboard_dib(WindowHandle, const uint8_t* header, ClipboardRelease release, void* owner)
{
    if (dib_bit_count(header) != 8) {
        release(owner);
        return;
    }
    DibOnClipboard* data = nullptr;
    try {
        data = new DibOnClipboard(header, release, owner);
    } catch (const std::bad_alloc&) {
        std::fputs("orvane: the picture cannot be copied: out of memory\n", stderr);
        release(owner);
        return;
    }
    QGuiApplication::clipboard()->setMimeData(data);
}
