// The window services' paint of an 8-bit DIB into a Qt image: every paint
// shows the DIB's bytes and colour table as they are at that paint, whatever
// was painted before.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "image/image_buffer.h"
#include "platform/qt/qt_window.h"

namespace {

constexpr int TARGET_WIDTH = 24;
constexpr int TARGET_HEIGHT = 16;

// A DIB whose pixel (x, y from the top) is index (x + 3 * y + seed) % 256,
// each index a colour of its own.
GlobalHandle pattern_dib(int32_t width, int32_t height, int seed)
{
    GlobalHandle dib = create_dib(width, height);
    uint8_t* header = global_lock(dib);
    uint8_t* table = header + dib_header_size(header);
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = static_cast<uint8_t>(i);
        table[4 * i + 1] = static_cast<uint8_t>(255 - i);
        table[4 * i + 2] = static_cast<uint8_t>(i * 7);
        table[4 * i + 3] = 0;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *dib_pixel_pointer(header, x, height - 1 - y) = static_cast<uint8_t>(x + 3 * y + seed);
    global_unlock(dib);
    return dib;
}

// The part of the DIB from column `left`, row `top` (from the top), `width`
// x `height` pixels, painted at (x, y) of a black target, as the shell
// paints a band of its picture.
QImage paint(GlobalHandle dib, int x, int y, int left, int top, int width, int height)
{
    QImage target(TARGET_WIDTH, TARGET_HEIGHT, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    DeviceContextData dc;
    dc.painter = &painter;
    uint8_t* header = global_lock(dib);
    int32_t first_row = dib_height(header) - top - height;
    set_dib_bits_to_device(&dc, x, y, width, height, left, first_row, first_row, height,
                           dib_pixel_pointer(header, 0, first_row), header);
    global_unlock(dib);
    painter.end();
    return target;
}

// What that paint must show: the DIB's colours there, black elsewhere.
QImage expected(GlobalHandle dib, int x, int y, int left, int top, int width, int height)
{
    QImage target(TARGET_WIDTH, TARGET_HEIGHT, QImage::Format_RGB32);
    target.fill(Qt::black);
    uint8_t* header = global_lock(dib);
    const uint8_t* table = header + dib_header_size(header);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            uint8_t index =
                *dib_pixel_pointer(header, left + column, dib_height(header) - 1 - (top + row));
            target.setPixel(x + column, y + row,
                            qRgb(table[4 * index + 2], table[4 * index + 1], table[4 * index]));
        }
    }
    global_unlock(dib);
    return target;
}

TEST(PicturePaint, EachPaintShowsTheDibAsItIsThen)
{
    GlobalHandle first = pattern_dib(9, 7, 0);
    GlobalHandle other = pattern_dib(9, 7, 100);
    GlobalHandle wider = pattern_dib(13, 7, 50);
    const struct {
        const char* name;
        void (*change)(GlobalHandle dib);
        GlobalHandle* dib;
        int x, y, left, top, width, height;
    } steps[] = {
        {"the whole picture", nullptr, &first, 0, 0, 0, 0, 9, 7},
        {"a band again, at an offset", nullptr, &first, 5, 3, 2, 1, 6, 4},
        {"a pixel changed in place",
         [](GlobalHandle dib) {
             uint8_t* header = global_lock(dib);
             *dib_pixel_pointer(header, 4, 3) = 200;
             global_unlock(dib);
         },
         &first, 0, 0, 0, 0, 9, 7},
        {"a colour changed in place",
         [](GlobalHandle dib) {
             uint8_t* header = global_lock(dib);
             header[dib_header_size(header) + 4 * 200 + 1] ^= 0x55;
             global_unlock(dib);
         },
         &first, 1, 2, 3, 2, 5, 3},
        {"another picture of the same size", nullptr, &other, 0, 0, 0, 0, 9, 7},
        {"a picture of another size", nullptr, &wider, 2, 2, 1, 0, 12, 7},
        {"the first again", nullptr, &first, 0, 0, 0, 0, 9, 7},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change != nullptr)
            step.change(*step.dib);
        EXPECT_EQ(
            paint(*step.dib, step.x, step.y, step.left, step.top, step.width, step.height),
            expected(*step.dib, step.x, step.y, step.left, step.top, step.width, step.height));
    }
    for (GlobalHandle dib : {first, other, wider})
        global_free(dib);
}

}  // namespace
