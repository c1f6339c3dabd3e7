#include "platform/qt/qt_picture_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "image/dib_header.h"
#include "memory/memory.h"
#include "platform/qt/qt_window.h"

namespace {

// A global block, freed with its owner.
struct BlockDeleter {
    void operator()(GlobalBlock* block) const { global_free(block); }
};
using OwnedBlock = std::unique_ptr<GlobalBlock, BlockDeleter>;

struct PictureCache {
    int32_t width = 0;
    int32_t height = 0;
    QRgb colours[256] = {};
    // The image and the rows it was made from are global blocks, which come
    // in huge pages from 2 MiB: a 3 MP picture, first painted, then takes a
    // few page faults instead of some 3,700.
    QImage image;  // DIB row r at image row height - 1 - r, over pixels
    OwnedBlock pixels;
    OwnedBlock source;                  // the 8-bit rows each image row was made from
    std::unique_ptr<bool[]> converted;  // by DIB row
};

PictureCache cache;

// A cache of the DIB's size with no row converted, or false without memory.
bool reset_cache(int32_t width, int32_t height)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (cache.width != width || cache.height != height) {
        cache = PictureCache{};
        OwnedBlock image_pixels(global_alloc(uint64_t{pixels} * sizeof(QRgb)));
        OwnedBlock source(global_alloc(pixels));
        std::unique_ptr<bool[]> converted(new (std::nothrow) bool[static_cast<size_t>(height)]);
        if (image_pixels == nullptr || source == nullptr || converted == nullptr)
            return false;
        QImage image(global_lock(image_pixels.get()), width, height,
                     static_cast<qsizetype>(width) * static_cast<qsizetype>(sizeof(QRgb)),
                     QImage::Format_RGB32);
        if (image.isNull())
            return false;
        cache.width = width;
        cache.height = height;
        cache.pixels = std::move(image_pixels);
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
        uint8_t* kept = global_lock(cache.source.get()) + static_cast<size_t>(row) * row_bytes;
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
