/*
 * Turns a text picture into an image, one character per pixel, with a space left transparent.
 */
#include "platform/qt/qt_pictures.h"

QImage picture_image(const PixelPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            char index = picture.rows[y][x];
            // '7' gives 7 and 'C' gives 12; a space gives -16, which is never used as an index.
            int colour = index >= 'A' ? index - 'A' + 10 : index - '0';
            image.setPixel(x, y, index == ' ' ? 0u : 0xFF000000u | picture.colours[colour]);
        }
    }
    return image;
}
