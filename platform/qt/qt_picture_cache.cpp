#include "platform/qt/qt_picture_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "image/dib_header.h"
#include "platform/qt/qt_window.h"

namespace {

struct PictureCache {
    int32_t width = 0;
    int32_t height = 0;
    QRgb colours[256] = {};
    QImage image;                       // DIB row r at image row height - 1 - r
    std::unique_ptr<uint8_t[]> source;  // the 8-bit rows each image row was made from
    std::unique_ptr<bool[]> converted;  // by DIB row
};

PictureCache cache;

// A cache of the DIB's size with no row converted, or false without memory.
bool reset_cache(int32_t width, int32_t height)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (cache.width != width || cache.height != height) {
        cache = PictureCache{};
        QImage image(width, height, QImage::Format_RGB32);
        std::unique_ptr<uint8_t[]> source(new (std::nothrow) uint8_t[pixels]);
        std::unique_ptr<bool[]> converted(new (std::nothrow) bool[static_cast<size_t>(height)]);
        if (image.isNull() || source == nullptr || converted == nullptr)
            return false;
        cache.width = width;
        cache.height = height;
        cache.image = std::move(image);
        cache.source = std::move(source);
        cache.converted = std::move(converted);
    }
    std::memset(cache.converted.get(), 0, static_cast<size_t>(height) * sizeof(bool));
    return true;
}

}  // namespace

const QImage* cached_picture(const uint8_t* header, const uint8_t* bits, int32_t first_scan,
                             int32_t low, int32_t high)
{
    const int32_t width = dib_width(header);
    const int32_t height = dib_height(header);
    QRgb colours[256];
    qt_dib_colours(header, colours);
    if (cache.width != width || cache.height != height ||
        std::memcmp(colours, cache.colours, sizeof colours) != 0) {
        if (!reset_cache(width, height))
            return nullptr;
        std::memcpy(cache.colours, colours, sizeof colours);
    }

    const int64_t stride = dib_stride(header);
    const size_t row_bytes = static_cast<size_t>(width);
    for (int32_t row = low; row < high; ++row) {
        const uint8_t* from = bits + (row - first_scan) * stride;
        uint8_t* kept = cache.source.get() + static_cast<size_t>(row) * row_bytes;
        if (cache.converted[row] && std::memcmp(kept, from, row_bytes) == 0)
            continue;
        auto* line = reinterpret_cast<QRgb*>(cache.image.scanLine(height - 1 - row));
        for (int32_t column = 0; column < width; ++column)
            line[column] = colours[from[column]];
        std::memcpy(kept, from, row_bytes);
        cache.converted[row] = true;
    }
    return &cache.image;
}

void release_picture_cache()
{
    cache = PictureCache{};
}
