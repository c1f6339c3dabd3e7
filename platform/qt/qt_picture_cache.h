// The 8-bit DIB last painted, kept in the screen's format, so that a paint
// converts a row of the picture only the first time it shows it.
#pragma once

#include <QImage>

#include <cstdint>

// The picture of the 8-bit DIB at `header` as a top-down RGB32 image, the
// DIB rows `low` to `high` - 1 (counted from its bottom) made current:
// `bits` points at DIB row `first_scan`, and only the rows asked for are
// read. A row is converted again only when its bytes or the colour table
// differ from those it was converted from, so the image is exact for any
// DIB, changed in place or new at a freed one's address. Null when there is
// no memory for the image; the caller then converts the band itself.
const QImage* cached_picture(const uint8_t* header, const uint8_t* bits, int32_t first_scan,
                             int32_t low, int32_t high);

// Lets the kept picture go.
void release_picture_cache();
