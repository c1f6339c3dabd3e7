#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "image/dib_header.h"
#include "image/image_buffer.h"
#include "image/png_file.h"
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

// Each piece of the PNG as libpng writes it. No exception may cross libpng's
// C code: a piece that finds no memory fails the write instead.
bool append_piece(void* context, const uint8_t* bytes, size_t size)
{
    try {
        static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(bytes),
                                                  static_cast<qsizetype>(size));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The DIB as the converter's PNG file; empty, with `failure` set, when it
// cannot be made.
QByteArray png_file(const uint8_t* header, const char*& failure)
{
    QByteArray file;
    if (write_png(header, append_piece, &file) != 0) {
        failure = "out of memory";
        return {};
    }
    return file;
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
