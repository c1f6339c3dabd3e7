/*
 * Brings a frame's sampling factors to lowest terms, then matches them to a layout. The reduction
 * has to come first, because the choice takes only chroma of exactly 1x1.
 */
#include "kinds/drawn_layout.h"

#include <numeric>

void reduce_sampling(ComponentSampling* sampling, unsigned count)
{
    // gcd(0, n) is n, so the first component sets the starting divisor.
    unsigned h = 0, v = 0;
    for (unsigned i = 0; i < count; ++i) {
        h = std::gcd(h, unsigned{sampling[i].h});
        v = std::gcd(v, unsigned{sampling[i].v});
    }
    for (unsigned i = 0; i < count && h != 0 && v != 0; ++i) {
        sampling[i].h = static_cast<uint8_t>(sampling[i].h / h);
        sampling[i].v = static_cast<uint8_t>(sampling[i].v / v);
    }
}

bool choose_drawn_layout(const ComponentSampling* reduced, unsigned count, DrawnLayout& layout)
{
    layout = {IMAGE_GRAY, 1, 1};
    if (count == 1)
        return true;
    for (unsigned i = 1; i < count; ++i)
        if (reduced[i].h != 1 || reduced[i].v != 1)
            return false;
    uint8_t h = reduced[0].h, v = reduced[0].v;
    // Luma 4x1 gives two columns and IMAGE_422 with repeat_across 2; luma 1x2 keeps one row and
    // gives IMAGE_444 with repeat_down 2.
    uint8_t columns = h % 2 == 0 ? 2 : 1;
    uint8_t rows = columns == 2 && v % 2 == 0 ? 2 : 1;
    layout.image_type = columns == 1 ? IMAGE_444 : rows == 1 ? IMAGE_422 : IMAGE_420;
    layout.repeat_across = static_cast<uint8_t>(h / columns);
    layout.repeat_down = static_cast<uint8_t>(v / rows);
    return true;
}
