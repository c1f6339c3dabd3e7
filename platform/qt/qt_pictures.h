// The program's pictures, drawn as text, as Qt images.
#pragma once

#include <QImage>

#include "platform/window_services.h"

// Transparent where the picture has no colour.
QImage picture_image(const PixelPicture& picture);
